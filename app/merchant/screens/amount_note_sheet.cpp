/*
 * Builds a form with an amount and a note and turns what was typed into one call of the save
 * callback. The constructor lays out both fields and lets Return save from either; save() reads
 * the amount, then either shows the problem under the field and stays open, or hands the values on
 * and closes.
 */
#include "merchant/screens/amount_note_sheet.h"
#include "l10n/app_localizations.h"

#include "merchant/party_transaction.h"
#include "core/number_text.h"
#include "kit/field_problem.h"
#include "kit/snack.h"
#include "kit/navigator.h"

#include <QFormLayout>
#include <QLineEdit>

namespace ledgio {

AmountNoteSheet::AmountNoteSheet(const QString& language, const QString& title, const QColor& color,
                                 const QString& currency, std::function<void(double, const QString&)> onSave,
                                 QWidget* parent)
    : FormSheet(language, title, parent), m_onSave(std::move(onSave))
{
    setAccent(color);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_amount->setAccessibleName(LedgioLocalizations::t(language, QStringLiteral("amount")));
    form()->addRow(QStringLiteral("%1 (%2)").arg(LedgioLocalizations::t(language, QStringLiteral("amount")), currency), FieldProblem::wrap(m_amount));
    watchNumber(m_amount, NumberField::NonNegative);
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("note")), m_note);

    saveOnReturn(m_amount);
    saveOnReturn(m_note);
    setFieldOrder({m_amount, m_note});
    m_amount->setFocus();
}

bool AmountNoteSheet::save()
{
    // This reading alone decides whether the entry is accepted; the second reading below only
    // finds the words for a refusal.
    const auto amount = PartyTransaction::readEntryAmount(m_amount->text());
    if (!amount) {
        // What is missing or wrong shows under the amount: nothing or zero
        // is no entry, a negative or unusable number says why.
        const TypedNumber typed = readTypedNumber(m_amount->text());
        QString message;
        // Typing -5 gives the negative message. Typing 0 reads as a number yet is no entry, so it
        // gets the same "amount_required" text as a blank field; other unusable text falls through
        // to the message of its own problem.
        if (typed.value && *typed.value < 0)
            message = numberProblemText(NumberProblem::Negative, language());
        else if (typed.value || typed.problem == NumberProblem::Blank)
            message = LedgioLocalizations::t(language(), QStringLiteral("amount_required"));
        else
            message = numberProblemText(typed.problem, language());
        FieldProblem::show(m_amount, message);
        return false;
    }
    if (m_onSave)
        m_onSave(*amount, m_note->text());
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
