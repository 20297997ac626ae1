/*
 * Gives each movement type its colour, arrow, label key and sign for the shared history list.
 */
#include "institution/bank_movement_model.h"

#include "institution/bank_accounts.h"
#include "kit/theme.h"

namespace ledgio {

BankMovementModel::BankMovementModel(QString language, QString currency, QObject* parent)
    : EntryHistoryModel(std::move(language), std::move(currency), false, parent)
{
}

EntryHistoryModel::Look BankMovementModel::lookOf(const QString& type) const
{
    // One test decides colour, arrow and sign together, so they cannot disagree; any type not
    // counted as incoming shows as money out.
    const bool incoming = BankAccounts::isIncoming(type);
    return {QColor(incoming ? LedgioTheme::rgb(ColourRole::SuccessText) : LedgioTheme::rgb(ColourRole::DangerText)),
            incoming ? QStringLiteral("↓") : QStringLiteral("↑"), BankAccounts::movementLabelKey(type),
            incoming ? QStringLiteral("+") : QStringLiteral("-")};
}

}  // namespace ledgio
