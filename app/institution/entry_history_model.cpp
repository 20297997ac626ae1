/*
 * Presents one record's entries as read-only table rows for a subclass that decides how each type
 * looks. The subclass passes a record to setRecord(), which replaces the stored entry list and
 * resets the model. From then on data() picks the entry for a row, asks lookOf() for its look and
 * combines that with the stored note, date and amount. Language, currency and row direction are
 * fixed at construction or held in members that cells and headings share.
 */
#include "institution/entry_history_model.h"

#include "core/date_time.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "kit/row_roles.h"
#include "l10n/app_localizations.h"

#include <QFont>

#include <cmath>

namespace ledgio {

EntryHistoryModel::EntryHistoryModel(QString language, QString currency, bool newestLast, QObject* parent)
    : QAbstractTableModel(parent), m_language(std::move(language)), m_currency(std::move(currency)),
      m_newestLast(newestLast)
{
}

void EntryHistoryModel::setRecord(const Record& record)
{
    // The list changes between the begin and end of the reset, so attached views drop their old
    // indexes and never pair them with the new row count.
    beginResetModel();
    m_entries = inst::list(record, "transactions");
    endResetModel();
}

int EntryHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int EntryHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EntryHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    // With three entries and m_newestLast set, row 0 reads entry 2 and row 2 reads entry 0. The
    // bounds check above keeps the unsigned subtraction from wrapping on an empty list.
    const Json& entry = m_entries[m_newestLast ? m_entries.size() - 1 - row : row];
    const Look look = lookOf(inst::text(entry, "type"));
    // Answered before the column switch so that each column takes the type's colour.
    if (role == Qt::ForegroundRole)
        return look.color;
    switch (index.column()) {
    case GlyphColumn:
        if (role == RowRoles::Badge)
            return look.glyph;
        if (role == RowRoles::BadgeColor)
            return look.color;
        return {};
    case TypeColumn:
        if (role == Qt::DisplayRole)
            return LedgioLocalizations::t(m_language, look.labelKey);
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
            const std::optional<DateTime> date = dateOf(entry, "date");
            return inst::fmtDate(date ? *date : Clock::now());
        }
        return {};
    case AmountColumn:
        // The sign comes from the type alone; fabs() drops a stored minus, so -50 cannot show two
        // signs.
        if (role == Qt::DisplayRole)
            return look.sign + shownMoney(std::fabs(numberOf(entry, "amount")), m_currency);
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

QVariant EntryHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The glyph column has no heading.
    static constexpr const char* kHeadings[ColumnCount] = {"", "type", "note", "date", "amount"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section <= GlyphColumn || section >= ColumnCount)
        return QString();
    return LedgioLocalizations::t(m_language, QString::fromLatin1(kHeadings[section]));
}

}  // namespace ledgio
