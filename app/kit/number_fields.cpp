/*
 * Judges typed-number fields as their text changes, showing the reason for a refusal at the field
 * and holding guarded buttons off meanwhile. Each text change runs refresh, which asks problemOf
 * about the edited field and the made figures, then asks refused about everything watched. The
 * last overall answer is kept in m_refused, so buttons and refusalChanged move only when that
 * answer flips.
 */
#include "kit/number_fields.h"

#include "kit/field_problem.h"
#include "kit/number_side.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <utility>

namespace ledgio {

NumberFields::NumberFields(const QString& language, QObject* parent)
    : QObject(parent),
      m_language(language)
{
}

void NumberFields::watch(QLineEdit* field, NumberField kind, Blank blank)
{
    add(field, kind, blank, false);
}

void NumberFields::watchCount(QLineEdit* field, NumberField kind, Blank blank)
{
    add(field, kind, blank, true);
}

void NumberFields::add(QLineEdit* field, NumberField kind, Blank blank, bool whole)
{
    m_fields.append({field, kind, blank, whole});
    keepNumberAtStart(field);
    connect(field, &QLineEdit::textChanged, this, [this, field] { refresh(field); });
    // A blank required field says what it wants from the start.
    if (blank == Blank::Refused && field->text().trimmed().isEmpty())
        FieldProblem::show(field, numberProblemText(NumberProblem::Blank, m_language), false);
    // No text has changed yet, but a blank required field or a refused starting value must already
    // count towards m_refused.
    refresh(nullptr);
}

void NumberFields::watchMade(QLineEdit* field, std::function<NumberProblem()> problem)
{
    m_made.append({field, std::move(problem)});
    refresh(nullptr);
}

void NumberFields::guard(QAbstractButton* button)
{
    // refresh touches buttons only when the answer flips, so one added during a refusal is
    // switched off here; otherwise its state is left alone.
    m_buttons.append(button);
    if (m_refused)
        button->setEnabled(false);
}

NumberProblem NumberFields::ownProblem(const QLineEdit* field) const
{
    for (const Watched& watched : m_fields) {
        if (watched.field != field)
            continue;
        const QString text = field->text();
        // Text of spaces alone counts as blank and never reaches the number reader.
        if (text.trimmed().isEmpty())
            return watched.blank == Blank::Refused ? NumberProblem::Blank : NumberProblem::None;
        return watched.whole ? readTypedWholeNumber(text, watched.kind).problem
                             : readTypedNumber(text, watched.kind).problem;
    }
    // A field known only through watchMade has no problem of its own, so problemOf goes on to its
    // made figure.
    return NumberProblem::None;
}

NumberProblem NumberFields::problemOf(const QLineEdit* field) const
{
    if (const NumberProblem own = ownProblem(field); own != NumberProblem::None)
        return own;
    for (const Made& made : m_made) {
        if (made.field == field) {
            if (const NumberProblem problem = made.problem(); problem != NumberProblem::None)
                return problem;
        }
    }
    return NumberProblem::None;
}

bool NumberFields::refused() const
{
    // The pointers turn null when a field is deleted, and such entries no longer count as
    // refusals.
    for (const Watched& watched : m_fields) {
        if (watched.field && problemOf(watched.field) != NumberProblem::None)
            return true;
    }
    for (const Made& made : m_made) {
        if (made.field && problemOf(made.field) != NumberProblem::None)
            return true;
    }
    return false;
}

void NumberFields::recheck()
{
    for (const Watched& watched : m_fields) {
        if (watched.field)
            FieldProblem::show(watched.field, numberProblemText(problemOf(watched.field), m_language), false);
    }
    // The loop above only updates messages; this brings made figures and the buttons into line.
    refresh(nullptr);
}

void NumberFields::refresh(QLineEdit* edited)
{
    // The edited field says its reason, and the fields whose made figure
    // moved with it say theirs or lose it.
    auto tell = [this, edited](QLineEdit* field) {
        if (!field)
            return;
        const NumberProblem problem = problemOf(field);
        if (problem != NumberProblem::None || !FieldProblem::shown(field).isEmpty())
            FieldProblem::show(field, numberProblemText(problem, m_language), field == edited);
    };
    tell(edited);
    for (const Made& made : m_made) {
        if (made.field != edited)
            tell(made.field);
    }
    const bool refusedNow = refused();
    // With two fields refused, mending one leaves the answer true, so the buttons stay untouched
    // until the second is mended.
    if (refusedNow == m_refused)
        return;
    // Stored before the signal goes out, so a slot that leads back into refresh compares against
    // the new answer.
    m_refused = refusedNow;
    for (const auto& button : m_buttons) {
        if (button)
            button->setEnabled(!refusedNow);
    }
    Q_EMIT refusalChanged(refusedNow);
}

}  // namespace ledgio
