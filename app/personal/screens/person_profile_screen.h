#pragma once

#include "kit/navigator.h"
#include "personal/debts_data.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ledgio {

class AppState;
class DebtsService;
class PageTitleBar;

// Everything the user has with one person: the name, the net with him,
// what is left and what was paid, the most pressing debt and the timeline
// of debts and payments, newest first. Opens a debt, records a payment on
// the newest active debt, adds a debt with the person, renames and removes
// him. Closes with whether anything the list shows was changed here.
class PersonProfileScreen : public QWidget
{
    Q_OBJECT

public:
    PersonProfileScreen(AppState& state, std::string personId, QWidget* parent = nullptr);

    const std::string& personId() const { return m_personId; }
    const std::optional<DebtsData>& snapshot() const { return m_data; }
    bool changed() const { return m_changed; }

    QCoro::Task<> reload();

Q_SIGNALS:
    // A load ended and the page was drawn again.
    void reloaded();
    // A change ended without closing the page (written, refused or failed).
    void changeEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Person* person() const;
    void rebuild();
    void takeLanguage();
    QWidget* header(const Person& person, const DebtsData& data);
    QWidget* statsRow(const DebtsData& data);
    QWidget* pressingBanner(const DebtsData& data);
    QWidget* timeline(const DebtsData& data);
    void setBusy(bool busy);

    QCoro::Task<> openDebt(std::string debtId);
    QCoro::Task<> quickPayment();
    QCoro::Task<> addDebtWith();
    QCoro::Task<> editPerson();
    QCoro::Task<> deletePerson();
    QCoro::Task<> reloadAfter(Navigator::Result result);
    // A write failed: the page is usable again and a red line says that
    // nothing was changed.
    void endFailedWrite(const std::exception& error);

    AppState& m_state;
    DebtsService& m_service;
    QString m_lang;
    QString m_currency;
    std::string m_personId;
    std::optional<DebtsData> m_data;
    bool m_changed = false;
    bool m_busy = false;
    bool m_loadStarted = false;
    int m_loadRun = 0;

    PageTitleBar* m_title = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_remove = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_bottomBar = nullptr;
    QPushButton* m_payButton = nullptr;
    QPushButton* m_newDebtButton = nullptr;
};

}  // namespace ledgio
