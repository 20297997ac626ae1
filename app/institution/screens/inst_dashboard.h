#pragma once

#include "kit/dashboard_panel_row.h"
#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace ledgio {

// The institution's dashboard for the current month: the top bar, four key
// figures, the most recent expenses and the quick actions. It changes no
// data: every action goes back to the frame through `select` with a module
// key.
class InstitutionDashboard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = DashboardPanelRow::kMaxWidth;
    static constexpr int kSideBySideWidth = DashboardPanelRow::kSideBySideWidth;
    static constexpr int kQuickActionsWidth = DashboardPanelRow::kQuickActionsWidth;

    struct Lists
    {
        const RecordList& employees;
        const RecordList& expenses;
        const RecordList& contracts;
        const RecordList& banks;
    };

    InstitutionDashboard(QString language, QString currency, const QString& orgName, const QString& logoPath,
                         Lists lists, bool hasInventory, bool hasProjects,
                         std::function<void(const QString& key)> select, std::function<void()> onNotifications,
                         std::function<void()> onSettings, QWidget* parent = nullptr);

    // True when the two panels stand side by side.
    bool panelsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* recentExpensesPanel(const RecordList& expenses);
    QWidget* quickActionsPanel(bool hasInventory, bool hasProjects);

    QString m_language;
    QString m_currency;
    std::function<void(const QString&)> m_select;
    DashboardPanelRow m_panels;
    QWidget* m_column = nullptr;
};

}  // namespace ledgio
