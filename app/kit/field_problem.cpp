/*
 * Pairs a field with a message label placed under it and keeps the link in a dynamic property on
 * the field. wrap() has to run first: it creates the label and stores it, and show() and shown()
 * find it again through lineOf().
 */
#include "kit/field_problem.h"

#include "kit/plain_label.h"
#include "kit/snack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace ledgio::FieldProblem {

namespace {

constexpr char kLineProperty[] = "ledgioFieldProblemLine";

// Gives null for a null field or one that was never wrapped, which the callers check.
QLabel* lineOf(const QWidget* field)
{
    return field ? qobject_cast<QLabel*>(field->property(kLineProperty).value<QObject*>()) : nullptr;
}

}  // namespace

QLayout* wrap(QWidget* field)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(field);
    auto* line = plainLabel(QString(), field->parentWidget(), QStringLiteral("fieldProblem"));
    // Without a text it is still one line high, and hidden it keeps that room.
    line->setText(QString());
    wrapWithin(line);
    QSizePolicy policy = line->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    // A long reason wraps within the field's width: it never widens the form.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    line->setSizePolicy(policy);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(SnackBar::kFailure));
    line->setPalette(palette);
    line->hide();
    column->addWidget(line);
    field->setProperty(kLineProperty, QVariant::fromValue<QObject*>(line));
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // textEdited comes from the user's typing, not from setText(), so filling the field in
        // code leaves the message up. With the label as context, the connection ends when the
        // label is destroyed.
        QObject::connect(edit, &QLineEdit::textEdited, line, [field = QPointer<QWidget>(field)] {
            if (field && !shown(field).isEmpty())
                show(field, QString());
        });
    }
    return column;
}

void show(QWidget* field, const QString& message, bool focusField)
{
    QLabel* line = lineOf(field);
    if (!line)
        return;
    line->setText(message);
    line->setVisible(!message.isEmpty());
    field->setAccessibleDescription(message);
    // Clearing a message leaves the focus alone, so the call made while typing does not disturb
    // it.
    if (focusField && !message.isEmpty())
        field->setFocus(Qt::OtherFocusReason);
}

QString shown(const QWidget* field)
{
    const QLabel* line = lineOf(field);
    // isHidden() rather than isVisible(): a message set before the form itself is on screen still
    // counts as shown.
    return line && !line->isHidden() ? line->text() : QString();
}

}  // namespace ledgio::FieldProblem
