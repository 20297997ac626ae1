/*
 * Draws expense totals twice from the same list of slices: as a ring chart with amounts on it, and
 * as a legend naming each category. Everything is built in the constructor and has no later
 * update, so new figures or another language need a new widget. Both loops walk the slices in the
 * given order, which keeps legend rows and ring segments in step, and each pair shares one colour.
 */
#include "personal/screens/expense_donut.h"

#include "core/number_text.h"
#include "kit/plain_label.h"
#include "personal/debt_format.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>

namespace ledgio {

namespace {

constexpr int kLegendWidth = 420;

}  // namespace

ExpenseDonut::ExpenseDonut(const std::vector<PersonalFigures::Slice>& slices, const QString& lang,
                           const QString& currency, QWidget* parent)
    : QWidget(parent)
{
    // Object names here and below give the parts fixed handles for lookup and style selectors.
    setObjectName(QStringLiteral("expenseDonut"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);

    auto* series = new QPieSeries;
    series->setHoleSize(0.5);
    series->setPieSize(0.95);
    for (const PersonalFigures::Slice& part : slices) {
        // The slice's value sets its share of the ring: totals of 300 and 100 take three quarters
        // and one quarter. A negative total counts as zero, because a pie slice would otherwise
        // take its absolute value and be drawn as spending. The label still shows the amount as it
        // is.
        auto* slice = series->append(shownAmount(part.total), std::max(part.total, 0.0));
        slice->setColor(part.colour);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(true);
        slice->setLabelColor(Qt::white);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        QFont font = slice->labelFont();
        font.setBold(true);
        slice->setLabelFont(font);
    }
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Ownership passes along a chain: the chart owns the series, the view owns the chart, and this
    // widget owns the view.
    auto* view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("donutChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    view->setFixedSize(220, 220);
    row->addWidget(view, 0, Qt::AlignVCenter);

    auto* legendHolder = new QWidget(this);
    legendHolder->setMaximumWidth(kLegendWidth);
    auto* legend = new QVBoxLayout(legendHolder);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(8);
    // Equal stretches above and below the rows keep a short legend centred beside the ring.
    legend->addStretch(1);
    for (const PersonalFigures::Slice& part : slices) {
        auto* line = new QWidget(legendHolder);
        line->setObjectName(QStringLiteral("legendRow"));
        line->setProperty("category", part.category);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(8);
        auto* dot = new QLabel(line);
        dot->setObjectName(QStringLiteral("legendDot"));
        dot->setFixedSize(12, 12);
        // A radius of 6 is half the 12 pixel side, which makes the square label a round dot.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(part.colour.name()));
        cells->addWidget(dot, 0, Qt::AlignVCenter);
        auto* name = plainLabel(ptr(lang, part.category), line, QStringLiteral("legendName"));
        cells->addWidget(name, 1);
        auto* total = plainLabel(isolatedLtr(shownMoney(part.total, currency)), line, QStringLiteral("legendTotal"));
        total->setStyleSheet(QStringLiteral("font-weight: bold;"));
        // The side is chosen by language and marked absolute, so Qt does not mirror it a second
        // time in a right-to-left layout. The totals thus end at the outer edge of the row in both
        // directions.
        total->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                            | (lang == QLatin1String("ar") ? Qt::AlignLeft : Qt::AlignRight));
        cells->addWidget(total);
        legend->addWidget(line);
    }
    legend->addStretch(1);
    row->addWidget(legendHolder, 1);
    row->addStretch(1);
}

}  // namespace ledgio
