#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QModelIndex;

namespace ledgio {

// Keys every screen shares, whatever widget holds the keyboard: Return and
// Enter press the focused button, as Space does (sidebar items, dialog and
// sheet buttons, tool buttons); Tab leaves lists and tables, whose rows the
// arrows walk; Shift+F10 opens the focused widget's context menu, as the
// menu key does. The mouse wheel changes a choice box or a figure box only
// while it has the keyboard; over one that has not, the wheel scrolls the
// page under it and the box takes no keyboard from it. A scroll area that
// holds controls is no Tab stop of its own: Tab goes on to its controls,
// which scroll into sight as they take the keyboard (one that holds text
// alone stays a stop, so that its text can be scrolled). What a modal
// dialog window covers is inert while it shows (InertCover). Installed once
// on the application.
class KeyboardHabits : public QObject
{
    Q_OBJECT

public:
    // Installs the habits on the running application; once is enough.
    static void install();
    // Puts the controls `area` holds in the Tab order right after `before`,
    // in the order they read: rows built again after the buttons under them
    // are reached before those buttons, as they show.
    static void tabThrough(QWidget* before, QWidget* area);
    // A search and the list of what it found: Down (or Up) in the search
    // takes the keyboard to the list, on its first row (or its current
    // one), where the arrows walk and Return chooses the current row; Up on
    // the first row and Escape go back to the search. Return in the search
    // chooses the only row the list shows. Choosing a row runs `choose`;
    // without it, a list of records opens (or edits) the row as a click or
    // Return there does, and any other list reports the row activated.
    static void leadToResults(QLineEdit* search, QAbstractItemView* results,
                              std::function<void(const QModelIndex&)> choose = {});
    // The same for results shown as rows of controls under the search: the
    // buttons named `rowName` that `rows` holds, one a row, in the order
    // they read. Down and Up walk them, Return (or Space) presses the
    // current one as a click does, Up on the first and Escape go back to the
    // search. When the rows are built again under the keyboard (a pressed
    // row changes them), the keyboard stays at the same place among the new
    // rows, or goes back to the search when none is left.
    static void leadToResults(QLineEdit* search, QWidget* rows, const QString& rowName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace ledgio
