#include "merchant/screens/amount_note_sheet.h"
#include "l10n/app_localizations.h"

#include "merchant/party_transaction.h"
#include "core/number_text.h"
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
    form()->addRow(QStringLiteral("%1 (%2)").arg(LedgioLocalizations::t(language, QStringLiteral("amount")), currency),
                   m_amount);
    form()->addRow(LedgioLocalizations::t(language, QStringLiteral("note")), m_note);

    saveOnReturn(m_amount);
    saveOnReturn(m_note);
    setFieldOrder({m_amount, m_note});
    m_amount->setFocus();
}

bool AmountNoteSheet::save()
{
    const auto amount = PartyTransaction::readEntryAmount(m_amount->text());
    if (!amount) {
        // Typed input that is no usable number says why.
        const TypedNumber typed = readTypedNumber(m_amount->text());
        const NumberProblem problem = typed.value && *typed.value < 0 ? NumberProblem::Negative : typed.problem;
        if (problem != NumberProblem::None)
            showAppSnack(this, SnackBar::coloured(numberProblemText(problem, language()), SnackBar::kFailure));
        return false;
    }
    if (m_onSave)
        m_onSave(*amount, m_note->text());
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
