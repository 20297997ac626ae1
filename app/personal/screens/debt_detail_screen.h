#pragma once

#include "personal/debts_data.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ledgio {

class AppState;
class DebtsService;
class PageTitleBar;
class UnsavedInput;

// The full page of one debt: the debt with its person, due state, note,
// picture and progress, the payments made on it and, while it is active,
// a new payment, Settle in full and Delete. Recording a payment or moving
// the debt to the trash closes the page with true; Back and the link to
// the person close it with whether the debt was settled here.
class DebtDetailScreen : public QWidget
{
    Q_OBJECT

public:
    DebtDetailScreen(AppState& state, std::string debtId, QWidget* parent = nullptr);

    const std::string& debtId() const { return m_debtId; }
    // The snapshot shown; none until the first load ended.
    const std::optional<DebtsData>& snapshot() const { return m_data; }
    bool changed() const { return m_changed; }
    const DateTime& paymentDate() const { return m_payDate; }
    void setPaymentDate(const DateTime& when);

    QCoro::Task<> reload();

Q_SIGNALS:
    // A load ended and the page was drawn again.
    void reloaded();
    // A change ended without closing the page (written, refused or failed).
    void changeEnded();
    // A pick of a picture ended.
    void attachEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Debt* debt() const;
    void rebuild();
    void takeLanguage();
    QString amountLabelText() const;
    QWidget* mainCard(const Debt& debt, const DebtsData& data);
    QWidget* paymentsLog(const Debt& debt, const DebtsData& data);
    QWidget* newPaymentCard();
    void refreshPayment();
    void refreshAttachment();
    void setBusy(bool busy);
    void leave();

    QCoro::Task<> recordPayment();
    QCoro::Task<> attachPayment();
    QCoro::Task<> pickPayDate();
    QCoro::Task<> settleFull();
    QCoro::Task<> deleteDebt();
    QCoro::Task<> close(bool result);
    // A write failed: the page is usable again and a red line says that
    // nothing was changed.
    void endFailedWrite(const std::exception& error);

    AppState& m_state;
    DebtsService& m_service;
    QString m_lang;
    QString m_currency;
    std::string m_debtId;
    DateTime m_payDate;
    std::optional<QString> m_payAttachment;
    std::optional<DebtsData> m_data;
    bool m_changed = false;
    bool m_busy = false;
    bool m_attaching = false;
    bool m_loadStarted = false;
    int m_loadRun = 0;

    PageTitleBar* m_title = nullptr;
    UnsavedInput* m_unsaved = nullptr;
    QLabel* m_payHeading = nullptr;
    QLabel* m_amountLabel = nullptr;
    QLabel* m_proofHeading = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_holder = nullptr;
    QPointer<QWidget> m_info;
    QWidget* m_payCard = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountProblem = nullptr;
    QPushButton* m_dateButton = nullptr;
    QVBoxLayout* m_attachBox = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_settle = nullptr;
    QPushButton* m_delete = nullptr;
};

}  // namespace ledgio
