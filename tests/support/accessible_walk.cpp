#include "support/accessible_walk.h"

#include "kit/route_frame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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

#include <functional>

namespace ledgio::test {

namespace {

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
    return anyWord
           && (first == QLatin1Char(':') || first == QLatin1Char(',') || first == QChar(0x2014) || first == QChar(0x060C));
}

bool isButton(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown;
}

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

}  // namespace

QStringList namelessControls(QAccessibleInterface* root, int& checked, QList<QObject*>* reached)
{
    QStringList found;
    // The buttons walked, by kind and name: two of one kind that read alike
    // are told apart by nothing.
    QHash<QPair<QString, QString>, QStringList> buttonsByName;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || !node->isValid() || depth > 60)
            return;
        const QAccessible::State state = node->state();
        if (state.invisible || state.offscreen)
            return;
        const QAccessible::Role role = node->role();
        const bool control = state.focusable || actionable(role);
        checked += control ? 1 : 0;
        if (control && reached && node->object())
            reached->append(node->object());
        const QString name = node->text(QAccessible::Name).trimmed();
        if (control && !name.isEmpty() && isButton(role) && !node->tableCellInterface()) {
            QObject* object = node->object();
            const QString kind = object ? QLatin1String(object->metaObject()->className()) : QString();
            buttonsByName[{kind, name}] << (object ? QStringLiteral("%1 \"%2\"").arg(kind, object->objectName())
                                                   : QStringLiteral("<no object>"));
        }
        if (control && saysNothing(name, node->tableCellInterface() != nullptr)) {
            QObject* object = node->object();
            QString where;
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
    for (auto it = buttonsByName.cbegin(); it != buttonsByName.cend(); ++it) {
        if (it.value().size() > 1)
            found << QStringLiteral("%1 buttons all named \"%2\": %3")
                         .arg(it.value().size())
                         .arg(it.key().second, it.value().join(QStringLiteral(", ")));
    }
    found.removeDuplicates();
    return found;
}

QStringList textsCutOff(QWidget* top)
{
    QStringList cut;
    for (QLabel* label : top->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(top->window()) || !label->wordWrap() || label->text().isEmpty())
            continue;
        if (label->height() < label->heightForWidth(label->width()))
            cut << QStringLiteral("label %1 '%2' cut off: %3 of %4 pixels high")
                           .arg(label->objectName(), label->text())
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()));
    }
    return cut;
}

namespace {

bool isChoice(QAccessibleInterface* node)
{
    const QAccessible::Role role = node->role();
    return node->state().checkable || role == QAccessible::RadioButton || role == QAccessible::CheckBox
           || role == QAccessible::PageTab;
}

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
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        const QString name = w->objectName() + QLatin1String(w->metaObject()->className());
        if (name.contains(QLatin1String("snack"), Qt::CaseInsensitive)
            || (orSync && w->objectName() == QLatin1String("syncAction")))
            return true;
    }
    return false;
}

}  // namespace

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
            if (bar && (!widget || widget == bar)) {
                choice.widget = bar;
                choice.tab = parent->indexOfChild(node);
                choice.key = keyOf(bar) + QStringLiteral("/tab%1").arg(choice.tab);
            } else if (widget) {
                choice.widget = widget;
                choice.key = keyOf(widget);
            }
            if (choice.widget) {
                const int n = seen[choice.key]++;
                if (n > 0)
                    choice.key += QStringLiteral("~%1").arg(n);
                if (node->actionInterface())
                    choice.actions = node->actionInterface()->actionNames();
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
    const QString other = action == QAccessibleActionInterface::toggleAction() ? QAccessibleActionInterface::pressAction()
                                                                               : QAccessibleActionInterface::toggleAction();
    const QStringList actions = node->actionInterface()->actionNames();
    for (const QString& done : {action, other}) {
        if (actions.contains(done)) {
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
        at = bar->tabRect(choice.tab).center();
    } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        // On the box itself: a check box laid out wide takes no click far
        // from its text.
        QStyleOptionButton option;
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
            if (checks && button->isCheckable())
                line += button->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        }
        if (!widget->isEnabled())
            line += QStringLiteral(" disabled");
        lines << line;
    }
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
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        popups << modal;
    return popups;
}

}  // namespace ledgio::test
