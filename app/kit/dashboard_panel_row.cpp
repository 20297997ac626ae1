/*
 * Lays out a dashboard's main panel and its quick actions, side by side or stacked. build creates
 * the row and remembers both panels, and must come before replaceMain; arrange then switches
 * direction and widths for the space available and can be called repeatedly, as it returns early
 * when nothing changes. The two static helpers stand apart from that state and produce the centred
 * page column and the quick actions panel.
 */
#include "kit/dashboard_panel_row.h"

#include "kit/desktop_action_button.h"
#include "kit/desktop_panel.h"
#include "kit/glyph_icon.h"
#include "kit/theme.h"

#include <QBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ledgio {

QVBoxLayout* DashboardPanelRow::centredColumn(QWidget* page, QWidget** column)
{
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    *column = new QWidget(page);
    (*column)->setMaximumWidth(kMaxWidth);
    // The column has the only stretch factor, so it takes the full width until its maximum; at
    // 1600 pixels the remaining 360 go to the two spacers, 180 each.
    outer->addStretch(0);
    outer->addWidget(*column, 1);
    outer->addStretch(0);
    auto* layout = new QVBoxLayout(*column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return layout;
}

QWidget* DashboardPanelRow::quickActionsPanel(const QString& title, const QList<QuickAction>& actions,
                                              const std::function<void(const QString&)>& select)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const QuickAction& action : actions) {
        // Each button holds its own copy of the callback and the key, so the caller's action list
        // need not outlive this call.
        auto* button = new DesktopActionButton(
            action.label, action.icon, action.colour,
            [select, key = action.key] {
                if (select)
                    select(key);
            },
            content);
        button->setProperty("moduleKey", action.key);
        column->addWidget(button);
    }
    auto* panel = new DesktopPanel(title, GlyphIcon::make(QStringLiteral("⚡"), LedgioTheme::colour(ColourRole::Warning)), content);
    panel->setObjectName(QStringLiteral("quickActionsPanel"));
    return panel;
}

void DashboardPanelRow::build(QBoxLayout* column, QWidget* main, int mainStretch, QWidget* quickActions)
{
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(16);
    m_row->addWidget(main, mainStretch, Qt::AlignTop);
    m_main = main;
    m_quickActions = quickActions;
    m_row->addWidget(m_quickActions, 0, Qt::AlignTop);
    column->addLayout(m_row);
}

// replaceWidget hands back the old layout item, which the caller owns, hence the delete; the old
// panel itself is not freed by that and is dealt with below.
void DashboardPanelRow::replaceMain(QWidget* main)
{
    // The place keeps its stretch; its alignment goes with the item.
    delete m_row->replaceWidget(m_main, main);
    m_row->setAlignment(main, Qt::AlignTop);
    // Taken into a page on screen, it is shown outright.
    main->show();
    // Out of the page at once; gone once whatever it is doing now ends.
    m_main->hide();
    m_main->setParent(nullptr);
    m_main->deleteLater();
    m_main = main;
}

bool DashboardPanelRow::sideBySide() const
{
    // False before build, when there is no row yet.
    return m_row && (m_row->direction() == QBoxLayout::LeftToRight || m_row->direction() == QBoxLayout::RightToLeft);
}

void DashboardPanelRow::arrange(int available)
{
    if (!m_row)
        return;
    const bool side = std::min(available, kMaxWidth) >= kSideBySideWidth;
    // The width is checked along with the direction because a new row already runs left to right
    // while its quick actions are not yet fixed at 300; testing the direction alone would skip
    // that first step.
    if (side == sideBySide() && m_quickActions->maximumWidth() == (side ? kQuickActionsWidth : QWIDGETSIZE_MAX))
        return;
    m_row->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (side) {
        m_quickActions->setFixedWidth(kQuickActionsWidth);
    } else {
        // setFixedWidth sets the minimum and the maximum, so both are released for the stacked
        // layout. At 879 pixels the panels are stacked, at 880 they stand side by side.
        m_quickActions->setMinimumWidth(0);
        m_quickActions->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

}  // namespace ledgio
