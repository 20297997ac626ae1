/*
 * Keeps one row of cards in a layout and compares joined texts to decide when to rebuild it.
 */
#include "kit/desktop_kpi_cards.h"

#include <QVBoxLayout>

namespace ledgio {

DesktopKpiCards::DesktopKpiCards(QVBoxLayout* holder, QWidget* owner)
    : m_holder(holder), m_owner(owner)
{
}

void DesktopKpiCards::show(const QList<DesktopKpi>& kpis)
{
    QStringList texts;
    for (const DesktopKpi& kpi : kpis)
        texts << kpi.label + QLatin1Char('|') + kpi.value;
    // m_cards is a QPointer: a row deleted elsewhere reads as null and is rebuilt.
    if (m_cards && texts == m_texts)
        return;
    m_texts = texts;
    if (m_cards) {
        m_holder->removeWidget(m_cards);
        m_cards->deleteLater();
    }
    m_cards = new DesktopKpiRow(kpis, {}, m_owner);
    m_holder->addWidget(m_cards);
}

}  // namespace ledgio
