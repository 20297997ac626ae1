#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ledgio {

// The fixed navigation column of the home window: the application's name,
// the account-type switcher, the module navigation of the selected type,
// the sync action with its status dot and, when offline, a warning banner.
// Without `showsSync` the column has no sync action and no banner; with a
// single account type, no switcher.
class DesktopSidebar : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QString language;
        QStringList tabs;   // visible account types, in their fixed order
        QStringList tabLabels;
        int selected = 0;   // already clamped
        bool isOwner = true;
        bool instHasInventory = false;
        bool instHasProjects = true;
        QColor syncColor;
        QString syncTooltip;
        QString syncLabel;
        bool online = true;
        bool showsSync = true;  // the sync action and the offline banner
    };

    DesktopSidebar(const Model& model, std::function<void(int tab)> onSelectTab, std::function<void()> onSync,
                   QWidget* parent = nullptr);

    static constexpr int kWidth = 220;

    // Changes the sync action's dot, tooltip and label in place: a sync's
    // progress moves only them, never the rest of the column.
    void setSync(const QColor& color, const QString& tooltip, const QString& label);

private:
    QWidget* accountSwitcher(const Model& model);
    QWidget* moduleNav(const Model& model);
    QWidget* syncAction(const Model& model);
    QWidget* offlineBanner(const Model& model);

    std::function<void(int)> m_onSelectTab;
    std::function<void()> m_onSync;
};

}  // namespace ledgio
