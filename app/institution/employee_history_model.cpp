#include "institution/employee_history_model.h"

#include "core/date_time.h"
#include "core/number_text.h"
#include "institution/employee_payroll.h"
#include "institution/employee_transaction.h"
#include "institution/inst_fields.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QFont>

namespace ledgio {

EmployeeHistoryModel::EmployeeHistoryModel(QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_language(std::move(language)), m_currency(std::move(currency))
{
}

void EmployeeHistoryModel::setEmployee(const Record& employee)
{
    beginResetModel();
    m_entries = inst::list(employee, "transactions");
    endResetModel();
}

int EmployeeHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int EmployeeHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor EmployeeHistoryModel::colorOf(const QString& type)
{
    if (type == QLatin1String(EmployeeTransaction::kPay))
        return QColor(LedgioTheme::kTealDeep);
    if (type == QLatin1String(EmployeeTransaction::kBonus))
        return QColor(LedgioTheme::kGreenText);
    return QColor(LedgioTheme::kRedText);
}

QVariant EmployeeHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Json& entry = m_entries[m_entries.size() - 1 - static_cast<std::size_t>(index.row())];
    const QString type = inst::text(entry, "type");
    const QColor color = colorOf(type);
    if (role == Qt::ForegroundRole)
        return color;
    switch (index.column()) {
    case GlyphColumn:
        if (role == RowRoles::Badge) {
            if (type == QLatin1String(EmployeeTransaction::kPay))
                return QStringLiteral("$");
            if (type == QLatin1String(EmployeeTransaction::kAdvance))
                return QStringLiteral("↗");
            if (type == QLatin1String(EmployeeTransaction::kBonus))
                return QStringLiteral("+");
            return QStringLiteral("−");
        }
        if (role == RowRoles::BadgeColor)
            return color;
        return {};
    case TypeColumn:
        if (role == Qt::DisplayRole)
            return LedgioLocalizations::t(m_language, EmployeePayroll::entryLabelKey(type));
        return {};
    case NoteColumn:
        if (role == Qt::DisplayRole) {
            if (!entry.is_object() || !entry.contains("note"))
                return QStringLiteral("—");
            return withoutBidiControls(inst::text(entry, "note"));
        }
        return {};
    case DateColumn:
        if (role == Qt::DisplayRole) {
            const QString date = inst::text(entry, "date");
            return EmployeePayroll::dateText(inst::readDate(date) ? date : toQString(Clock::now().toIso()));
        }
        return {};
    case AmountColumn:
        if (role == Qt::DisplayRole)
            return formatMoney(std::abs(inst::number(entry, "amount")), 0, m_currency);
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant EmployeeHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TypeColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("type"));
    case NoteColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("note"));
    case DateColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("date"));
    case AmountColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("amount"));
    default:
        return QString();
    }
}

}  // namespace ledgio
