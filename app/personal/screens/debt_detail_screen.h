#pragma once

#include "personal/screens/debt_book_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ledgio {

class AppState;
class UnsavedInput;

// The full page of one debt: the debt with its person, due state, note,
// picture and progress, the payments made on it and, while it is active,
// a new payment, Settle in full and Delete. Recording a payment or moving
// the debt to the trash closes the page with true; Back and the link to
// the person close it with whether the debt was settled here.
class DebtDetailScreen : public DebtBookPage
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

Q_SIGNALS:
    // A pick of a picture ended.
    void attachEnded();

protected:
    void leave() override;
    void rebuild() override;
    void takeLanguage() override;
    void read(bool loaded) override;

private:
    std::optional<Debt> debt() const;
    QString amountLabelText() const;
    QWidget* mainCard(const Debt& debt, const DebtsData& data);
    QWidget* paymentsLog(const Debt& debt, const DebtsData& data);
    QWidget* newPaymentCard();
    void refreshPayment();
    // The record button on only while the amount is above 0, the line under it saying why not.
    void showRecordable();
    void refreshAttachment();
    void setWorking(bool working) override;

    QCoro::Task<> recordPayment();
    QCoro::Task<> attachPayment();
    QCoro::Task<> pickPayDate();
    QCoro::Task<> settleFull();
    QCoro::Task<> deleteDebt();
    QCoro::Task<> close(bool result);

    std::string m_debtId;
    DateTime m_payDate;
    std::optional<QString> m_payAttachment;
    bool m_changed = false;
    bool m_busy = false;
    bool m_attaching = false;

    UnsavedInput* m_unsaved = nullptr;
    QLabel* m_payHeading = nullptr;
    QLabel* m_amountLabel = nullptr;
    QLabel* m_proofHeading = nullptr;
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
