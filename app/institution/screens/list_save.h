#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace ledgio {

class RecordLists;

// Saves the list `word` of `lists` in one store transaction and, when the
// save wrote nothing, tells why in a red message over `context`: the
// texts "<part>.save_refused" (the stored list cannot be read),
// "<part>.save_outdated" (another device changed it) and
// "<part>.save_failed". True when the list is stored.
QCoro::Task<bool> saveInstitutionList(QWidget* context, RecordLists& lists, QString word, QString part,
                                      QString language);

// Stores a change of the list `word` made over `context`: when the list took
// it (`ok`), `shown` runs, the list is saved as saveInstitutionList does
// (texts "<word>.save_…") and `after` runs once the save ended, while
// `context` lives; when it did not, the red message "<word>.not_changed".
QCoro::Task<> storeChange(QWidget* context, RecordLists& lists, QString word, QString language, bool ok,
                          std::function<void()> shown, std::function<void()> after);

// The red message "<part>.not_changed": a change the list could not take
// (a load runs, the record is gone).
void tellNotChanged(QWidget* context, const QString& part, const QString& language);

}  // namespace ledgio
