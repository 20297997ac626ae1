#pragma once

#include <QCoroTask>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QListView;
class QPushButton;
class QStackedWidget;

namespace ledgio {

class AppState;
class NotificationListModel;

// The side panel listing the stored notifications of one module
// ("merchant", "institution" or "personal") with the general ones, newest
// first. Opening it marks them read; "Clear all" deletes them after asking.
class NotificationsScreen : public QWidget
{
    Q_OBJECT

public:
    NotificationsScreen(AppState& state, QString category, QWidget* parent = nullptr);

    const QString& category() const { return m_category; }
    bool isLoading() const { return m_loading; }
    NotificationListModel* model() const { return m_model; }

    // The small font of a row's age, and where the age goes in `row`: at
    // the end edge, as wide as its text.
    static QFont ageFont(const QFont& rowFont);
    static QRect ageRect(const QRect& row, const QString& age, const QFont& rowFont, Qt::LayoutDirection direction);

    // Asks, then deletes the panel's notifications; true when they were deleted.
    QCoro::Task<bool> clearAll();

private:
    static QCoro::Task<> load(QPointer<NotificationsScreen> screen, QString category);
    void showRows();

    QString m_category;
    QString m_language;
    bool m_loading = true;
    NotificationListModel* m_model = nullptr;
    QStackedWidget* m_body = nullptr;
    QListView* m_list = nullptr;
    QPushButton* m_clearAll = nullptr;
};

}  // namespace ledgio
