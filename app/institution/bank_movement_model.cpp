#include "institution/bank_movement_model.h"

#include "core/date_time.h"
#include "core/number_text.h"
#include "institution/bank_accounts.h"
#include "institution/inst_fields.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QFont>

#include <cmath>

namespace ledgio {

BankMovementModel::BankMovementModel(QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_language(std::move(language)), m_currency(std::move(currency))
{
}

void BankMovementModel::setAccount(const Record& account)
{
    beginResetModel();
    m_movements = inst::list(account, "transactions");
    endResetModel();
}

int BankMovementModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_movements.size());
}

int BankMovementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BankMovementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Json& movement = m_movements[static_cast<std::size_t>(index.row())];
    const QString type = inst::text(movement, "type");
    const bool incoming = BankAccounts::isIncoming(type);
    const QColor color(incoming ? LedgioTheme::kGreenText : LedgioTheme::kRedText);
    if (role == Qt::ForegroundRole)
        return color;
    switch (index.column()) {
    case GlyphColumn:
        if (role == RowRoles::Badge)
            return incoming ? QStringLiteral("↓") : QStringLiteral("↑");
        if (role == RowRoles::BadgeColor)
            return color;
        return {};
    case TypeColumn:
        if (role == Qt::DisplayRole)
            return LedgioLocalizations::t(m_language, BankAccounts::movementLabelKey(type));
        return {};
    case NoteColumn:
        if (role == Qt::DisplayRole) {
            if (!movement.is_object() || !movement.contains("note"))
                return QStringLiteral("—");
            return withoutBidiControls(inst::text(movement, "note"));
        }
        return {};
    case DateColumn:
        if (role == Qt::DisplayRole) {
            const std::optional<DateTime> date = inst::date(movement, "date");
            return inst::fmtDate(date ? *date : Clock::now());
        }
        return {};
    case AmountColumn:
        if (role == Qt::DisplayRole)
            return (incoming ? QStringLiteral("+") : QStringLiteral("-"))
                   + formatMoney(std::fabs(inst::number(movement, "amount")), 0, m_currency);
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

QVariant BankMovementModel::headerData(int section, Qt::Orientation orientation, int role) const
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
