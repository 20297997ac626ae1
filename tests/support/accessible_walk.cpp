#include "support/accessible_walk.h"

#include <QAccessible>
#include <QHash>
#include <QLabel>
#include <QMetaEnum>
#include <QObject>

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

}  // namespace ledgio::test
