/*
 * Presents notification records to a view as a flat, read-only list. The rows are replaced as a
 * whole, and title, body, age and unread state are worked out from the record whenever the view
 * asks, so nothing derived is stored.
 */
#include "shell/notification_list_model.h"
#include "core/record_fields.h"

#include "l10n/app_localizations.h"

namespace ledgio {

NotificationListModel::NotificationListModel(QString language, QObject* parent)
    : QAbstractListModel(parent), m_language(std::move(language))
{
}

// Whole units, rounded down: 59 seconds gives "just now", 90 minutes gives 1 hour and 47 hours
// gives 1 day. A time ahead of `now` also counts as just now, and one that cannot be parsed gives
// an empty text.
QString NotificationListModel::ageText(const std::string& createdAt, const DateTime& now, const QString& language)
{
    const auto created = DateTime::parse(createdAt);
    if (!created)
        return {};
    const std::int64_t elapsed = now.microsSinceEpoch() - created->microsSinceEpoch();
    const std::int64_t minutes = elapsed / 60'000'000LL;
    const std::int64_t hours = elapsed / 3'600'000'000LL;
    const std::int64_t days = elapsed / 86'400'000'000LL;
    if (minutes < 1)
        return LedgioLocalizations::t(language, QStringLiteral("notifications.justNow"));
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char(' ')
               + LedgioLocalizations::t(language, QStringLiteral("notifications.minutesAgo"));
    if (days >= 1)
        return QString::number(days) + QLatin1Char(' ')
               + LedgioLocalizations::t(language, QStringLiteral("notifications.daysAgo"));
    return QString::number(hours) + QLatin1Char(' ')
           + LedgioLocalizations::t(language, QStringLiteral("notifications.hoursAgo"));
}

// Only the number 1 means read; any other number leaves the row unread.
bool NotificationListModel::isUnread(const Record& row)
{
    return numberOf(row, "is_read") != 1.0;
}

void NotificationListModel::setRows(RecordList rows)
{
    // The reset makes views drop their selection and old indexes, which could otherwise point past
    // a shorter list.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void NotificationListModel::clear()
{
    setRows({});
}

int NotificationListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Record& row = m_rows.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return toQString(textOf(row, "title"));
    case BodyRole:
        return toQString(textOf(row, "body"));
    case AgeRole:
        // Measured at the moment of asking; a shown age changes only when the view asks again.
        return ageText(textOf(row, "created_at"), Clock::now(), m_language);
    case UnreadRole:
        return isUnread(row);
    case Qt::AccessibleTextRole:
        return toQString(textOf(row, "title")) + QStringLiteral(": ") + toQString(textOf(row, "body"));
    default:
        return {};
    }
}

}  // namespace ledgio
