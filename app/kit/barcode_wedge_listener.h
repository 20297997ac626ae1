#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QKeyEvent;

namespace ledgio {

// Wraps a screen and recognises a keyboard-wedge scanner: printable keys
// that follow one another within 100 ms, ended by Enter within 100 ms of the
// last one, make a code of 4 characters or more. The characters still reach
// the focused field; the Enter that ends a code does not. Keys typed while
// another window is modal are left alone.
class BarcodeWedgeListener : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxGapMs = 100;
    static constexpr int kMinLength = 4;

    using CodeAction = std::function<void(const QString&)>;
    using MillisClock = std::function<std::int64_t()>;

    // Takes the screen as its only child.
    BarcodeWedgeListener(QWidget* screen, CodeAction onCode, QWidget* parent = nullptr);
    ~BarcodeWedgeListener() override;

    QWidget* screen() const { return m_screen; }
    // Milliseconds since the epoch; the real clock by default.
    void setClock(MillisClock clock) { m_clock = std::move(clock); }

    // One key event; true when it is consumed and goes no further.
    bool handleKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool appliesTo(QObject* watched) const;

    QWidget* m_screen;
    CodeAction m_onCode;
    MillisClock m_clock;
    QString m_buffer;
    std::int64_t m_lastKeyMs = 0;  // the epoch: the first key always starts afresh
    bool m_listening = false;
};

}  // namespace ledgio
