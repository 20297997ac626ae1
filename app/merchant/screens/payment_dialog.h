#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace ledgio {

struct PaymentForm;

// The open payment dialog, for the save it starts.
struct PaymentDialogState
{
    QPointer<QWidget> content;
    QPointer<QLabel> error;
    QPointer<QPushButton> save;
    QPointer<QPushButton> cancel;
    QString saveText;
    bool busy = false;
    // From the first click of "save" until the save ends, the dialog's
    // buttons are disabled and "save" shows that it is working.
    void setBusy(bool working);
};

// The payment dialog of a sale: the invoice name, how it is paid (paid,
// partly paid, owed), the amount paid and the customer who owes the rest.
class PaymentDialog
{
public:
    // Shows the dialog over `context` and completes when it closes. "Save"
    // copies the typed fields into `form` and calls `onSave`, unless a save
    // of the dialog is still running.
    static QCoro::Task<> show(QWidget* context, std::shared_ptr<PaymentForm> form,
                              std::shared_ptr<PaymentDialogState> dialog, bool editing, double total,
                              QString currency, QString language, std::function<void()> onSave);
};

}  // namespace ledgio
