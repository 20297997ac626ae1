/*
 * Draws the account of one deal as a scrolling column of sections and answers with the same
 * figures as text and HTML. The constructor sets up an empty scrolling body and then calls open();
 * from there rebuild() owns everything inside the body and draws it afresh from input(),
 * expenses() and figures(). Lines are made by row(), gathered into framed boxes by section(), and
 * found again by rowValue() through the "row" property that row() leaves on them. No sums are kept
 * here: the figures are worked out by DealReport at each call.
 */
#include "institution/screens/contract_deal_report_screen.h"
#include "l10n/app_localizations.h"

#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "institution/screens/contract_widgets.h"
#include "kit/elided_label.h"
#include "kit/theme.h"
#include "kit/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

ContractDealReportScreen::ContractDealReportScreen(RecordLists& lists, std::string contractId, QString language,
                                                   QString currency, std::function<void()> onChanged,
                                                   QWidget* parent)
    : DealPage(lists, std::move(contractId), std::move(language), std::move(currency), std::move(onChanged),
               "deal_report", parent)
{
    setObjectName(QStringLiteral("contractDealReportScreen"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(content());
    // The parameter `language` hides the method of that name and has already been moved into the
    // base, so the stored language is read through this->.
    scroll->setAccessibleName(LedgioLocalizations::t(this->language(), QStringLiteral("deal_report")));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body starts without a layout, as rebuild() installs a new one at each run. The scroll
    // area owns it from setWidget() on.
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("reportBody"));
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);
    // Stays last: rebuild() writes into m_body without a null check, so the body has to exist
    // before the page opens.
    open();
}

DealReport::Figures ContractDealReportScreen::figures() const
{
    return DealReport::figures(input().contract, expenses());
}

QString ContractDealReportScreen::reportText() const
{
    return DealReport::reportText(input());
}

QString ContractDealReportScreen::reportHtml() const
{
    return DealReport::reportHtml(input());
}

QLabel* ContractDealReportScreen::rowValue(const QString& name) const
{
    // The search is recursive, which it must be, as the rows sit inside the section frames and not
    // directly in the body. The first match wins: expense lines all carry the name "expense", so
    // this can tell the total from them but not one expense from another.
    for (QWidget* line : m_body->findChildren<QWidget*>(QStringLiteral("reportRow"))) {
        if (line->property("row").toString() == name)
            return line->findChild<QLabel*>(QStringLiteral("rowValue"));
    }
    return nullptr;
}

QWidget* ContractDealReportScreen::row(const QString& label, const QString& value, const QColor& colour,
                                       const QString& name, bool small, QWidget* parent) const
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("reportRow"));
    // Every line has the same object name, so this property is what rowValue() tells them apart
    // by.
    line->setProperty("row", name);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, small ? 0 : 2, 0, small ? 0 : 2);
    auto* labelText = new ElidedLabel(label, line);
    // Ignoring the label's width hint keeps a long description from widening the page: the label
    // takes the room left over, and the amount beside it keeps its own width.
    labelText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* valueText = plainLabel(value, line, QStringLiteral("rowValue"));
    QFont font = valueText->font();
    font.setBold(true);
    if (small) {
        // Small lines are scaled from the current font, so a 10 pt font gives 9 pt here. Label and
        // value are scaled alike to stay matched.
        font.setPointSizeF(font.pointSizeF() * 0.9);
        QFont labelFont = labelText->font();
        labelFont.setPointSizeF(labelFont.pointSizeF() * 0.9);
        labelText->setFont(labelFont);
        labelText->setStyleSheet(QStringLiteral("color: grey;"));
    }
    valueText->setFont(font);
    valueText->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    layout->addWidget(labelText, 1);
    layout->addWidget(valueText);
    // Built from the full label, so a description cut short on screen is still read out whole.
    line->setAccessibleName(label + QStringLiteral(": ") + value);
    return line;
}

QWidget* ContractDealReportScreen::section(const QString& title, const QColor& colour, const QList<QWidget*>& rows,
                                           QWidget* parent) const
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("reportSection"));
    LedgioTheme::setSheet(box, LedgioTheme::cardSheet(QStringLiteral("reportSection"), 12));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    auto* heading = plainLabel(title, box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    column->addWidget(heading);
    auto* rule = new QFrame(box);
    rule->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(rule, QStringLiteral("color: @border;"));
    column->addWidget(rule);
    // The caller makes the rows before this box exists, with the body as their parent. They move
    // into the box here and from then on are deleted with it.
    for (QWidget* line : rows) {
        line->setParent(box);
        column->addWidget(line);
    }
    return box;
}

void ContractDealReportScreen::rebuild()
{
    const Record shown = input().contract;
    const DealReport::Figures f = figures();
    const QColor teal(LedgioTheme::rgb(ColourRole::Primary));
    const QColor green(LedgioTheme::rgb(ColourRole::SuccessText));
    const QColor orange(LedgioTheme::rgb(ColourRole::WarningText));
    const QColor red(LedgioTheme::rgb(ColourRole::Danger));
    // The old layout has to be gone before the next line: a widget that still has a layout does
    // not accept a second one.
    ContractWidgets::clear(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(16, 4, 16, 12);
    column->setSpacing(12);

    auto* title = plainLabel(isolatedText(inst::text(shown, "title")), m_body, QStringLiteral("reportTitle"));
    QFont large = title->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    title->setFont(large);
    alignAtStart(title);
    column->addWidget(title);
    auto* client = plainLabel(t("client_label") + QStringLiteral(": ") + isolatedText(inst::text(shown, "client")),
                              m_body, QStringLiteral("reportClient"));
    client->setStyleSheet(QStringLiteral("color: grey;"));
    alignAtStart(client);
    column->addWidget(client);

    // What remains is orange while above 0 and green otherwise: 300 left shows orange, while 0 or
    // -50 shows green.
    column->addWidget(section(t("deal_revenue"), teal,
                              {row(t("deal_amount"), money(f.dealValue), teal, QStringLiteral("deal"), false, m_body),
                               row(t("total_collected"), money(f.collected), green, QStringLiteral("collected"), false,
                                   m_body),
                               row(t("remaining_amount"), money(f.remaining), f.remaining > 0 ? orange : green,
                                   QStringLiteral("remaining"), false, m_body)},
                              m_body));
    // The total leads and the single expenses follow in the order expenses() gives them. Without
    // expenses the section still shows its total line.
    QList<QWidget*> costs{row(t("total_expenses"), money(f.totalExpenses), red, QStringLiteral("expenses"), false, m_body)};
    for (const ContractExpense& expense : expenses())
        costs << row(isolatedText(expense.description), money(expense.amount), QColor(Qt::gray),
                     QStringLiteral("expense"), true, m_body);
    column->addWidget(section(t("deal_costs"), red, costs, m_body));

    // Breaking even counts as a good result: a net of 0 is green, and red starts below 0.
    const QColor netColour = f.netProfit >= 0 ? green : red;
    auto* net = new QFrame(m_body);
    net->setObjectName(QStringLiteral("netProfitBox"));
    QColor tint = netColour;
    // An alpha of 28 out of 255 is about 11 percent, a faint wash of the border's colour. HexArgb
    // is needed below because the plain name() would drop the alpha and fill the box solidly.
    tint.setAlpha(28);
    // The rule is tied to the object name so that the labels inside, which inherit the style
    // sheet, do not draw the border and background too.
    net->setStyleSheet(QStringLiteral("#netProfitBox { background: %1; border: 2px solid %2; border-radius: 12px; }")
                           .arg(tint.name(QColor::HexArgb), netColour.name()));
    auto* netRow = new QHBoxLayout(net);
    netRow->setContentsMargins(16, 12, 16, 12);
    auto* netLabel = new QLabel(t("net_profit"), net);
    QFont bold = netLabel->font();
    bold.setBold(true);
    netLabel->setFont(bold);
    auto* netValue = plainLabel(money(f.netProfit), net, QStringLiteral("netProfitValue"));
    QFont bigger = bold;
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    netValue->setFont(bigger);
    netValue->setStyleSheet(QStringLiteral("color: %1;").arg(netColour.name()));
    netRow->addWidget(netLabel, 1);
    netRow->addWidget(netValue);
    // Read back from the two labels, so what is spoken cannot differ from what is shown.
    net->setAccessibleName(netLabel->text() + QStringLiteral(": ") + netValue->text());
    column->addWidget(net);
    // Takes up spare height, so the sections stay at the top of a tall window.
    column->addStretch(1);
}

}  // namespace ledgio
