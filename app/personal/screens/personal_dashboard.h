#pragma once

#include "kit/dashboard_panel_row.h"
#include "core/json.h"
#include "core/service_outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QScrollArea;

namespace ledgio {

class AppState;
class PersonalEntrySheet;
class PersonalBudgetSheet;

// The personal accounts, a full page: the four figures (balance, income,
// expense, budget), the budget bar, the latest entries, the quick actions
// and the expenses by category. Entries are added in a sheet and the
// monthly budget is set in a dialog; each write is awaited, and a write
// that failed says so in red while the entry stays in the list. The page
// takes a new language or currency at once, and reads the accounts again
// when another device changed them.
class PersonalDashboard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = DashboardPanelRow::kMaxWidth;
    static constexpr int kSideBySideWidth = DashboardPanelRow::kSideBySideWidth;
    static constexpr int kQuickActionsWidth = DashboardPanelRow::kQuickActionsWidth;

    explicit PersonalDashboard(AppState& state, QWidget* parent = nullptr);

    // The entries shown, the newest first: those whose write failed, which
    // the next entry's write takes along, then the stored ones.
    const RecordList& entries() const { return m_entries; }
    double budget() const { return m_budget; }
    bool panelsSideBySide() const;
    // Whether a read of the book has ended, read or failed: a read can end
    // before anyone could listen for `loaded`.
    bool hasLoaded() const { return m_hasLoaded; }

    QCoro::Task<> reload();
    // The add-entry sheet for "income" or "expense", and the budget dialog.
    void openAddSheet(const QString& type);
    void openBudgetSheet();

Q_SIGNALS:
    void loaded();
    // A write ended, stored or not.
    void changeEnded();
    // The debts list opened from here was closed.
    void debtsClosed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void joinEntries();
    QWidget* backLink(QWidget* parent);
    QWidget* budgetBar(QWidget* parent);
    QWidget* recentPanel();
    QWidget* quickActionsPanel();
    QWidget* chartPanel();
    void arrangePanels();
    QCoro::Task<> addEntry(Record entry, QPointer<PersonalEntrySheet> sheet);
    QCoro::Task<> setBudget(double budget, QPointer<PersonalBudgetSheet> sheet);
    QCoro::Task<> openDebts();
    QString failureText(const QString& lead, ServiceFailure failure) const;

    AppState& m_state;
    QString m_lang;
    QString m_currency;
    RecordList m_entries;
    RecordList m_unsaved;
    RecordList m_stored;
    double m_budget = 0;
    int m_loadRun = 0;
    bool m_hasLoaded = false;
    QScrollArea* m_scroll = nullptr;
    DashboardPanelRow m_panels;
};

}  // namespace ledgio
