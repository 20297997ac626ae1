#pragma once

#include "merchant/period_report.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;

namespace ledgio {
class ElidedLabel;
}

namespace ledgio {

class AppState;

// The period report: a row of period choices and eight figure cards. It
// reads the frame's lists and changes nothing. Every figure is worked out
// anew, against the clock and the signed-in role, whenever it is shown.
class ReportsScreen : public QWidget
{
    Q_OBJECT

public:
    ReportsScreen(AppState& state, const RecordList& sales, const RecordList& expenses, const RecordList& products,
                  QString language, QString currency, QWidget* parent = nullptr);

    const QString& period() const { return m_period; }
    void setPeriod(const QString& period);
    void refresh();

    QPushButton* periodChip(const QString& period) const;
    // One card's value text and colour, by its title key.
    QString valueText(const QString& titleKey) const;
    QColor valueColor(const QString& titleKey) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Card
    {
        QString key;
        QString text;
        ElidedLabel* value = nullptr;
        QLabel* icon = nullptr;
        QColor color;
    };

    AppState& m_state;
    const RecordList& m_sales;
    const RecordList& m_expenses;
    const RecordList& m_products;
    QString m_language;
    QString m_currency;
    QString m_period = QStringLiteral("all");
    QList<QPushButton*> m_chips;
    QList<Card> m_cards;
};

}  // namespace ledgio
