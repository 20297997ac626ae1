#pragma once

#include <QDate>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace ledgio {

// The top line of a module dashboard: logo or icon with the title and
// subtitle, the date in the middle, the notification bell and the settings
// button at the end. The bell follows the unread-notification count.
class DesktopTopbar : public QWidget
{
    Q_OBJECT

public:
    DesktopTopbar(const QIcon& icon, const QString& title, const QString& subtitle, const QDate& date,
                  std::function<void()> onNotifications, std::function<void()> onSettings,
                  const QString& logoPath = QString(), QWidget* parent = nullptr);

    // "2025-03-07".
    static QString dateStr(const QDate& date);
    // The bell's badge: "" for none, the count, or "99+".
    static QString badgeText(int count);

    bool showsLogo() const { return m_showsLogo; }

private:
    void refreshBadge();
    QWidget* dateChip(const QDate& date);
    QToolButton* iconBtn(const QString& glyph, const QString& name, const QString& tip, std::function<void()> action);

    bool m_showsLogo = false;
    QToolButton* m_bell = nullptr;
    QLabel* m_badge = nullptr;
};

}  // namespace ledgio
