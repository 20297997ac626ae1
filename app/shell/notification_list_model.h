#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QAbstractListModel>
#include <QString>

namespace ledgio {

// The stored notifications of one panel, newest first, as loaded; with the
// panel's own texts and the age of each notification.
class NotificationListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, BodyRole, AgeRole, UnreadRole };

    explicit NotificationListModel(QString language, QObject* parent = nullptr);

    void setRows(RecordList rows);
    void clear();
    const RecordList& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "Just now", "5 min ago", "3 h ago", "2 d ago"; "" when the time cannot be read.
    static QString ageText(const std::string& createdAt, const DateTime& now, const QString& language);
    // Unread unless "is_read" is 1.
    static bool isUnread(const Record& row);

private:
    QString m_language;
    RecordList m_rows;
};

}  // namespace ledgio
