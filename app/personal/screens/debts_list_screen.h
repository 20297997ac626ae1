#pragma once

#include "personal/debts_data.h"
#include "personal/debts_list_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ledgio {

class AppState;
class DebtsService;
class PageTitleBar;

// The home of the debts book, a full page: where the user stands (the net
// banner, the owe and lend totals), the four filters and the debts in
// their sections. Settling, reminding and moving to the trash happen here;
// the trash, the add form, the debt and the person open as pages over it,
// and the list reads the book again when one of them changed it. Closes
// with no result.
class DebtsListScreen : public QWidget
{
    Q_OBJECT

public:
    explicit DebtsListScreen(AppState& state, QWidget* parent = nullptr);

    DebtsListModel::Filter filter() const { return m_filter; }
    void setFilter(DebtsListModel::Filter filter);
    // The snapshot shown; none until the first load ended.
    const std::optional<DebtsData>& snapshot() const { return m_data; }

    QCoro::Task<> reload();

Q_SIGNALS:
    // A load ended and the page was drawn again.
    void reloaded();
    // A change ended, written or refused.
    void changeEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void takeLanguage();
    void placeAddButton();
    QWidget* netBanner(const DebtsData& data);
    QWidget* netCards(const DebtsData& data);
    QWidget* sectionTabs();
    void addSections(QVBoxLayout* column, const DebtsData& data);

    QCoro::Task<> settle(std::string id);
    QCoro::Task<> moveToTrash(std::string id);
    QCoro::Task<> undoTrash(std::string id);
    void remind();
    QCoro::Task<> openTrash();
    QCoro::Task<> openAdd();
    // A page over the list; the list reads the book again when it closes with true.
    QCoro::Task<> openPage(QWidget* page);
    // A write failed: a red line says that nothing was changed, and the
    // change counts as ended.
    void endFailedWrite(const std::exception& error);
    void setCardWorking(const std::string& id, bool working);

    AppState& m_state;
    DebtsService& m_service;
    QString m_lang;
    QString m_currency;
    DebtsListModel::Filter m_filter = DebtsListModel::Filter::All;
    std::optional<DebtsData> m_data;
    bool m_loadStarted = false;
    int m_loadRun = 0;

    PageTitleBar* m_title = nullptr;
    QLabel* m_urgentBadge = nullptr;
    QToolButton* m_trashButton = nullptr;
    QLabel* m_trashBadge = nullptr;
    QPushButton* m_addButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_scroll = nullptr;
    QPointer<QWidget> m_body;
};

}  // namespace ledgio
