/*
 * Presents the audit entries as a flat, filterable list. rebuild derives all entries and counts
 * them by kind, and applyFilter then picks the positions to show; rowCount, entryAt and data work
 * through those positions. Both rebuild and setFilter wrap their change in a model reset, so
 * attached views drop their old indexes.
 */
#include "merchant/audit_log_model.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/number_text.h"
#include "kit/row_roles.h"

namespace ledgio {

AuditLogModel::AuditLogModel(QString language, QObject* parent)
    : QAbstractListModel(parent), m_language(std::move(language))
{
}

void AuditLogModel::rebuild(const RecordList& sales, const RecordList& products,
                            const std::vector<ReceivedChange>& received)
{
    beginResetModel();
    m_all = AuditLog::build(sales, products, received);
    // Cleared first because the loop only adds. The kind's number is the array index, so a new
    // kind needs a higher kKindCount. The filter in force survives the rebuild.
    m_counts = {};
    for (const auto& entry : m_all)
        ++m_counts[static_cast<int>(entry.kind)];
    applyFilter();
    endResetModel();
}

void AuditLogModel::setFilter(std::optional<AuditLog::Kind> kind)
{
    beginResetModel();
    m_filter = kind;
    applyFilter();
    endResetModel();
}

// m_shown holds positions in m_all, so it must be worked out again whenever m_all changes. With
// kinds Modified, DeletedItem, DeletedItem and a filter on DeletedItem it becomes 1, 2. It sends
// no signals; the callers' reset does that.
void AuditLogModel::applyFilter()
{
    m_shown.clear();
    for (std::size_t i = 0; i < m_all.size(); ++i) {
        if (!m_filter || m_all[i].kind == *m_filter)
            m_shown.push_back(i);
    }
}

QString AuditLogModel::detailLine(const AuditLog::Entry& entry) const
{
    const auto meta = AuditLog::meta(entry.kind);
    // A received entry without an actor is an added record and gets a text of its own with no
    // label. The "—" that stands for an unknown actor is joined on as it is, other actors through
    // isolatedText.
    QString line = entry.kind == AuditLog::Kind::Received && entry.actor.isEmpty()
                       ? LedgioLocalizations::t(m_language, QStringLiteral("audit_received_added"))
                       : LedgioLocalizations::t(m_language, QString::fromLatin1(meta.actorKey)) + QStringLiteral(": ")
                             + (entry.actor == QStringLiteral("—") ? entry.actor : isolatedText(entry.actor));
    if (entry.time)
        line += QStringLiteral(" | ") + AuditLog::formatTime(entry.timeText);
    return line;
}

int AuditLogModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AuditLog::Entry& entry = entryAt(index.row());
    const auto meta = AuditLog::meta(entry.kind);
    switch (role) {
    case Qt::DisplayRole:
        return isolatedText(entry.title);
    case Qt::AccessibleTextRole:
        // Title, badge and detail in one line, since a screen reader gets neither the icon nor the
        // colour.
        return entry.title + QStringLiteral(" — ")
               + LedgioLocalizations::t(m_language, QString::fromLatin1(meta.badgeKey)) + QStringLiteral(" — ")
               + detailLine(entry);
    case CardRoles::GlyphRole:
        return QString::fromUtf8(meta.glyph);
    case CardRoles::AccentRole:
    case CardRoles::TrailingColorRole:
        // Accent and badge share one colour; both kinds of deletion fall through to the danger
        // colour.
        return QColor(entry.kind == AuditLog::Kind::Modified   ? LedgioTheme::rgb(ColourRole::WarningText)
                      : entry.kind == AuditLog::Kind::Received ? LedgioTheme::rgb(ColourRole::InfoText)
                                                               : LedgioTheme::rgb(ColourRole::Danger));
    case CardRoles::TrailingRole:
        return LedgioLocalizations::t(m_language, QString::fromLatin1(meta.badgeKey));
    case CardRoles::TrailingPillRole:
        return true;
    case CardRoles::DetailRole:
        return detailLine(entry);
    default:
        return {};
    }
}

}  // namespace ledgio
