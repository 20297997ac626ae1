#pragma once

#include "kit/desktop_kpi_row.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QVBoxLayout;

namespace ledgio {

// The summary cards of a list page in their place: a new row of cards
// replaces the shown one only when a label or a value changed.
class DesktopKpiCards
{
public:
    // The cards go into `holder`, as children of `owner`.
    DesktopKpiCards(QVBoxLayout* holder, QWidget* owner);

    void show(const QList<DesktopKpi>& kpis);
    // The texts of the shown cards, "label|value".
    const QStringList& texts() const { return m_texts; }

private:
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_owner = nullptr;
    QPointer<QWidget> m_cards;
    QStringList m_texts;
};

}  // namespace ledgio
