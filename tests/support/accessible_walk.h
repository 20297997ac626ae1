#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace ledgio::test {

// One line for each shown control without a name under `root` (walked the
// way a screen reader walks the accessibility tree): its class, object name
// and role, and for a cell its row and column. A name that says nothing
// counts as none: one of signs alone ("−", "+"), or one that starts with a
// sign where a word was left out (": Green tea"); and so do the names of
// two buttons that read alike. `checked` counts the controls walked;
// `reached` gets the object of each.
QStringList namelessControls(QAccessibleInterface* root, int& checked, QList<QObject*>* reached = nullptr);

// One line for each shown word-wrapped label under `top` that is shorter
// than its lines at the width it has: the last line of its text is cut off.
QStringList textsCutOff(QWidget* top);

// A control a screen reader hears as one to check or choose under a root:
// a switch, chip, tab, radio-like button, check box or sidebar item, shown
// and enabled.
struct ReaderChoice
{
    QString key;                // finds the same control again, in another copy of the screen too
    QPointer<QWidget> widget;   // the control, or the tab bar that holds the tab
    int tab = -1;               // the tab's place on its tab bar
    QStringList actions;        // what the reader may do with it
    bool checked = false;       // as the reader hears it
};

// The choices under `root`, in the order the reader walks them.
QList<ReaderChoice> readerChoices(QWidget* root);
// The reader's node of a choice (null once its control went).
QAccessibleInterface* readerNode(const ReaderChoice& choice);

// Does `action` (the press or the toggle of QAccessibleActionInterface) on
// the choice as a screen reader does; the other of the two when the
// control offers only that. False, with a warning, when it offers neither.
bool readerAct(const ReaderChoice& choice, const QString& action);
// Presses `widget` as a screen reader does: by its press action, else by
// its toggle action. False (with a warning) when it offers neither.
bool pressByReader(QWidget* widget);
// A mouse click on the choice where a user clicks it.
bool clickChoice(const ReaderChoice& choice);

// One line for each control a screen reader reaches under `window`
// outside `live` (a popup open over the rest): shown to the reader,
// enabled, and one to press, type into or focus.
QStringList reachableOutside(QWidget* window, QWidget* live);

// What `window` shows, a line for each shown widget, sorted: its kind,
// name and text, the rows of a list, the page of a stack; with `checks`,
// whether each checkable button is checked. Message bars, which leave by
// the clock, and the sidebar's sync entry, which follows the background
// sync, are left out.
QStringList shownState(QWidget* window, bool checks);

// One line for each exclusive group of buttons under `root` of which a
// reader hears more than one checked.
QStringList groupsCheckedTwice(QWidget* root);

// The popups open over `window`: its routes shown and a modal dialog.
QList<QWidget*> openPopups(QWidget* window);

// A walk of a screen's choices by one road: what it found, and what the
// window showed after each click, for the reader's roads to compare with.
struct ReaderWalk
{
    QString road;                // "click", "press" or "toggle"
    QList<QStringList>* clicked = nullptr;
    int step = 0;
    int changed = 0;             // presses after which more than a highlight changed
    QStringList pressed;         // where each press went, in order
    QStringList faults;
    // What the screens hold beyond what they show: the choice a form
    // saves, the setting stored.
    std::function<QStringList()> held = [] { return QStringList(); };

    // What the window shows, with what its screens hold.
    QStringList state(QWidget* window, bool checks) const { return shownState(window, checks) + held(); }
};

// What `window` shows (with what its screens hold) once it stops
// changing: routes opened, and the same picture a few turns of the event
// loop in a row.
QStringList settledState(QWidget* window, const ReaderWalk& walk);

// Presses every choice under `root` by the walk's road, one after the
// other, the choices a press brings into view next: after each, the window
// shows what a click showed (the click's road records it), no exclusive
// group holds two checked, and a popup the press opened leaves nothing
// behind it for a reader to reach; the choices of such a popup are walked
// in turn, one level deep, before it is closed as its close button would.
// `where` starts the name of each press in the walk's record.
void walkChoices(QWidget* window, QWidget* root, ReaderWalk& walk, const QString& where, int depth = 0);

}  // namespace ledgio::test
