/*
 * Keeps a form from closing over input the user has not saved. A watcher attaches to a holder
 * widget and is pending when its callback answers true or, in field mode, when the fields' values
 * differ from a snapshot taken as the form appears. pendingIn() searches a widget tree for the
 * first such watcher, and mayClose() turns that answer into a question to the user. The watcher is
 * a child of its holder, so it is found through the tree and destroyed with it.
 */
#include "kit/unsaved_input.h"

#include "l10n/app_localizations.h"
#include "kit/app_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace ledgio {

UnsavedInput::UnsavedInput(QWidget* holder, Pending pending, Question question)
    : QObject(holder), m_holder(holder), m_pending(std::move(pending)), m_question(std::move(question))
{
    // pendingIn() finds watchers by this name, so the two strings must stay the same.
    setObjectName(QStringLiteral("unsavedInput"));
}

UnsavedInput::Question UnsavedInput::discardQuestion(const QString& language)
{
    return {LedgioLocalizations::t(language, QStringLiteral("confirm_back")),
            LedgioLocalizations::t(language, QStringLiteral("unsaved.body")),
            LedgioLocalizations::t(language, QStringLiteral("cancel")),
            LedgioLocalizations::t(language, QStringLiteral("unsaved.discard"))};
}

UnsavedInput* UnsavedInput::watch(QWidget* holder, Pending pending, Question question)
{
    return new UnsavedInput(holder, std::move(pending), std::move(question));
}

UnsavedInput* UnsavedInput::watchFields(QWidget* holder, Question question, Pending alsoPending)
{
    auto* watcher = new UnsavedInput(holder, std::move(alsoPending), std::move(question));
    watcher->m_watchFields = true;
    // What the fields show once the form is built: when it is first shown,
    // or after the builder's turn of the event loop if it never is.
    holder->installEventFilter(watcher);
    // The watcher is the timer's context object, so the call is dropped if the form is destroyed
    // first.
    QTimer::singleShot(0, watcher, [watcher] { watcher->takeSnapshot(); });
    return watcher;
}

void UnsavedInput::takeSnapshot()
{
    // The first snapshot stays: the timer firing after the show event, or a form hidden and shown
    // again, must not take typed input as the new starting point.
    if (!m_snapshot && m_holder)
        m_snapshot = fieldValues(m_holder);
}

bool UnsavedInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_holder && event->type() == QEvent::Show)
        takeSnapshot();
    return QObject::eventFilter(watched, event);
}

QStringList UnsavedInput::fieldValues(const QWidget* holder)
{
    QStringList values;
    for (const QWidget* widget : holder->findChildren<QWidget*>()) {
        // The mark is looked for on the widget and its direct parent only, so it also covers the
        // line edit inside a marked combo box, but not fields nested deeper in a marked container.
        if (widget->property("notInput").toBool()
            || (widget->parentWidget() && widget->parentWidget()->property("notInput").toBool()))
            continue;
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            if (!line->isReadOnly())
                values << line->text();
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
            if (!plain->isReadOnly())
                values << plain->toPlainText();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
            if (!rich->isReadOnly())
                values << rich->toPlainText();
        } else if (const auto* choice = qobject_cast<const QComboBox*>(widget)) {
            values << QString::number(choice->currentIndex());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (button->isCheckable())
                values << QString::number(int(button->isChecked()));
        }
    }
    return values;
}

bool UnsavedInput::isPending() const
{
    if (!m_holder)
        return false;
    // An empty callback is tested first, since calling an empty std::function throws.
    if (m_pending && m_pending())
        return true;
    // Values are compared by position, so {"Pens", "0"} against {"Pens", "1"} is pending, and so
    // is a list that grew because a field was added. Typing the old value back makes the form not
    // pending again.
    return m_watchFields && m_snapshot && fieldValues(m_holder) != *m_snapshot;
}

UnsavedInput* UnsavedInput::pendingIn(QWidget* area)
{
    if (!area)
        return nullptr;
    for (auto* watcher : area->findChildren<UnsavedInput*>(QStringLiteral("unsavedInput"))) {
        if (watcher->isPending())
            return watcher;
    }
    return nullptr;
}

QCoro::Task<bool> UnsavedInput::mayClose(QWidget* area)
{
    UnsavedInput* pending = pendingIn(area);
    if (!pending)
        co_return true;
    // Copied, not referenced: the watcher may be gone by the time the user answers, and nothing
    // after the await touches it.
    const Question question = pending->question();
    QPointer<QWidget> holder = pending->m_holder;
    // Asked over the form itself: inside a module popup it stays in the popup.
    const bool discard = co_await AppDialog::confirm(holder, question.title, question.text, question.keepText,
                                                     question.discardText);
    co_return discard;
}

}  // namespace ledgio
