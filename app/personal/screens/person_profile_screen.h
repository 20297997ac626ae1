#pragma once

#include "kit/navigator.h"
#include "personal/screens/debt_book_page.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QToolButton;

namespace ledgio {

class AppState;
class PersonTimelineModel;
class RecordCardList;

// Everything the user has with one person: the name, the net with him,
// what is left and what was paid, the most pressing debt and the timeline
// of debts and payments, newest first. Opens a debt, records a payment on
// the newest active debt, adds a debt with the person, renames and removes
// him. Closes with whether anything the list shows was changed here.
class PersonProfileScreen : public DebtBookPage
{
    Q_OBJECT

public:
    PersonProfileScreen(AppState& state, std::string personId, QWidget* parent = nullptr);

    const std::string& personId() const { return m_personId; }
    const std::optional<DebtsData>& snapshot() const { return m_data; }
    bool changed() const { return m_changed; }
    PersonTimelineModel* timelineRows() const { return m_timeline; }
    RecordCardList* timelineList() const { return m_timelineList; }

protected:
    void leave() override;
    void rebuild() override;
    void takeLanguage() override;
    void read(bool loaded) override;

private:
    std::optional<Person> person() const;
    QWidget* header(const Person& person, const DebtsData& data);
    QWidget* statsRow(const DebtsData& data);
    QWidget* pressingBanner(const DebtsData& data);
    QWidget* timelineFrame();
    void setActionTexts();
    void setWorking(bool working) override;

    QCoro::Task<> openDebt(std::string debtId);
    QCoro::Task<> quickPayment();
    QCoro::Task<> addDebtWith();
    QCoro::Task<> editPerson();
    QCoro::Task<> deletePerson();
    QCoro::Task<> reloadAfter(Navigator::Result result);

    std::string m_personId;
    bool m_changed = false;
    bool m_busy = false;

    QToolButton* m_edit = nullptr;
    QToolButton* m_remove = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_top = nullptr;
    PersonTimelineModel* m_timeline = nullptr;
    RecordCardList* m_timelineList = nullptr;
    QLabel* m_noDebts = nullptr;
    QLabel* m_attachNote = nullptr;
    QWidget* m_bottomBar = nullptr;
    QPushButton* m_payButton = nullptr;
    QPushButton* m_newDebtButton = nullptr;
};

}  // namespace ledgio
