/*
 * Supplies the cells and headings of the cash movements table. The base class receives the list,
 * the column count and the texts' language and currency; cell answers for one record by column and
 * then by role, and heading names the columns. What a movement means, such as its direction, date
 * text and signed amount, is left to CashTransaction, so the table agrees with the balance.
 */
#include "merchant/cash_transaction_list_model.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include "merchant/cash_transaction.h"
#include "kit/row_roles.h"
#include "core/number_text.h"

#include <QColor>
#include <QFont>

namespace ledgio {

CashTransactionListModel::CashTransactionListModel(const RecordList& cash, QString language, QString currency,
                                                   QObject* parent)
    : RecordRowsModel(cash, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    reload();
}

QColor CashTransactionListModel::inColor()
{
    // Asked of the theme at each call and not kept, so no colour is stored here that a theme
    // change would leave outdated.
    return LedgioTheme::colour(ColourRole::Success);
}

QColor CashTransactionListModel::outColor()
{
    return LedgioTheme::colour(ColourRole::Danger);
}

QVariant CashTransactionListModel::cell(const Record& entry, int column, int role) const
{
    // Decided once for the arrow, the spoken text and the colours, so they cannot disagree; an
    // entry with an unknown type shows as money out.
    const bool in = CashTransaction::isIn(entry);
    switch (column) {
    case BadgeColumn:
        if (role == RowRoles::Badge)
            return in ? QStringLiteral("↓") : QStringLiteral("↑");
        if (role == RowRoles::BadgeColor)
            return in ? inColor() : outColor();
        // The arrow alone tells a screen reader little, so the direction is also given in words.
        if (role == Qt::AccessibleTextRole)
            return LedgioLocalizations::t(m_language, in ? "cash_in" : "cash_out");
        // An empty QVariant leaves a role that is not handled to the view's default.
        return {};
    case ReasonColumn:
        if (role == Qt::DisplayRole)
            return isolatedText(CashTransaction::reasonOf(entry));
        if (role == RowRoles::SubText)
            return isolatedText(CashTransaction::notesOf(entry));
        if (role == Qt::FontRole) {
            // A default QFont takes the application's font, so only the weight is set here.
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    case DateColumn:
        // An unreadable date gives an empty cell; the movement still has its row.
        if (role == Qt::DisplayRole)
            return CashTransaction::listDate(entry);
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::MutedText);
        return {};
    case AmountColumn:
        // Taking out 20 shows "-20.00 USD" in the same colour as the badge's up arrow.
        if (role == Qt::DisplayRole)
            return CashTransaction::signedAmountText(entry, m_currency);
        if (role == Qt::ForegroundRole)
            return in ? inColor() : outColor();
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    // The actions column ends here: it has a heading but no cell data from this method.
    default:
        return {};
    }
}

QVariant CashTransactionListModel::heading(int section) const
{
    switch (section) {
    case ReasonColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("reason"));
    case DateColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("date"));
    case AmountColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("amount"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    default:
        // The badge column has no heading; an empty string, unlike an empty QVariant, is still a
        // valid value.
        return QString();
    }
}

}  // namespace ledgio
