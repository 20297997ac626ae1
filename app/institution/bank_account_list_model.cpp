/*
 * Answers a table's questions about account records, with the balance worked out by bankBalance()
 * and not read from a field. recount() sums the same balances into m_total, so the total matches
 * the rows as long as the model is reloaded after a change. The sign of the balance decides both
 * BelowZeroRole and the colour of the balance cell.
 */
#include "institution/bank_account_list_model.h"

#include "core/number_text.h"
#include "institution/bank_accounts.h"
#include "institution/derived_values.h"
#include "institution/inst_fields.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QFont>

namespace ledgio {

BankAccountListModel::BankAccountListModel(const RecordList& accounts, QString language, QString currency,
                                           QObject* parent)
    : RecordRowsModel(accounts, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    // Has to run in this body: during the base constructor the overrides of this class are not yet
    // in effect.
    reload();
}

void BankAccountListModel::recount()
{
    m_total = BankAccounts::totalCash(records());
}

QVariant BankAccountListModel::cell(const Record& account, int column, int role) const
{
    const double balance = bankBalance(account);
    // Answered before the column is looked at, so each cell of a row gives the same answer. A
    // balance of exactly 0 is not below zero.
    if (role == BelowZeroRole)
        return balance < 0.0;
    switch (column) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return withoutBidiControls(inst::text(account, "name"));
        // typeGlyph() falls back to the bank glyph, so an unknown type still gets a badge.
        if (role == RowRoles::Badge)
            return BankAccounts::typeGlyph(BankAccounts::typeOf(account));
        if (role == RowRoles::BadgeColor)
            return LedgioTheme::colour(ColourRole::Primary);
        return {};
    case TypeColumn:
        if (role == Qt::DisplayRole)
            return LedgioLocalizations::t(m_language, BankAccounts::typeLabelKey(account));
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::MutedText);
        return {};
    case BalanceColumn:
        if (role == Qt::DisplayRole)
            return shownMoney(balance, m_currency);
        // Uses the same test as BelowZeroRole: -0.01 takes the danger colour, 0 the normal one.
        if (role == Qt::ForegroundRole)
            return QColor(balance < 0.0 ? LedgioTheme::rgb(ColourRole::DangerText) : LedgioTheme::rgb(ColourRole::PrimaryDeep));
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    // ActionsColumn has no data of its own here; of the roles, it answers only BelowZeroRole
    // above.
    default:
        return {};
    }
}

QVariant BankAccountListModel::heading(int section) const
{
    switch (section) {
    case NameColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("name"));
    case TypeColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("account_type"));
    case BalanceColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("account_balance"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    default:
        return QString();
    }
}

}  // namespace ledgio
