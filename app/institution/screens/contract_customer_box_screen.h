#pragma once

#include "core/json.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ledgio {

class OpenScreens;
class RecordLists;

// The customer box of one contract: the deal amount, what was collected and
// what remains, and the contract's payments, newest first, each opened for
// an edit by a click and deleted by its button at once. New payments go to
// the front. Every change is saved with the contract list at once. The
// contract is read from the held lists by its id on every refresh.
class ContractCustomerBoxScreen : public QWidget
{
    Q_OBJECT

public:
    ContractCustomerBoxScreen(RecordLists& lists, std::string contractId, QString language, QString currency,
                              std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    void refresh();
    // Opens the payment sheet: a new payment, or the one at `index`.
    void addOrEditPayment(std::optional<int> index = std::nullopt);
    void deletePayment(int index);

    // What the screen reads, each time anew.
    std::optional<Record> contract() const;
    RecordList payments() const;
    double totalPaid() const;
    double dealValue() const;

    QPushButton* addButton() const { return m_add; }
    QWidget* paymentsArea() const { return m_rows; }

private:
    QWidget* paymentCard(const Record& payment, int index);
    void saved();

    RecordLists& m_lists;
    OpenScreens* m_openForms = nullptr;  // the sheets open over the lists, which they hold
    std::string m_id;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;
    QWidget* m_content = nullptr;
    QWidget* m_stats = nullptr;
    QWidget* m_rows = nullptr;
    QPushButton* m_add = nullptr;
};

}  // namespace ledgio
