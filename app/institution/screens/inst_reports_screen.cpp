/*
 * Shows an institution's money figures for one month or one year: a grid of cards, the cash flow
 * and the top expenses. The state shared by the methods is m_period (a kind and an anchor day) and
 * m_deals, the deal expenses read asynchronously from the service. The chips, arrows and day
 * picker change m_period and then call refresh(), which computes all figures anew and rebuilds the
 * cards and rows. build() creates the lasting widgets and ends in refresh(), so it has to run
 * before anything else calls refresh(). cardTexts() and topTexts() read the result back from the
 * widgets.
 */
#include "institution/screens/inst_reports_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "institution/inst_data_manager.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance.h"
#include "institution/contract_finance_service.h"
#include "institution/inst_fields.h"
#include "institution/screens/contract_widgets.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/choice_chips.h"
#include "kit/elided_label.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "kit/plain_label.h"
#include "kit/snack.h"

#include <QButtonGroup>
#include <QCoroTimer>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Turns the list names of InstitutionDataManager into the QString that RecordLists::list() is
// given; Latin-1 is enough for plain ASCII keys.
QString word(const char* key)
{
    return QString::fromLatin1(key);
}

// The starting period, the arrows and the day picker all take the current day from here, so they
// agree on which day it is.
QDate today()
{
    return ContractFinance::dayOf(Clock::now());
}

}  // namespace

InstReportsScreen::InstReportsScreen(RecordLists& lists, AppState& state, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_state(state), m_period{InstPeriodReport::Kind::Month, today()}
{
    setObjectName(QStringLiteral("instReportsScreen"));
    // build() makes the widgets that refresh() writes to, so this call stands before the
    // connections and the read below, which lead to refresh().
    inst::followState(this, m_state, m_language, m_currency, [this] { build(); }, [this] {
        refresh();  // the role may have changed
    });
    connect(&m_lists, &RecordLists::loaded, this, &InstReportsScreen::refresh);
    // The constructor cannot await, so the read runs detached and reports back through refresh()
    // and dealExpensesArrived().
    detached(loadDealExpenses());
    // Deal expenses changed elsewhere (a contract's page, a pull) are read again.
    connect(&ContractFinanceService::instance(), &ContractFinanceService::changed, this,
            [this] { detached(loadDealExpenses()); });
}

QCoro::Task<> InstReportsScreen::loadDealExpenses()
{
    // The screen can be closed while the coroutine is suspended, so self is tested after each
    // co_await before a member is touched; without that the code would go on with a deleted
    // object.
    QPointer<InstReportsScreen> self(this);
    // The screen shows first; the deal expenses follow from the event loop,
    // never within the constructor, however quickly the store answers.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    // A failed read returns before the assignment below, so m_deals keeps what it held from the
    // last good read, or stays empty if there was none.
    ServiceOutcome<ContractFinanceService::Expenses> read = co_await ContractFinanceService::instance().allExpenses();
    if (!self)
        co_return;
    if (!read.ok()) {
        // The figures wait for the deal expenses rather than leave them out;
        // the failure is told, and the next change of them reads them again.
        showAppSnack(this, SnackBar::coloured(LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("deals.read_failed")),
                                                                      {{QStringLiteral("{reason}"), read.detail}}),
                                             SnackBar::kFailure));
        co_return;
    }
    m_deals = std::move(read.value->items);
    m_dealsLoaded = true;
    refresh();
    // Emitted after refresh(), so a listener that calls cardTexts() already reads figures computed
    // with the new deal expenses.
    Q_EMIT dealExpensesArrived();
}

// Handed to followState() as the rebuild step, so it can run more than once in the life of the
// screen. Each run replaces the member pointers to the widgets; a widget that refresh() uses must
// be created here before the closing refresh(), or refresh() would write through a null or
// outdated pointer.
void InstReportsScreen::build()
{
    QVBoxLayout* column = inst::renewPage(this, m_state, m_language, m_currency, m_content);
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    // The title starts empty because it depends on the period's kind; refresh() fills it in.
    m_bar = new PageTitleBar(QString(), [this] { Navigator::closeRoute(this); }, t("close"), m_content);
    column->addWidget(m_bar);

    // The period bar: month or year, back, the period (a click jumps), next.
    auto* periodBar = new QHBoxLayout();
    periodBar->setContentsMargins(16, 0, 16, 0);
    periodBar->setSpacing(8);
    auto* chips = ChoiceChips::group(m_content);
    m_monthChip = ChoiceChips::make(t("period_month"), LedgioTheme::colour(ColourRole::Primary), chips, m_content);
    m_monthChip->setObjectName(QStringLiteral("monthChip"));
    m_yearChip = ChoiceChips::make(t("period_year"), LedgioTheme::colour(ColourRole::Primary), chips, m_content);
    m_yearChip->setObjectName(QStringLiteral("yearChip"));
    // The chips listen to clicked, not toggled: refresh() calls setChecked(), which emits toggled
    // but not clicked, so redrawing the page does not lead back into setKind().
    connect(m_monthChip, &QAbstractButton::clicked, this, [this] { setKind(InstPeriodReport::Kind::Month); });
    connect(m_yearChip, &QAbstractButton::clicked, this, [this] { setKind(InstPeriodReport::Kind::Year); });
    // In a right-to-left page time runs the other way, so the earlier period's arrow points right
    // and the later one's points left. Only the glyphs swap; the steps stay -1 for previous and 1
    // for next.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto arrow = [&](Qt::ArrowType glyph, const char* name, const char* key, int step) {
        auto* button = new QToolButton(m_content);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(glyph);
        button->setIconSize(QSize(18, 18));
        button->setMinimumSize(32, 32);
        button->setAutoRaise(true);
        button->setAccessibleName(t(key));
        button->setToolTip(button->accessibleName());
        // step is captured by value because the handler outlives this call of build().
        connect(button, &QToolButton::clicked, this, [this, step] { shiftPeriod(step); });
        return button;
    };
    m_previous = arrow(rtl ? Qt::RightArrow : Qt::LeftArrow, "previousPeriodButton", "reports.previous", -1);
    m_next = arrow(rtl ? Qt::LeftArrow : Qt::RightArrow, "nextPeriodButton", "reports.next", 1);
    m_periodButton = new QPushButton(m_content);
    m_periodButton->setObjectName(QStringLiteral("periodButton"));
    m_periodButton->setFlat(true);
    m_periodButton->setCursor(Qt::PointingHandCursor);
    m_periodButton->setToolTip(t("reports.pick_period"));
    QFont bold = m_periodButton->font();
    bold.setBold(true);
    // Enlarged in proportion to the widget's own font: a 10 point font becomes 11.5. The heading
    // of the top expenses takes the same font further down.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_periodButton->setFont(bold);
    connect(m_periodButton, &QPushButton::clicked, this, [this] { jumpToMonth(); });
    periodBar->addWidget(m_monthChip);
    periodBar->addWidget(m_yearChip);
    periodBar->addSpacing(16);
    periodBar->addWidget(m_previous);
    periodBar->addWidget(m_periodButton);
    periodBar->addWidget(m_next);
    periodBar->addStretch();
    column->addLayout(periodBar);

    auto* scroll = new QScrollArea(m_content);
    scroll->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("monthly_report")));
    // Lets the body grow with the viewport; otherwise it would stay at its own size and the two
    // columns would not fill a wide window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(16, 4, 16, 12);
    columns->setSpacing(16);
    auto* left = new QVBoxLayout();
    left->setSpacing(10);
    auto* banner = new QWidget(body);
    banner->setObjectName(QStringLiteral("reportBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    LedgioTheme::setSheet(banner, QStringLiteral("#reportBanner { background: @primary; border-radius: 12px; }"));
    auto* bannerColumn = new QVBoxLayout(banner);
    bannerColumn->setContentsMargins(16, 10, 16, 10);
    m_bannerPeriod = plainLabel(QString(), banner);
    QFont large = m_bannerPeriod->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    m_bannerPeriod->setFont(large);
    m_bannerPeriod->setStyleSheet(QStringLiteral("color: white;"));
    m_bannerTitle = plainLabel(QString(), banner);
    m_bannerTitle->setStyleSheet(QStringLiteral("color: white;"));
    for (QLabel* label : {m_bannerPeriod, m_bannerTitle})
        label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    bannerColumn->addWidget(m_bannerPeriod);
    bannerColumn->addWidget(m_bannerTitle);
    left->addWidget(banner);
    m_cards = new QWidget(body);
    m_cards->setObjectName(QStringLiteral("reportCards"));
    left->addWidget(m_cards);
    left->addStretch(1);
    // The stretch factors share the width about 3 to 2 between the cards and the top expenses.
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout();
    auto* topHeading = new QLabel(t("top_5_expenses"), body);
    topHeading->setFont(bold);
    right->addWidget(topHeading);
    m_top = new QWidget(body);
    m_top->setObjectName(QStringLiteral("topExpenses"));
    right->addWidget(m_top);
    right->addStretch(1);
    columns->addLayout(right, 2);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // No layout is created on the screen itself in this method, so one must exist by now, after
    // renewPage().
    layout()->addWidget(m_content);
    refresh();
}

// Computed from the current lists on each call, with nothing cached, so a caller gets the state of
// the records at that moment. m_deals is the one input that does not come from m_lists.
InstPeriodReport::Figures InstReportsScreen::figures() const
{
    return InstPeriodReport::figures(m_lists.list(word(InstitutionDataManager::kEmployees)),
                                     m_lists.list(word(InstitutionDataManager::kExpenses)),
                                     m_lists.list(word(InstitutionDataManager::kContracts)),
                                     m_lists.list(word(InstitutionDataManager::kBanks)), m_deals, m_period);
}

// Safe to repeat at any time after build(): the lasting widgets get new texts, while the contents
// of m_cards and m_top are thrown away and made again. The period, the records, the deal expenses
// and the user's role can each have changed since the last call, so none of the old figures is
// reused.
void InstReportsScreen::refresh()
{
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const bool year = m_period.kind == InstPeriodReport::Kind::Year;
    const QString title = year ? t("yearly_report") : t("monthly_report");
    m_bar->setTitle(title);
    m_monthChip->setChecked(!year);
    m_yearChip->setChecked(year);
    m_periodButton->setText(isolatedLtr(periodLabel()));
    m_bannerPeriod->setText(isolatedLtr(periodLabel()));
    m_bannerTitle->setText(title);

    const InstPeriodReport::Figures f = figures();
    // The role is asked for on every refresh, so a changed right takes effect on the cards without
    // a rebuild of the page.
    const bool visible = m_state.currentUser().canSeeOrgReports();
    const auto money = [&](double amount) {
        const QString text = InstPeriodReport::money(visible, amount, m_currency);
        // An amount is wrapped as left-to-right so that its digits and currency keep their order
        // in Arabic text; the text given when the user may not see the reports is used as it
        // comes.
        return visible ? isolatedLtr(text) : text;
    };
    // A widget holds one layout at a time and Qt refuses a second, so the old grid has to be gone
    // before the new one is made on m_cards.
    ContractWidgets::clear(m_cards);
    auto* grid = new QGridLayout(m_cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    struct Card
    {
        QString label;
        double amount;
        QRgb colour;
        const char* glyph;
        const char* name;
    };
    // The order here is the order on the page, and name is the untranslated key by which
    // cardTexts() reports the figure.
    const Card cards[] = {
            {t("kpi_revenue"), f.revenue, LedgioTheme::rgb(ColourRole::SuccessText), "📈", "revenue"},
            {t("kpi_expenses_month"), f.expenses, LedgioTheme::rgb(ColourRole::Danger), "📉", "expenses"},
            {t("kpi_contract_expenses"), f.dealExpenses, LedgioTheme::rgb(ColourRole::WarningText), "🤝", "dealExpenses"},
            {t("payroll_this_month"), f.payroll, LedgioTheme::rgb(ColourRole::Info), "💳", "payroll"},
            {t("kpi_net_profit"), f.net, LedgioTheme::rgb(ColourRole::Primary), "📊", "net"},
    };
    int index = 0;
    for (const Card& card : cards) {
        QWidget* stat = inst::summaryCard(QStringLiteral("stat"), card.label, money(card.amount), QColor(card.colour),
                                          QString::fromUtf8(card.glyph), m_cards);
        stat->setProperty("figure", QString::fromLatin1(card.name));
        // Two cards to a row: index 3 lands in row 1, column 1, and index 4 in row 2, column 0,
        // where it spans both columns. A sixth card would land in row 2, column 1, under that
        // span, so adding one means changing the span here and perhaps the fixed rows below.
        grid->addWidget(stat, index / 2, index % 2, 1, index == 4 ? 2 : 1);
        ++index;
    }
    auto* flow = new QLabel(t("cash_flow_month"), m_cards);
    QFont bold = flow->font();
    bold.setBold(true);
    flow->setFont(bold);
    // The five cards fill rows 0 to 2, hence the fixed row 3 for this heading and row 4 for the
    // two cash cards.
    grid->addWidget(flow, 3, 0, 1, 2);
    QWidget* in = inst::summaryCard(QStringLiteral("stat"), t("deposit") + QStringLiteral(" +"), money(f.cashIn),
                                    LedgioTheme::colour(ColourRole::SuccessText), QStringLiteral("⬇"), m_cards);
    in->setProperty("figure", QStringLiteral("cashIn"));
    QWidget* out = inst::summaryCard(QStringLiteral("stat"), t("withdraw") + QStringLiteral(" -"), money(f.cashOut),
                                     LedgioTheme::colour(ColourRole::Danger), QStringLiteral("⬆"), m_cards);
    out->setProperty("figure", QStringLiteral("cashOut"));
    grid->addWidget(in, 4, 0);
    grid->addWidget(out, 4, 1);

    ContractWidgets::clear(m_top);
    auto* rows = new QVBoxLayout(m_top);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    if (f.topExpenses.empty()) {
        auto* empty = inst::emptyHint(t("no_expenses"), m_top);
        rows->addWidget(empty);
        // Leaving early is fine only because the rest of the method does nothing but build rows; a
        // step needed in both cases belongs above this branch.
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (const Record& expense : f.topExpenses) {
        auto* row = new QWidget(m_top);
        row->setObjectName(QStringLiteral("topExpense"));
        row->setAttribute(Qt::WA_StyledBackground);
        LedgioTheme::setSheet(row, LedgioTheme::cardSheet(QStringLiteral("topExpense"), 10));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        auto* icon = new QLabel(row);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("💸"), LedgioTheme::colour(ColourRole::Danger), 48).pixmap(20, 20));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        // A long title ends with an ellipsis; the amount stays in sight.
        auto* name = new ElidedLabel(isolatedText(inst::text(expense, "title")), row);
        name->setObjectName(QStringLiteral("topTitle"));
        name->setToolTip(withoutBidiControls(inst::text(expense, "title")));
        // With Ignored the width of the text does not count as a wish of the label, so a long
        // title gives way instead of widening the whole column.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* category = new QLabel(LedgioLocalizations::t(m_language, InstPeriodReport::categoryOf(expense)), row);
        category->setObjectName(QStringLiteral("topCategory"));
        category->setStyleSheet(QStringLiteral("color: grey;"));
        category->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        texts->addWidget(name);
        texts->addWidget(category);
        line->addLayout(texts, 1);
        auto* amount = plainLabel(isolatedLtr(shownMoney(numberOf(expense, "amount"), m_currency)), row,
                                  QStringLiteral("topAmount"));
        amount->setFont(bold);
        LedgioTheme::setSheet(amount, QStringLiteral("color: @danger;"));
        line->addWidget(amount);
        rows->addWidget(row);
    }
}

// Gives one entry per card as "figure|value", for example "net|" followed by the shown amount. The
// cards are found by object name among the direct children of m_cards, in the order they were
// created: the five figures, then cashIn and cashOut. The cash flow heading has no such name and
// is left out. Direction marks are removed, so the texts can be compared as plain strings.
QStringList InstReportsScreen::cardTexts() const
{
    QStringList out;
    for (QWidget* card : m_cards->findChildren<QWidget*>(QStringLiteral("statCard"), Qt::FindDirectChildrenOnly)) {
        auto* value = card->findChild<QLabel*>(QStringLiteral("statValue"));
        out << card->property("figure").toString() + QLatin1Char('|') + withoutBidiControls(value ? value->text() : QString());
    }
    return out;
}

QStringList InstReportsScreen::topTexts() const
{
    QStringList out;
    for (QWidget* row : m_top->findChildren<QWidget*>(QStringLiteral("topExpense"), Qt::FindDirectChildrenOnly)) {
        const auto text = [row](const char* name) {
            // The title is an ElidedLabel and is looked up as one first; the category and the
            // amount fall through to the QLabel search, and a part that is not found gives an
            // empty string, which keeps the two separators in place.
            if (auto* elided = row->findChild<ElidedLabel*>(QString::fromLatin1(name)))
                return withoutBidiControls(elided->text());
            auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? withoutBidiControls(label->text()) : QString();
        };
        out << text("topTitle") + QLatin1Char('|') + text("topCategory") + QLatin1Char('|') + text("topAmount");
    }
    return out;
}

void InstReportsScreen::setKind(InstPeriodReport::Kind kind)
{
    // The anchor day stays, so going from month to year and back returns to the month shown
    // before, unless the period was moved in between.
    m_period.kind = kind;
    refresh();
}

void InstReportsScreen::shiftPeriod(int step)
{
    // shift() yields no value when the step is not allowed, judged with today's date; the period
    // and the page then stay as they are.
    if (const auto moved = InstPeriodReport::shift(m_period, step, today())) {
        m_period = *moved;
        refresh();
    }
}

QWidget* InstReportsScreen::jumpToMonth()
{
    // Taken once, so the day the picker opens on and the last day it offers rest on the same date
    // even if midnight passes in between.
    const QDate now = today();
    // The picker answers later, perhaps after this screen has been closed, so its callback holds a
    // guarded pointer instead of this.
    QPointer<InstReportsScreen> self(this);
    return ContractWidgets::openDayPicker(this, m_language, InstPeriodReport::jumpOpensOn(m_period.anchor, now),
                                          InstPeriodReport::firstJumpDay(), now, [self](const QDate& day) {
                                              if (!self)
                                                  return;
                                              // Only the anchor moves; the kind chosen by the
                                              // chips is kept, so in year mode the picked day
                                              // leads to a yearly report, not a monthly one.
                                              self->m_period.anchor = day;
                                              self->refresh();
                                          });
}

}  // namespace ledgio
