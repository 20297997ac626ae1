/*
 * Answers the contract table's cells and headings from the held records. recount() fixes one
 * moment and totals the contracts at it, and cell() judges each row's status at that same moment,
 * so rows and summary share one clock reading. Labels come from the translations in the model's
 * language; names and amounts are wrapped to keep their own text direction.
 */
#include "institution/contract_list_model.h"

#include "core/number_text.h"
#include "institution/derived_values.h"
#include "institution/inst_fields.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

namespace ledgio {

ContractListModel::ContractListModel(const RecordList& contracts, QString language, QString currency, QObject* parent)
    : RecordRowsModel(contracts, ColumnCount, ActionsColumn, std::move(language), std::move(currency), parent)
{
    // Done in this constructor because a virtual call made from the base constructor would not
    // reach this class's overrides.
    reload();
}

QColor ContractListModel::statusColor(const QString& status)
{
    if (status == QLatin1String("expired"))
        return LedgioTheme::colour(ColourRole::Danger);
    if (status == QLatin1String("expiring"))
        return LedgioTheme::colour(ColourRole::WarningText);
    // "active" ends up here, and so does any status other than the two above.
    return LedgioTheme::colour(ColourRole::SuccessText);
}

void ContractListModel::recount()
{
    // Read once and kept, so a contract does not change status between two repaints, for example
    // when midnight passes.
    m_now = Clock::now();
    m_summary = ContractFinance::summarize(records(), m_now);
}

QVariant ContractListModel::cell(const Record& contract, int column, int role) const
{
    // Worked out before the switch because ExpiredRole and StatusRole are answered the same way in
    // every column.
    const QString status = contractStatus(contract, m_now);
    if (role == ExpiredRole)
        return status == QLatin1String("expired");
    if (role == StatusRole)
        return status;
    switch (column) {
    case TitleColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return isolatedText(inst::text(contract, "title"));
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    case ClientColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return isolatedText(inst::text(contract, "client"));
        break;
    case StatusColumn:
        // The translation key is built from the status: "expiring" looks up
        // "contract_status_expiring". A new status therefore needs a translation under the
        // matching key.
        if (role == RowRoles::Tag || role == Qt::AccessibleTextRole)
            return LedgioLocalizations::t(m_language, QStringLiteral("contract_status_") + status);
        if (role == RowRoles::TagColor)
            return statusColor(status);
        // The badge text goes out under RowRoles::Tag, so the ordinary display text stays empty.
        if (role == Qt::DisplayRole)
            return QString();
        break;
    case PeriodColumn:
        if (role == Qt::DisplayRole)
            return ContractFinance::periodText(contract);
        break;
    case ValueColumn:
        if (role == Qt::DisplayRole)
            return isolatedLtr(shownMoney(numberOf(contract, "value"), m_currency));
        if (role == Qt::ForegroundRole)
            return LedgioTheme::colour(ColourRole::Accent);
        break;
    default:
        break;
    }
    return {};
}

QVariant ContractListModel::heading(int section) const
{
    switch (section) {
    case TitleColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("contract_title"));
    case ClientColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("contract_client"));
    case StatusColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("status"));
    case PeriodColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("date"));
    case ValueColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("contract_value"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    default:
        return QString();
    }
}

}  // namespace ledgio
