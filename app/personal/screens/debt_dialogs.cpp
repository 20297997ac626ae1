/*
 * Asks the user for a yes or no, or for a day, through AppDialog, and hands the answer back as the
 * result of a coroutine. The texts are taken by value: the coroutine keeps its own copies, which
 * stay valid while the dialog is open even if the strings of the caller are gone.
 */
#include "personal/screens/debt_dialogs.h"

#include "kit/day_picker.h"
#include "kit/app_dialog.h"
#include "kit/navigator.h"
#include "personal/add_debt_rules.h"
#include "personal/debt_format.h"
#include "kit/plain_label.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QVBoxLayout>

namespace ledgio {

QCoro::Task<bool> confirmDelete(QWidget* context, QString lang, QString message)
{
    QString confirmText = dtr(lang, QStringLiteral("delete"));
    // The word is shared with the Delete button of the page, so a leading icon is cut off here: "🗑
    // Delete" becomes "Delete". A text without it stays as it is.
    confirmText.remove(QStringLiteral("🗑 "));
    co_return co_await AppDialog::confirm(context, dtr(lang, QStringLiteral("confirm_delete")), message,
                                          dtr(lang, QStringLiteral("cancel")), confirmText, true);
}

// Differs from confirmDelete() in that the caller supplies the confirm text, which is used
// unchanged.
QCoro::Task<bool> confirmDebtQuestion(QWidget* context, QString lang, QString message, QString confirmText)
{
    co_return co_await AppDialog::confirm(context, QString(), message, dtr(lang, QStringLiteral("cancel")),
                                          confirmText, true);
}

QCoro::Task<std::optional<QDate>> pickDebtDay(QWidget* context, QString lang, QDate current)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("debtDatePicker"));
    content->setAccessibleName(dtr(lang, QStringLiteral("pick_date")));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = plainLabel(dtr(lang, QStringLiteral("pick_date")), content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* calendar = new QCalendarWidget(content);
    setCalendarLanguage(calendar, lang);
    calendar->setObjectName(QStringLiteral("calendar"));
    // The limits come before the selection, because Qt expects the selected day to lie between
    // them.
    calendar->setMinimumDate(AddDebtRules::firstPickableDay());
    calendar->setMaximumDate(AddDebtRules::lastPickableDay());
    calendar->setSelectedDate(current);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A click closes the dialog at once with that day; there is no separate OK button. The
    // activated signal below does the same for the Enter key.
    QObject::connect(calendar, &QCalendarWidget::clicked, content,
                     [content](const QDate& day) { Navigator::closeRoute(content, QVariant(day)); });
    QObject::connect(calendar, &QCalendarWidget::activated, content,
                     [content](const QDate& day) { Navigator::closeRoute(content, QVariant(day)); });
    column->addWidget(calendar);
    const Navigator::Result picked = co_await AppDialog::show(context, content);
    // Closing without a choice gives no result or no valid date; both become an empty answer, so
    // the caller can keep its old day.
    if (!picked || !picked->toDate().isValid())
        co_return std::nullopt;
    co_return picked->toDate();
}

}  // namespace ledgio
