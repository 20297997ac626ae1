#pragma once

#include "core/json.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <string>

class QDialog;
class QLabel;
class QWidget;

namespace ledgio {

class AppState;
class RecordLists;

// Pieces the contract-finance screens share: the day picker, the save of
// the contract list, and the page that stands for a screen still to come.
namespace ContractWidgets {

// A calendar offering [first, last], opened on `shown` or the nearest day it
// offers. A picked day is handed to `onPicked`; closing it picks nothing.
QDialog* openDayPicker(QWidget* parent, const QString& language, const QDate& shown, const QDate& first,
                       const QDate& last, std::function<void(const QDate&)> onPicked);

// Changes the contract with that id in the held list and saves the list in
// one transaction. While the save runs `working` is disabled with the wait
// cursor, so no second change starts; a refused or failed save tells why.
// `after` runs once the save ended (whatever its outcome) while `working`
// lives. False when the contract is gone or the lists cannot change now.
bool changeContract(RecordLists& lists, const std::string& id, const std::function<void(Record&)>& change,
                    QWidget* working, const QString& language, std::function<void()> after);
// The same for a change of the list made by the caller.
void saveContracts(RecordLists& lists, QWidget* working, const QString& language, std::function<void()> after);

// A page with a back bar over the placeholder of a screen still to come.
QWidget* placeholderPage(const QString& screenName, const QString& titleKey, AppState& state);

// Empties `holder` of its layout and its widgets. The widgets go once
// control is back in the event loop: the button whose click rebuilt the
// rows is still in its click.
void clear(QWidget* holder);

// Fills `holder` afresh with `count` rows made by `row` (given the position),
// `spacing` apart from the top down; or, with none, the hint `emptyText`.
void fillRows(QWidget* holder, int spacing, std::size_t count, const QString& emptyText,
              const std::function<QWidget*(int)>& row);

// The word of the contract list in the institution's lists.
QString contractsWord();

}  // namespace ContractWidgets

}  // namespace ledgio
