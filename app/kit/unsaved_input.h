#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace ledgio {

// Input typed into a popup, page or sheet and not saved yet. A screen or a
// form that can hold such input marks itself with watch() or watchFields();
// before its route closes by the close button, Escape or a click beside it,
// the route asks whether to discard that input and stays open unless the
// user agrees (Navigator::dismiss). A route that its own screen closes (a
// save, a cancel button) asks nothing.
class UnsavedInput : public QObject
{
    Q_OBJECT

public:
    using Pending = std::function<bool()>;

    struct Question
    {
        QString title;
        QString text;
        QString keepText;     // the button that keeps the input
        QString discardText;  // the button that throws it away
    };
    // The question every form asks unless it has its own, in `language`.
    static Question discardQuestion(const QString& language);

    // `holder` holds unsaved input whenever `pending` answers true.
    static UnsavedInput* watch(QWidget* holder, Pending pending, Question question);
    // `holder` holds unsaved input once what its fields show (texts, choices,
    // ticks) differs from what they showed when it was first shown, or when
    // `alsoPending` answers true. Fields marked with the property
    // "notInput" (a search field) do not count.
    static UnsavedInput* watchFields(QWidget* holder, Question question, Pending alsoPending = {});

    bool isPending() const;
    const Question& question() const { return m_question; }
    // For a holder that takes a new language.
    void setQuestion(Question question) { m_question = std::move(question); }

    // The first holder inside `area` (`area` itself included) that holds
    // unsaved input; null when none does.
    static UnsavedInput* pendingIn(QWidget* area);
    // True when `area` may close: it holds no unsaved input, or the user
    // chose to discard it when asked.
    static QCoro::Task<bool> mayClose(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnsavedInput(QWidget* holder, Pending pending, Question question);
    static QStringList fieldValues(const QWidget* holder);
    void takeSnapshot();

    QPointer<QWidget> m_holder;
    Pending m_pending;
    Question m_question;
    bool m_watchFields = false;
    std::optional<QStringList> m_snapshot;
};

}  // namespace ledgio
