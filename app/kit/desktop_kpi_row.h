#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace ledgio {

// One key figure of a dashboard. A figure with a key is a link.
struct DesktopKpi
{
    QString label;
    QString value;  // already formatted
    QIcon icon;
    QColor color;
    QString key;    // "" when the figure is not a link
};

// Key figures side by side, in cards of equal width.
class DesktopKpiRow : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopKpiRow(const QList<DesktopKpi>& kpis, std::function<void(const QString& key)> onTap = {},
                           QWidget* parent = nullptr);

private:
    QWidget* card(const DesktopKpi& kpi);

    std::function<void(const QString&)> m_onTap;
};

}  // namespace ledgio
