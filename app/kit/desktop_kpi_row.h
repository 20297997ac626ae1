#pragma once

#include "kit/theme.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace ledgio {

// One key figure of a dashboard. A figure with a key is a link.
struct DesktopKpi
{
    QString label;
    QString value;  // already formatted
    QIcon icon;
    ColourRole color;  // of the figure, its chevron and the icon's ground
    QString key;    // "" when the figure is not a link
};

// Key figures side by side, in cards of equal width. Where the row is too
// narrow for every card to show its label and its figure at full size on one
// line, the cards wrap into rows of fewer (four into two rows of two), and a
// figure still too wide for its card shrinks: a figure is always shown whole.
class DesktopKpiRow : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopKpiRow(const QList<DesktopKpi>& kpis, std::function<void(const QString& key)> onTap = {},
                           QWidget* parent = nullptr);

    // Shows new figures in the cards as they stand, when `kpis` are the
    // same cards (labels, colours and links) with other values; false,
    // and nothing changed, otherwise.
    bool showValues(const QList<DesktopKpi>& kpis);

    // How many cards stand side by side in a row of that width.
    int columnsFor(int width) const;
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* card(const DesktopKpi& kpi);
    // The width a card needs for its label and its figure at full size.
    int widthNeeded(const QWidget* card) const;
    void arrange(int width);

    std::function<void(const QString&)> m_onTap;
    QList<DesktopKpi> m_kpis;
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_cards;
    int m_columns = 0;
};

}  // namespace ledgio
