#pragma once

#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QList>
#include <QScrollArea>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ledgio {

class ChoiceButton;
class NumberFields;

// The payment tab of the sale dialog: paid in full, in part or as a debt,
// by cash or card, the figures of the cart's total, and the customer (with
// what they already owe) for a sale not paid in full.
class SellerSalePayTab : public QScrollArea
{
    Q_OBJECT

public:
    SellerSalePayTab(std::shared_ptr<SellerDataSource> source, QString language, QString currency,
                     QWidget* parent = nullptr);

    // The cart's total changed: the figures follow.
    void setTotal(double total);

    SellerPayStatus status() const { return m_status; }
    SellerPayMethod method() const { return m_method; }
    QString paidText() const;
    QString customerName() const;
    QString customerPhone() const;
    // The paid amount's watch: while it is refused its reason shows under
    // it, and the buttons it guards (the dialog's Save) wait.
    NumberFields* numbers() const { return m_numbers; }

private:
    QString t(const QString& key) const;
    void choosePayStatus(SellerPayStatus status);
    void refreshPayment();
    QCoro::Task<> refreshOldCredit();

    std::shared_ptr<SellerDataSource> m_source;
    QString m_language;
    QString m_currency;
    double m_total = 0.0;
    SellerPayStatus m_status = SellerPayStatus::Paid;
    SellerPayMethod m_method = SellerPayMethod::Cash;
    double m_oldCredit = 0.0;
    int m_creditAsked = 0;

    QList<ChoiceButton*> m_statusChips;
    QList<ChoiceButton*> m_methodChips;
    QWidget* m_paidRow = nullptr;
    QLineEdit* m_paidField = nullptr;
    NumberFields* m_numbers = nullptr;
    QLabel* m_sumTotal = nullptr;
    QLabel* m_sumPaid = nullptr;
    QLabel* m_sumRemaining = nullptr;
    QWidget* m_creditRow = nullptr;
    QLabel* m_sumCredit = nullptr;
    QWidget* m_customerBox = nullptr;
    QLineEdit* m_customerName = nullptr;
    QLineEdit* m_customerPhone = nullptr;
};

}  // namespace ledgio
