#include "shell/notification_list_model.h"

#include <QHash>

namespace ledgio {

namespace {

using Dictionary = QHash<QString, QHash<QString, QString>>;

const Dictionary& dictionary()
{
    static const Dictionary texts{
        {QStringLiteral("en"),
         {{QStringLiteral("title"), QStringLiteral("Notifications")},
          {QStringLiteral("clearAll"), QStringLiteral("Clear all")},
          {QStringLiteral("empty"), QStringLiteral("No notifications")},
          {QStringLiteral("emptyDesc"), QStringLiteral("Inventory, payment, and other alerts will appear here")},
          {QStringLiteral("confirmClear"), QStringLiteral("Clear all notifications?")},
          {QStringLiteral("yes"), QStringLiteral("Clear")},
          {QStringLiteral("cancel"), QStringLiteral("Cancel")},
          {QStringLiteral("justNow"), QStringLiteral("Just now")},
          {QStringLiteral("minutesAgo"), QStringLiteral("min ago")},
          {QStringLiteral("hoursAgo"), QStringLiteral("h ago")},
          {QStringLiteral("daysAgo"), QStringLiteral("d ago")}}},
        {QStringLiteral("ar"),
         {{QStringLiteral("title"), QStringLiteral("الإشعارات")},
          {QStringLiteral("clearAll"), QStringLiteral("مسح الكل")},
          {QStringLiteral("empty"), QStringLiteral("لا توجد إشعارات")},
          {QStringLiteral("emptyDesc"), QStringLiteral("ستظهر هنا إشعارات المخزون والمدفوعات وغيرها")},
          {QStringLiteral("confirmClear"), QStringLiteral("مسح جميع الإشعارات؟")},
          {QStringLiteral("yes"), QStringLiteral("مسح")},
          {QStringLiteral("cancel"), QStringLiteral("إلغاء")},
          {QStringLiteral("justNow"), QStringLiteral("الآن")},
          {QStringLiteral("minutesAgo"), QStringLiteral("دقيقة")},
          {QStringLiteral("hoursAgo"), QStringLiteral("ساعة")},
          {QStringLiteral("daysAgo"), QStringLiteral("يوم")}}},
        {QStringLiteral("fr"),
         {{QStringLiteral("title"), QStringLiteral("Notifications")},
          {QStringLiteral("clearAll"), QStringLiteral("Tout effacer")},
          {QStringLiteral("empty"), QStringLiteral("Aucune notification")},
          {QStringLiteral("emptyDesc"), QStringLiteral("Les alertes de stock, paiements, etc. apparaîtront ici")},
          {QStringLiteral("confirmClear"), QStringLiteral("Effacer toutes les notifications?")},
          {QStringLiteral("yes"), QStringLiteral("Effacer")},
          {QStringLiteral("cancel"), QStringLiteral("Annuler")},
          {QStringLiteral("justNow"), QStringLiteral("À l'instant")},
          {QStringLiteral("minutesAgo"), QStringLiteral("min")},
          {QStringLiteral("hoursAgo"), QStringLiteral("h")},
          {QStringLiteral("daysAgo"), QStringLiteral("j")}}},
    };
    return texts;
}

}  // namespace

NotificationListModel::NotificationListModel(QString language, QObject* parent)
    : QAbstractListModel(parent), m_language(std::move(language))
{
}

QString NotificationListModel::label(const QString& language, const QString& key)
{
    const auto& texts = dictionary();
    const auto own = texts.constFind(language);
    if (own != texts.constEnd() && own->contains(key))
        return own->value(key);
    return texts.value(QStringLiteral("ar")).value(key, key);
}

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
        return label(language, QStringLiteral("justNow"));
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char(' ') + label(language, QStringLiteral("minutesAgo"));
    if (days >= 1)
        return QString::number(days) + QLatin1Char(' ') + label(language, QStringLiteral("daysAgo"));
    return QString::number(hours) + QLatin1Char(' ') + label(language, QStringLiteral("hoursAgo"));
}

bool NotificationListModel::isUnread(const Record& row)
{
    const auto it = row.find("is_read");
    return it == row.end() || !it->is_number() || it->get<double>() != 1.0;
}

void NotificationListModel::setRows(RecordList rows)
{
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
