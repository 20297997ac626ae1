/*
 * Builds a fixed-width column of icon buttons from a list of actions and paints the strip behind
 * them. The constructor wires everything once: each action becomes a child button, styled from its
 * colour and connected to its callback. Later changes to the list do not reach the buttons.
 */
#include "kit/desktop_vertical_toolbar.h"
#include "kit/theme.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

DesktopVerticalToolbar::DesktopVerticalToolbar(const QList<DesktopToolAction>& actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopVerticalToolbar"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    // Side margins of 7 leave 54 - 14 = 40 pixels, exactly one button's width.
    column->setContentsMargins(7, 10, 7, 10);
    column->setSpacing(6);
    for (const DesktopToolAction& action : actions) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toolAction"));
        button->setIcon(action.icon);
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(40, 40);
        button->setToolTip(action.tooltip);
        button->setAccessibleName(action.tooltip);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        const QColor color = action.colorOrDefault();
        // The hover ground is the action's colour at alpha 30 of 255: #102030 gives #1e102030.
        LedgioTheme::setSheet(button, QStringLiteral("QToolButton { border: none; border-radius: 8px; color: %1; }"
                                             "QToolButton:hover { background: %2; }")
                                  .arg(color.name(), QColor(color.red(), color.green(), color.blue(), 30).name(QColor::HexArgb))
                              + LedgioTheme::toolButtonFocusRing());
        // The callback is copied: `action` refers into the caller's list, which may be gone by the
        // time of a click.
        const auto run = action.onPressed;
        connect(button, &QToolButton::clicked, this, [run] {
            if (run)
                run();
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch();
}

void DesktopVerticalToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), LedgioTheme::colour(ColourRole::Toolbar));
    painter.setPen(LedgioTheme::colour(ColourRole::ToolbarEdge));
    painter.drawLine(0, 0, 0, height());
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

}  // namespace ledgio
