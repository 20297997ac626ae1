#pragma once

#include <QColor>
#include <QWidget>

class QAbstractAnimation;

namespace ledgio {

// A small green dot whose opacity breathes between 0.3 and 1.0, 900 ms each
// way, for as long as it is shown: the sign that a device is live.
class PulsingDot : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 10;
    static constexpr int kHalfPeriodMs = 900;

    explicit PulsingDot(QWidget* parent = nullptr);

    double opacity() const { return m_opacity; }
    bool isRunning() const;

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAbstractAnimation* m_animation;
    double m_opacity = 0.3;
};

}  // namespace ledgio
