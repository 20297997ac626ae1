#pragma once

class QBoxLayout;
class QWidget;

namespace ledgio {

// The row of panels under a dashboard's figures: its main panel and its
// quick actions beside it at a fixed width, or one above the other when the
// dashboard is too narrow for both.
class DashboardPanelRow
{
public:
    static constexpr int kMaxWidth = 1240;         // the widest a dashboard's content grows
    static constexpr int kSideBySideWidth = 880;   // from this width the panels stand side by side
    static constexpr int kQuickActionsWidth = 300;

    // Adds the row to `column`: `main`, taking `mainStretch`, then
    // `quickActions`, both at the top.
    void build(QBoxLayout* column, QWidget* main, int mainStretch, QWidget* quickActions);

    bool sideBySide() const;
    // Lays the panels out for a dashboard whose content may be `available`
    // wide (no more than kMaxWidth counts).
    void arrange(int available);

private:
    QBoxLayout* m_row = nullptr;
    QWidget* m_quickActions = nullptr;
};

}  // namespace ledgio
