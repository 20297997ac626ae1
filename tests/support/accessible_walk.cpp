/*
 * Reads a window through its accessibility tree, as a screen reader does, and reports what such a
 * reader would miss or could not do. Single checks list controls without a useful name, labels cut
 * off, controls reachable behind a popup and exclusive groups with two checked buttons.
 * walkChoices ties the rest together: it lists choices with readerChoices, presses them by the
 * road set in ReaderWalk, and follows popups and newly shown choices. A walk by click must come
 * first, because it fills walk.clicked with the settled states that a walk by press or toggle is
 * then compared with, one step at a time.
 */
#include "support/accessible_walk.h"

#include "kit/navigator.h"
#include "kit/route_frame.h"
#include "support/screen_test_kit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QObject>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>

namespace ledgio::test {

namespace {

// Callers join this with the focusable state, so the list adds the roles that count as controls
// even when they take no focus.
bool actionable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::Slider:
        return true;
    default:
        return false;
    }
}

// A name that says nothing: none, one whose first word is missing, or, on
// a control other than a cell (whose "—" tells an empty value), signs alone.
bool saysNothing(const QString& name, bool cell)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return true;
    bool anyWord = false;
    for (const QChar c : trimmed)
        anyWord = anyWord || c.isLetterOrNumber();
    if (!anyWord && !cell)
        return true;
    // A text a label or a heading forgot: ": Green tea", "— Logo".
    const QChar first = trimmed.front();
    // ": Green tea" has words but opens with a colon, so it is reported. A lone "—" in a cell gets
    // here without a word and passes.
    return anyWord
           && (first == QLatin1Char(':') || first == QLatin1Char(',') || first == QChar(0x2014) || first == QChar(0x060C));
}

bool isButton(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown;
}

QString roleName(QAccessible::Role role)
{
    // valueToKey answers null for a value the enum does not name, which gives an empty text here.
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

}  // namespace

// Adds to `checked` and `reached` without resetting them, so a caller can sum several roots; it
// must set `checked` before the first call. `reached` may be null.
QStringList namelessControls(QAccessibleInterface* root, int& checked, QList<QObject*>* reached)
{
    QStringList found;
    // The buttons walked, by kind and name: two of one kind that read alike
    // are told apart by nothing.
    QHash<QPair<QString, QString>, QStringList> buttonsByName;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        // A null root ends here too and gives an empty list. The depth limit stops the walk in a
        // tree whose children lead back to it.
        if (!node || !node->isValid() || depth > 60)
            return;
        const QAccessible::State state = node->state();
        // Returns before the children are visited, so everything below a hidden node is neither
        // counted nor reported.
        if (state.invisible || state.offscreen)
            return;
        const QAccessible::Role role = node->role();
        const bool control = state.focusable || actionable(role);
        checked += control ? 1 : 0;
        if (control && reached && node->object())
            reached->append(node->object());
        const QString name = node->text(QAccessible::Name).trimmed();
        // Cells stay out of the twin check, so a button repeated in several rows of a table is not
        // reported. Buttons without a name are left to the check below.
        if (control && !name.isEmpty() && isButton(role) && !node->tableCellInterface()) {
            QObject* object = node->object();
            const QString kind = object ? QLatin1String(object->metaObject()->className()) : QString();
            buttonsByName[{kind, name}] << (object ? QStringLiteral("%1 \"%2\"").arg(kind, object->objectName())
                                                   : QStringLiteral("<no object>"));
        }
        if (control && saysNothing(name, node->tableCellInterface() != nullptr)) {
            QObject* object = node->object();
            QString where;
            // Cells of an item view have no object of their own to name, so row, column and view
            // tell where the fault is.
            if (auto* cell = node->tableCellInterface()) {
                QObject* view = cell->table() ? cell->table()->object() : nullptr;
                where = QStringLiteral("cell (%1, %2) of %3 \"%4\"")
                            .arg(cell->rowIndex())
                            .arg(cell->columnIndex())
                            .arg(view ? QLatin1String(view->metaObject()->className()) : QLatin1String("?"),
                                 view ? view->objectName() : QString());
            } else if (object) {
                where = QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()),
                                                        object->objectName());
                if (object->parent())
                    where += QStringLiteral(" in %1 \"%2\"")
                                 .arg(QLatin1String(object->parent()->metaObject()->className()),
                                      object->parent()->objectName());
            } else {
                where = QStringLiteral("<no object>");
            }
            found << (name.isEmpty() ? QStringLiteral("%1 role %2").arg(where, roleName(role))
                                     : QStringLiteral("%1 role %2 named only \"%3\"").arg(where, roleName(role), name));
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(root, 0);
    // Twins can be told only after the whole walk. The class is part of the key: two QPushButtons
    // named "Save" give one line with both object names, while a QPushButton and a QToolButton
    // named "Save" give none.
    for (auto it = buttonsByName.cbegin(); it != buttonsByName.cend(); ++it) {
        if (it.value().size() > 1)
            found << QStringLiteral("%1 buttons all named \"%2\": %3")
                         .arg(it.value().size())
                         .arg(it.key().second, it.value().join(QStringLiteral(", ")));
    }
    // Faults that read the same become one line, so the list can be shorter than the number of
    // faulty controls; `checked` still counts each of them.
    found.removeDuplicates();
    return found;
}

QStringList textsCutOff(QWidget* top)
{
    QStringList cut;
    for (QLabel* label : top->findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show along with its window, so the window
        // itself may still be hidden. The layout must have run, though, as the sizes compared
        // below come from it.
        if (!label->isVisibleTo(top->window()) || !label->wordWrap() || label->text().isEmpty())
            continue;
        // The height needed depends on the width the label got: one 32 pixels high whose text
        // wraps to 48 at its width is reported as "32 of 48".
        if (label->height() < label->heightForWidth(label->width()))
            cut << QStringLiteral("label %1 '%2' cut off: %3 of %4 pixels high")
                           .arg(label->objectName(), label->text())
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()));
    }
    return cut;
}

namespace {

// A push button counts when it is checkable; one that merely triggers something is no choice and
// is not pressed by the walk.
bool isChoice(QAccessibleInterface* node)
{
    const QAccessible::Role role = node->role();
    return node->state().checkable || role == QAccessible::RadioButton || role == QAccessible::CheckBox
           || role == QAccessible::PageTab;
}

// Names a widget by what stays the same when the screen is built again, never by its address, so
// that two walks can be compared. An object name gives QCheckBox#paid; without one the accessible
// name serves, as in QCheckBox'Paid', and the key then changes with that text. Keys need not be
// unique: readerChoices numbers the repeats.
QString keyOf(QWidget* widget)
{
    const QString kind = QLatin1String(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        return kind + QLatin1Char('#') + widget->objectName();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    return kind + QLatin1Char('\'') + (node ? node->text(QAccessible::Name) : QString()) + QLatin1Char('\'');
}

// Whether `widget` lies in a message bar (or, `orSync`, the sidebar's sync
// entry) under `top`: what they say follows the clock and the background
// sync, not a press on the page.
bool inMessageBar(const QWidget* widget, const QWidget* top, bool orSync = false)
{
    // Climbs through the parents, since the text or button asked about usually sits inside the
    // bar. `top` itself is not tested.
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        const QString name = w->objectName() + QLatin1String(w->metaObject()->className());
        if (name.contains(QLatin1String("snack"), Qt::CaseInsensitive)
            || (orSync && w->objectName() == QLatin1String("syncAction")))
            return true;
    }
    return false;
}

// The lines of `a` missing from `b` and the reverse, for a fault's report.
QString difference(const QStringList& a, const QStringList& b)
{
    // Lines are compared by presence, not by number: one that stands twice in one state and once
    // in the other appears in neither half. At most eight lines of each half are shown.
    QStringList onlyA, onlyB;
    for (const QString& line : a)
        if (!b.contains(line))
            onlyA << line;
    for (const QString& line : b)
        if (!a.contains(line))
            onlyB << line;
    return QStringLiteral("\n      by click only: ") + onlyA.mid(0, 8).join(QStringLiteral(" | "))
           + QStringLiteral("\n      by reader only: ") + onlyB.mid(0, 8).join(QStringLiteral(" | "));
}

ReaderChoice choiceKeyed(QWidget* root, const QString& key)
{
    // Reads the tree again at each call, because a press may have rebuilt the widgets since the
    // key was noted. A key that is gone gives a choice without a widget, which callers must check.
    for (const ReaderChoice& choice : readerChoices(root))
        if (choice.key == key)
            return choice;
    return {};
}

// Closes `popup` as its close button would and waits until it is gone.
bool closePopup(QWidget* window, QWidget* popup)
{
    // Closing may delete the popup, and the guarded pointer then turns null instead of dangling.
    // Either that or its absence from openPopups ends the wait; after ten seconds the answer is
    // false.
    QPointer<QWidget> held(popup);
    if (auto* route = qobject_cast<RouteFrame*>(popup))
        Navigator::closeRoute(route->content());
    else if (auto* dialog = qobject_cast<QDialog*>(popup))
        dialog->reject();
    else
        popup->close();
    return QTest::qWaitFor([&] { return !held || !openPopups(window).contains(held.data()); }, 10000);
}

}  // namespace

// Lists the enabled choices in tree order. walkChoices presses them in that order, so two walks of
// the same screen take the same steps.
QList<ReaderChoice> readerChoices(QWidget* root)
{
    QList<ReaderChoice> found;
    QHash<QString, int> seen;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || !node->isValid() || depth > 60)
            return;
        const QAccessible::State state = node->state();
        if (state.invisible || state.offscreen)
            return;
        if (isChoice(node) && !state.disabled) {
            ReaderChoice choice;
            auto* widget = qobject_cast<QWidget*>(node->object());
            QAccessibleInterface* parent = node->parent();
            auto* bar = parent ? qobject_cast<QTabBar*>(parent->object()) : nullptr;
            // A tab has no widget of its own, so it is held as its bar and its index among the
            // bar's children, with a key such as QTabBar#views/tab2. A button on the bar that is a
            // widget itself takes the other branch.
            if (bar && (!widget || widget == bar)) {
                choice.widget = bar;
                choice.tab = parent->indexOfChild(node);
                choice.key = keyOf(bar) + QStringLiteral("/tab%1").arg(choice.tab);
            } else if (widget) {
                choice.widget = widget;
                choice.key = keyOf(widget);
            }
            // Without a widget the choice could be neither found again nor clicked, so it is left
            // out.
            if (choice.widget) {
                // Counted under the bare key, before the suffix is added: three boxes alike become
                // K, K~1 and K~2. The numbers follow tree order, so they shift when an earlier
                // twin goes away.
                const int n = seen[choice.key]++;
                if (n > 0)
                    choice.key += QStringLiteral("~%1").arg(n);
                if (node->actionInterface())
                    choice.actions = node->actionInterface()->actionNames();
                // A tab reports that it is current as selected, not as checked.
                choice.checked = state.checked || (choice.tab >= 0 && state.selected);
                found << choice;
            }
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return found;
}

// Asks for the interface at the time of use rather than holding one from readerChoices, since it
// dies with its widget. For a tab, it is the bar's child at the index noted.
QAccessibleInterface* readerNode(const ReaderChoice& choice)
{
    if (!choice.widget)
        return nullptr;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(choice.widget);
    if (node && choice.tab >= 0)
        return node->child(choice.tab);
    return node;
}

bool readerAct(const ReaderChoice& choice, const QString& action)
{
    QAccessibleInterface* node = readerNode(choice);
    if (!node || !node->actionInterface()) {
        qWarning() << "no accessible actions on" << choice.key;
        return false;
    }
    // The action asked for is tried first and the other one stands in for it: asking for toggle on
    // a control that offers Press alone presses it.
    const QString other = action == QAccessibleActionInterface::toggleAction() ? QAccessibleActionInterface::pressAction()
                                                                               : QAccessibleActionInterface::toggleAction();
    const QStringList actions = node->actionInterface()->actionNames();
    for (const QString& done : {action, other}) {
        if (actions.contains(done)) {
            // The action may close or delete the control, so `node` must not be used after this
            // call. True tells that an action was sent, not that anything changed.
            node->actionInterface()->doAction(done);
            return true;
        }
    }
    qWarning() << "neither press nor toggle on" << choice.key << actions;
    return false;
}

bool pressByReader(QWidget* widget)
{
    if (!widget) {
        qWarning() << "no control to press";
        return false;
    }
    ReaderChoice choice;
    choice.widget = widget;
    choice.key = keyOf(widget);
    // Goes through readerAct, so a widget that offers toggle but no press is toggled. The key set
    // above serves the warnings.
    return readerAct(choice, QAccessibleActionInterface::pressAction());
}

bool clickChoice(const ReaderChoice& choice)
{
    QWidget* widget = choice.widget;
    if (!widget) {
        qWarning() << "gone before its click:" << choice.key;
        return false;
    }
    QPoint at = widget->rect().center();
    if (auto* bar = qobject_cast<QTabBar*>(widget); bar && choice.tab >= 0) {
        // The middle of the bar would hit whichever tab happens to lie there, so the click goes to
        // the middle of the tab's own rectangle.
        at = bar->tabRect(choice.tab).center();
    } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        // On the box itself: a check box laid out wide takes no click far
        // from its text.
        QStyleOptionButton option;
        // Takes over the widget's rectangle and layout direction, from which the style places the
        // indicator; in a right-to-left layout it lies on the right.
        option.initFrom(widget);
        option.text = static_cast<QAbstractButton*>(widget)->text();
        const bool box = qobject_cast<QCheckBox*>(widget) != nullptr;
        at = widget->style()
                 ->subElementRect(box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, widget)
                 .center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    return true;
}

QStringList reachableOutside(QWidget* window, QWidget* live)
{
    QStringList found;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || !node->isValid() || depth > 60)
            return;
        const QAccessible::State state = node->state();
        if (state.invisible || state.offscreen)
            return;
        auto* widget = qobject_cast<QWidget*>(node->object());
        // Leaves out the popup with all it contains, as reaching those controls is expected. With
        // a null `live` nothing is left out.
        if (widget && live && (widget == live || live->isAncestorOf(widget)))
            return;
        const bool control = state.focusable || actionable(node->role());
        // A control of a bar above the window's pages (a message bar's
        // action) is not behind the popup.
        if (control && !state.disabled && widget && !inMessageBar(widget, window))
            found << QStringLiteral("%1 \"%2\" (%3)")
                         .arg(keyOf(widget), node->text(QAccessible::Name), roleName(node->role()));
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    found.removeDuplicates();
    return found;
}

// Describes the screen as one line for each visible widget below the window, such as: QPushButton
// saveButton "Save" disabled. Two screens are the same when their lists are equal, so whatever a
// line leaves out can change unnoticed.
QStringList shownState(QWidget* window, bool checks)
{
    QStringList lines;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || qobject_cast<QScrollBar*>(widget) || inMessageBar(widget, window, true))
            continue;
        QString line = QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        if (auto* label = qobject_cast<QLabel*>(widget))
            line += QStringLiteral(" \"%1\"").arg(label->text());
        else if (auto* field = qobject_cast<QLineEdit*>(widget))
            line += QStringLiteral(" \"%1\"").arg(field->text());
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            line += QStringLiteral(" \"%1\"").arg(combo->currentText());
        else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            line += QStringLiteral(" rows %1").arg(view->model() ? view->model()->rowCount(view->rootIndex()) : -1);
        else if (auto* stack = qobject_cast<QStackedWidget*>(widget))
            line += QStringLiteral(" page %1").arg(stack->currentIndex());
        else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            line += QStringLiteral(" page %1").arg(tabs->currentIndex());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            line += QStringLiteral(" \"%1\"").arg(button->text());
            // Without `checks` a press that merely moves a check mark leaves the list as it was,
            // which separates it from a press that changed something else on the page.
            if (checks && button->isCheckable())
                line += button->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        }
        if (!widget->isEnabled())
            line += QStringLiteral(" disabled");
        lines << line;
    }
    // findChildren follows the order of the children, which raising a widget changes. Sorting
    // keeps that from looking like a different screen.
    lines.sort();
    return lines;
}

QStringList groupsCheckedTwice(QWidget* root)
{
    QStringList found;
    QList<QButtonGroup*> groups;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->group() && button->group()->exclusive() && !groups.contains(button->group()))
            groups << button->group();
    for (QButtonGroup* group : groups) {
        QStringList checked;
        for (QAbstractButton* button : group->buttons()) {
            // Asks the accessible state and not isChecked(), because the fault looked for is what
            // a reader is told.
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
            if (node && node->state().checked)
                checked << keyOf(button);
        }
        if (checked.size() > 1)
            found << QStringLiteral("checked together: ") + checked.join(QStringLiteral(", "));
    }
    return found;
}

QList<QWidget*> openPopups(QWidget* window)
{
    QList<QWidget*> popups;
    for (RouteFrame* route : window->findChildren<RouteFrame*>())
        if (route->isVisible())
            popups << route;
    // Added after the routes, so a modal dialog is the last in the list; walkChoices takes the
    // last popup opened as the live one.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        popups << modal;
    return popups;
}

QStringList settledState(QWidget* window, const ReaderWalk& walk)
{
    (void)waitForOpenedRoutes(window);
    QStringList last = walk.state(window, true);
    int same = 0;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList now = walk.state(window, true);
            // Five readings in a row must equal the one before them, and one change starts the
            // count again, so a short pause in an animation or a late load does not pass as the
            // end. After ten seconds the last reading is returned, settled or not.
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 5;
        },
        10000);
    return last;
}

// Presses every choice under `root`, noting faults in `walk` and going on after them. `where` is
// the trail of keys that leads here and opens each fault's text. `depth` starts at 0 and limits
// how far popups are followed.
void walkChoices(QWidget* window, QWidget* root, ReaderWalk& walk, const QString& where, int depth)
{
    QStringList keys;
    // Keeps keys and not the choices themselves: a press can delete or rebuild the widgets, so
    // each is looked up again just before its turn.
    for (const ReaderChoice& choice : readerChoices(root))
        keys << choice.key;
    // The account switcher changes the whole window: pressed last.
    const auto switcher = [](const QString& key) { return key.contains(QLatin1String("#switcher_")); };
    // The stable form keeps the other keys in tree order, so that the steps of the click walk and
    // of the reader's walk line up.
    std::stable_partition(keys.begin(), keys.end(), [&](const QString& key) { return !switcher(key); });
    QSet<QString> seen(keys.cbegin(), keys.cend());
    for (int i = 0; i < keys.size(); ++i) {
        // A copy, because the insertions at the end of the loop may move the list's contents while
        // the key is still in use.
        const QString key = keys.at(i);
        const QString here = where + QStringLiteral(" > ") + key;
        const ReaderChoice choice = choiceKeyed(root, key);
        if (!choice.widget) {
            walk.faults << here + QStringLiteral(": gone before its press");
            continue;
        }
        const QStringList before = walk.state(window, false);
        const QList<QWidget*> popupsBefore = openPopups(window);
        const bool acted = walk.road == QLatin1String("click")
                               ? clickChoice(choice)
                               : readerAct(choice, walk.road == QLatin1String("toggle")
                                                       ? QAccessibleActionInterface::toggleAction()
                                                       : QAccessibleActionInterface::pressAction());
        walk.pressed << here;
        if (!acted) {
            walk.faults << here + QStringLiteral(": a reader cannot ") + walk.road + QStringLiteral(" it");
            continue;
        }
        QStringList now;
        if (walk.clicked && walk.road == QLatin1String("click")) {
            // There is nothing to compare a click with, so its result is recorded once the screen
            // has stopped changing; a state taken too early would make later walks fail against
            // it.
            now = settledState(window, walk);
            walk.clicked->append(now);
        } else if (walk.clicked && walk.step < walk.clicked->size()) {
            const QStringList& expected = walk.clicked->at(walk.step);
            (void)waitForOpenedRoutes(window);
            // Waits for the expected state itself instead of a settled one, so a match ends the
            // wait at once. On a timeout `now` holds the last reading, which goes into the report.
            if (!QTest::qWaitFor([&] { return (now = walk.state(window, true)) == expected; }, 10000))
                walk.faults << here + QStringLiteral(": the reader's ") + walk.road
                                   + QStringLiteral(" does not do what a click does") + difference(expected, now);
        } else {
            // Reached when no list of click states was given, or when this walk has taken more
            // steps than the click walk recorded.
            walk.faults << here + QStringLiteral(": no click to compare with");
        }
        ++walk.step;
        // Both states are asked for without check marks, to match `before`.
        if (walk.state(window, false) != before)
            ++walk.changed;
        for (const QString& twice : groupsCheckedTwice(window))
            walk.faults << here + QStringLiteral(": ") + twice;
        QList<QWidget*> opened;
        // Popups open before the press are not this choice's doing. In a nested walk that includes
        // the popup being walked, which must stay open.
        for (QWidget* popup : openPopups(window))
            if (!popupsBefore.contains(popup))
                opened << popup;
        if (!opened.isEmpty()) {
            QWidget* live = opened.last();
            const QStringList behind = reachableOutside(window, live);
            if (!behind.isEmpty())
                walk.faults << here + QStringLiteral(": behind its popup a reader reaches ")
                                   + behind.mid(0, 6).join(QStringLiteral(", "));
            // The choices of a popup opened from the page are pressed too. A popup opened from
            // within that one is checked and closed, but not walked.
            if (depth < 1)
                walkChoices(window, live, walk, here, depth + 1);
            // Closed in reverse, so a modal dialog goes before the route beneath it.
            for (auto it = opened.crbegin(); it != opened.crend(); ++it)
                if (!closePopup(window, *it))
                    walk.faults << here + QStringLiteral(": its popup stays open");
        }
        // Choices the press brought into view (a tab's, a status's fields)
        // are pressed next; those of another book the switcher opened are
        // that book's own walk.
        if (switcher(key))
            continue;
        // New keys go right after the current one, while the press that showed them still holds:
        // with A and B listed, an A that reveals C and D gives A, C, D, B. Keys already seen are
        // not added again, which keeps the loop from going round for ever between two tabs.
        int next = i + 1;
        for (const ReaderChoice& shown : readerChoices(root))
            if (!seen.contains(shown.key)) {
                seen.insert(shown.key);
                keys.insert(next++, shown.key);
            }
    }
}

}  // namespace ledgio::test
