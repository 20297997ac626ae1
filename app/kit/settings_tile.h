#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QLabel;
class QProgressBar;

namespace ledgio {

// One row of the settings: an icon in the tile's colour, a title (red on a
// red tile), an optional subtitle and a small forward arrow, or a progress
// circle while busy. A click runs the tile's action.
class SettingsTile : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsTile(const QString& glyph, const QString& title, const QString& subtitle, const QColor& color,
                 QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    // Busy: a progress circle in place of the arrow.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void tintSubtitle();

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_arrow = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_busy = false;
};

}  // namespace ledgio
