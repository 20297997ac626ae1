#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace ledgio {

// The debts book's deletion question on the navigator that holds `context`:
// "Confirm deletion", the message, "Cancel" and a red delete button.
// True only when the delete button was pressed; Escape or a click beside
// it answer false.
QCoro::Task<bool> confirmDelete(QWidget* context, QString lang, QString message);

// The same question without a title and with a confirming text of the
// caller's (the trash's delete-for-good and empty-trash questions).
QCoro::Task<bool> confirmDebtQuestion(QWidget* context, QString lang, QString message, QString confirmText);

}  // namespace ledgio
