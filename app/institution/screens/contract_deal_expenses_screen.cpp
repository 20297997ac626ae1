/*
 * Shows what one deal has cost and what it leaves, and lets expenses be added and removed. The
 * contract and its expenses come from the DealPage base through input() and expenses(), and
 * rebuild() turns them into three figure cards and one row for each expense. Adding and removing
 * are coroutines that go through ContractFinanceService and show a snack bar when it refuses.
 * After a success nothing here redraws directly: the page relies on the service's notice of the
 * change to read the expenses again.
 */
#include "institution/screens/contract_deal_expenses_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/contract_finance_service.h"
#include "institution/screens/contract_widgets.h"
#include "institution/screens/deal_expense_sheet.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/plain_label.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

ContractDealExpensesScreen::ContractDealExpensesScreen(RecordLists& lists, std::string contractId, QString language,
                                                       QString currency, std::function<void()> onChanged,
                                                       QWidget* parent)
    : DealPage(lists, std::move(contractId), std::move(language), std::move(currency), std::move(onChanged),
               "deal_expenses", parent)
{
    setObjectName(QStringLiteral("contractDealExpensesScreen"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(10);
    m_stats = new QWidget(content());
    column->addWidget(m_stats);
    auto* scroll = new QScrollArea(content());
    // Written with `this->` because the constructor's parameter of the same name hides the
    // accessor, and its value has already been moved into the base.
    scroll->setAccessibleName(LedgioLocalizations::t(this->language(), QStringLiteral("deal_expenses")));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("expenseRows"));
    scroll->setWidget(m_rows);
    column->addWidget(scroll, 1);

    // The add button stays at the bottom, also while the expenses load.
    auto* addRow = new QHBoxLayout();
    addRow->setContentsMargins(16, 0, 16, 12);
    addRow->addStretch();
    m_add = new QPushButton(QStringLiteral("+  ") + t("add_expense"), this);
    m_add->setObjectName(QStringLiteral("addExpenseButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_add, QStringLiteral("QPushButton { background: @danger; color: white; border-radius: 18px;"
                                        " padding: 8px 20px; font-weight: bold; }"));
    connect(m_add, &QPushButton::clicked, this, [this] { addExpense(); });
    addRow->addWidget(m_add);
    // The cast is unchecked: it holds only as long as the base gives the page a QVBoxLayout. The
    // row goes into this outer layout, not into content(), which is what keeps it apart from the
    // expenses.
    static_cast<QVBoxLayout*>(layout())->addLayout(addRow);
    // Comes after the widgets are made, because rebuild() uses m_stats and m_rows without a null
    // check.
    open();
}

// This and the next two getters work the figures out anew on each call from what the base holds
// now, so they keep no value that could go stale.
double ContractDealExpensesScreen::dealValue() const
{
    return DealReport::figures(input().contract, expenses()).dealValue;
}

double ContractDealExpensesScreen::totalExpenses() const
{
    return DealReport::figures(input().contract, expenses()).totalExpenses;
}

double ContractDealExpensesScreen::netProfit() const
{
    return DealReport::figures(input().contract, expenses()).netProfit;
}

QString ContractDealExpensesScreen::reportText() const
{
    return DealReport::expensesText(input());
}

QString ContractDealExpensesScreen::reportHtml() const
{
    return DealReport::expensesHtml(input());
}

// The figures are worked out once, so the three cards come from the same state of the expenses.
void ContractDealExpensesScreen::rebuild()
{
    const DealReport::Figures f = DealReport::figures(input().contract, expenses());
    // Clears the old grid along with the cards, since Qt does not install a second layout on a
    // widget that still has one.
    ContractWidgets::clear(m_stats);
    auto* grid = new QGridLayout(m_stats);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    QWidget* deal = inst::summaryCard(QStringLiteral("stat"), t("deal_amount"), money(f.dealValue),
                                      LedgioTheme::colour(ColourRole::Primary), QStringLiteral("🤝"), m_stats);
    deal->setProperty("figure", QStringLiteral("deal"));
    QWidget* spent = inst::summaryCard(QStringLiteral("stat"), t("total_expenses"), money(f.totalExpenses),
                                       LedgioTheme::colour(ColourRole::Danger), QStringLiteral("💸"), m_stats);
    spent->setProperty("figure", QStringLiteral("expenses"));
    // A net of exactly 0 counts as a success and is coloured like a profit; only a figure below 0
    // takes the danger colour.
    QWidget* net = inst::summaryCard(QStringLiteral("stat"), t("net_profit"), money(f.netProfit),
                                     QColor(f.netProfit >= 0 ? LedgioTheme::rgb(ColourRole::SuccessText) : LedgioTheme::rgb(ColourRole::Danger)),
                                     QStringLiteral("📈"), m_stats);
    net->setProperty("figure", QStringLiteral("net"));
    grid->addWidget(deal, 0, 0);
    grid->addWidget(spent, 0, 1);
    grid->addWidget(net, 1, 0, 1, 2);

    // While the expenses are not readable the empty text stays blank, so that the page does not
    // claim there are none when it merely could not read them.
    ContractWidgets::fillRows(m_rows, 8, expenses().size(), readable() ? t("no_deal_expenses") : QString(),
                              [&](int i) { return expenseCard(expenses()[static_cast<std::size_t>(i)], i); });
}

// The delete button keeps the row's position and not the expense itself, so a card is good only
// for the list it was drawn from. removeExpense() checks the position again.
QWidget* ContractDealExpensesScreen::expenseCard(const ContractExpense& expense, int index)
{
    auto* card = new QWidget(m_rows);
    card->setObjectName(QStringLiteral("expenseCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    LedgioTheme::setSheet(card, LedgioTheme::cardSheet(QStringLiteral("expenseCard"), 10));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    auto* mark = new QLabel(card);
    mark->setPixmap(GlyphIcon::make(QStringLiteral("🧾"), LedgioTheme::colour(ColourRole::Danger), 48).pixmap(22, 22));
    row->addWidget(mark);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* description = plainLabel(isolatedText(expense.description), card, QStringLiteral("expenseDescription"));
    QFont bold = description->font();
    bold.setBold(true);
    description->setFont(bold);
    auto* date = plainLabel(isolatedLtr(expense.dateText()), card, QStringLiteral("expenseDate"));
    date->setStyleSheet(QStringLiteral("color: grey;"));
    alignAtStart(description);
    alignAtStart(date);
    texts->addWidget(description);
    texts->addWidget(date);
    row->addLayout(texts, 1);
    auto* amount = plainLabel(money(expense.amount), card, QStringLiteral("expenseAmount"));
    amount->setFont(bold);
    LedgioTheme::setSheet(amount, QStringLiteral("color: @danger;"));
    row->addWidget(amount);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("deleteExpenseButton"));
    remove->setIcon(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::Danger)));
    remove->setAutoRaise(true);
    remove->setToolTip(t("delete"));
    remove->setAccessibleName(remove->toolTip());
    // A slot cannot wait for a coroutine, so the removal is started detached and reports a failure
    // by itself.
    connect(remove, &QToolButton::clicked, this, [this, index] { detached(removeExpense(index)); });
    row->addWidget(remove);
    card->setAccessibleName(description->text() + QStringLiteral(", ") + amount->text() + QStringLiteral(", ")
                            + date->text());
    return card;
}

// Tells expenses that could not be read apart from a save that failed, each with its own message.
void ContractDealExpensesScreen::refused(bool unreadable)
{
    showAppSnack(this, SnackBar::coloured(t(unreadable ? "deals.refused" : "deals.save_failed"), SnackBar::kFailure));
}

void ContractDealExpensesScreen::addExpense()
{
    QPointer<ContractDealExpensesScreen> self(this);
    const QString language = this->language();
    const QString currency = this->currency();
    // Taken once as the sheet is asked for, so the sheet gets the moment of opening and not a
    // later one.
    const DateTime opened = Clock::now();
    detached(showAdaptiveSheet(this, [self, language, currency, opened](QWidget* sheet) -> QWidget* {
        return new DealExpenseSheet(
                language, currency, opened,
                [self](QString description, DateTime date, double amount) -> QCoro::Task<bool> {
                    // The page may be gone while its sheet is still open. The sheet is then told
                    // that the save failed, and the service is not called.
                    if (!self)
                        co_return false;
                    co_return co_await self->add(std::move(description), date, amount);
                },
                sheet);
    }));
}

// The result goes back to the sheet: true for a stored expense, false for a refused one. The
// description and the date are taken by value, as they have to last across the wait.
QCoro::Task<bool> ContractDealExpensesScreen::add(QString description, DateTime date, double amount)
{
    QPointer<ContractDealExpensesScreen> self(this);
    const ServiceOutcome<> outcome = co_await ContractFinanceService::instance().addExpense(
            toQString(contractId()), std::move(description), date, amount);
    // With the page gone there is no place left for a snack bar, but the sheet still gets the true
    // outcome of the save.
    if (!self)
        co_return outcome.ok();
    if (!outcome.ok()) {
        refused(outcome.failure == ServiceFailure::Unreadable);
        co_return false;
    }
    // The service tells of the change: the page reads the expenses again.
    co_return true;
}

QCoro::Task<> ContractDealExpensesScreen::removeExpense(int index)
{
    if (index < 0 || index >= static_cast<int>(expenses().size()))
        co_return;
    // A copy and not a reference, because the page's list may be replaced while the service works.
    const ContractExpense asked = expenses()[static_cast<std::size_t>(index)];
    QPointer<ContractDealExpensesScreen> self(this);
    // Locks the rows before the wait, so that a second click cannot start another removal from
    // positions that are about to shift. The add button stays usable.
    m_rows->setEnabled(false);
    m_rows->setCursor(Qt::BusyCursor);
    const ServiceOutcome<> outcome = co_await ContractFinanceService::instance().removeExpense(asked);
    // Has to come before m_rows is touched again, since the rows are destroyed together with the
    // page.
    if (!self)
        co_return;
    // Unlocked after a failure as well as a success, so a refused removal can be tried again.
    m_rows->setEnabled(true);
    m_rows->unsetCursor();
    if (!outcome.ok())
        refused(outcome.failure == ServiceFailure::Unreadable);
}

}  // namespace ledgio
