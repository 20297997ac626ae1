#pragma once

#include "personal/debts_list_model.h"
#include "personal/screens/debt_book_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ledgio {

class AppState;
class DebtRowsModel;
class RecordCardList;

// The home of the debts book, a full page: where the user stands (the net
// banner, the owe and lend totals), the four filters and the debts in
// their sections, one view over a model of rows however long the book is.
// Settling, reminding and moving to the trash happen here;
// the trash, the add form, the debt and the person open as pages over it,
// and the list reads the book again when one of them changed it. Closes
// with no result.
class DebtsListScreen : public DebtBookPage
{
    Q_OBJECT

public:
    explicit DebtsListScreen(AppState& state, QWidget* parent = nullptr);

    DebtsListModel::Filter filter() const { return m_filter; }
    void setFilter(DebtsListModel::Filter filter);
    // The snapshot shown; none until the first load ended.
    const std::optional<DebtsData>& snapshot() const { return m_data; }
    // The rows shown and the view that draws them.
    DebtRowsModel* rows() const { return m_rows; }
    RecordCardList* list() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void rebuild() override;
    void takeLanguage() override;

private:
    void placeAddButton();
    QWidget* netBanner(const DebtsData& data);
    QWidget* netCards(const DebtsData& data);
    QWidget* sectionTabs();
    QWidget* emptyState();
    void showRows();
    void runAction(const QModelIndex& index, int action);

    QCoro::Task<> settle(std::string id);
    QCoro::Task<> moveToTrash(std::string id);
    QCoro::Task<> undoTrash(std::string id);
    void remind();
    QCoro::Task<> openTrash();
    QCoro::Task<> openAdd();
    // A page over the list; the list reads the book again when it closes with true.
    QCoro::Task<> openPage(QWidget* page);
    void setCardWorking(const std::string& id, bool working);

    DebtsListModel::Filter m_filter = DebtsListModel::Filter::All;
    QLabel* m_urgentBadge = nullptr;
    QToolButton* m_trashButton = nullptr;
    QLabel* m_trashBadge = nullptr;
    QPushButton* m_addButton = nullptr;
    QWidget* m_top = nullptr;
    QPointer<QButtonGroup> m_tabs;
    RecordCardList* m_list = nullptr;
    DebtRowsModel* m_rows = nullptr;
    QWidget* m_empty = nullptr;
};

}  // namespace ledgio
