/*
 * Saves one institution list and reports in a message when that did not work. storeChange() shows
 * a change, saves it through saveInstitutionList() and then notifies the caller. Both are
 * coroutines that may outlive their widget, so they watch it through a QPointer.
 */
#include "institution/screens/list_save.h"

#include "core/record_lists.h"
#include "kit/snack.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QWidget>

namespace ledgio {

QCoro::Task<bool> saveInstitutionList(QWidget* context, RecordLists& lists, QString word, QString part,
                                      QString language)
{
    QPointer<QWidget> guard(context);
    // `lists` is held by reference and must outlive the save; the strings are taken by value so
    // that they last across the wait.
    const ListsSaveOutcome outcome = co_await lists.save({word});
    // Success is returned before the widget is checked, so a stored list counts as stored even if
    // its screen has closed.
    if (outcome.ok())
        co_return true;
    if (!guard)
        co_return false;
    // Only one reason is told, and a refused list comes before an outdated one.
    const QString reason = !outcome.refused.isEmpty()    ? QStringLiteral(".save_refused")
                           : !outcome.outdated.isEmpty() ? QStringLiteral(".save_outdated")
                                                         : QStringLiteral(".save_failed");
    showAppSnack(guard, SnackBar::coloured(LedgioLocalizations::t(language, part + reason), SnackBar::kFailure));
    co_return false;
}

QCoro::Task<> storeChange(QWidget* context, RecordLists& lists, QString word, QString language, bool ok,
                          std::function<void()> shown, std::function<void()> after)
{
    QPointer<QWidget> guard(context);
    if (!guard)
        co_return;
    if (!ok) {
        tellNotChanged(guard, word, language);
        co_return;
    }
    // Runs before the save, so the screen shows the change without waiting for the store, and it
    // stays run if the save fails. `shown` and `after` are called unchecked and must not be empty.
    shown();
    co_await saveInstitutionList(guard, lists, word, word, language);
    // The frame hears of the change once it is stored, so that it has
    // nothing left to write.
    if (guard)
        after();
}

void tellNotChanged(QWidget* context, const QString& part, const QString& language)
{
    showAppSnack(context, SnackBar::coloured(LedgioLocalizations::t(language, part + QStringLiteral(".not_changed")),
                                             SnackBar::kFailure));
}

}  // namespace ledgio
