#include "kit/dashboard_panel_row.h"

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>

namespace ledgio {

void DashboardPanelRow::build(QBoxLayout* column, QWidget* main, int mainStretch, QWidget* quickActions)
{
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(16);
    m_row->addWidget(main, mainStretch, Qt::AlignTop);
    m_quickActions = quickActions;
    m_row->addWidget(m_quickActions, 0, Qt::AlignTop);
    column->addLayout(m_row);
}

bool DashboardPanelRow::sideBySide() const
{
    return m_row && (m_row->direction() == QBoxLayout::LeftToRight || m_row->direction() == QBoxLayout::RightToLeft);
}

void DashboardPanelRow::arrange(int available)
{
    if (!m_row)
        return;
    const bool side = std::min(available, kMaxWidth) >= kSideBySideWidth;
    if (side == sideBySide() && m_quickActions->maximumWidth() == (side ? kQuickActionsWidth : QWIDGETSIZE_MAX))
        return;
    m_row->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (side) {
        m_quickActions->setFixedWidth(kQuickActionsWidth);
    } else {
        m_quickActions->setMinimumWidth(0);
        m_quickActions->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

}  // namespace ledgio
