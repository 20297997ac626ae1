#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QVBoxLayout;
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

    // Lays `page` out as one column at most kMaxWidth wide, centred in it:
    // the column's widget goes to `column`, its layout is given back.
    static QVBoxLayout* centredColumn(QWidget* page, QWidget** column);

    // A quick action of the dashboard: a button that opens the page of `key`.
    struct QuickAction
    {
        QString key;
        QString label;
        QIcon icon;
        QColor colour;
    };
    // The quick actions' panel, titled `title`: a button for each action, in
    // order, that tells `select` its key.
    static QWidget* quickActionsPanel(const QString& title, const QList<QuickAction>& actions,
                                      const std::function<void(const QString&)>& select);

    // Adds the row to `column`: `main`, taking `mainStretch`, then
    // `quickActions`, both at the top.
    void build(QBoxLayout* column, QWidget* main, int mainStretch, QWidget* quickActions);

    // Puts `main` in the place of the main panel, which goes.
    void replaceMain(QWidget* main);

    bool sideBySide() const;
    // Lays the panels out for a dashboard whose content may be `available`
    // wide (no more than kMaxWidth counts).
    void arrange(int available);

private:
    QBoxLayout* m_row = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_quickActions = nullptr;
};

}  // namespace ledgio
