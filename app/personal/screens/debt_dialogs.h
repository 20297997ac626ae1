#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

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

// The calendar of the debts book's date fields, from 1 January 2020 to
// 1 January 2100, opened on `current`: the clicked day, or nothing when the
// user closed it without one.
QCoro::Task<std::optional<QDate>> pickDebtDay(QWidget* context, QString lang, QDate current);

}  // namespace ledgio
