#pragma once

#include "kit/theme.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ledgio {

// One button of the vertical tool bar.
struct DesktopToolAction
{
    QIcon icon;
    std::function<void()> onPressed;
    QString tooltip;
    std::optional<QColor> color;  // dark blue-grey when absent

    QColor colorOrDefault() const { return color.value_or(LedgioTheme::colour(ColourRole::Ink)); }
};

// A narrow column of icon buttons beside a work area.
class DesktopVerticalToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopVerticalToolbar(const QList<DesktopToolAction>& actions, QWidget* parent = nullptr);

    static constexpr int kWidth = 54;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ledgio
