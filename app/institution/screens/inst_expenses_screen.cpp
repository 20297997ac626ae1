/*
 * Shows the expenses of one month with their total, and lets the user change month, add an expense
 * or delete one. m_month selects the rows: refresh() copies the matching expenses into m_filtered,
 * from which the table, the total and the empty hint are all drawn. Adding and deleting change the
 * shared list first, then call refresh() and save(), so the page shows the change before the write
 * has finished. build() creates the widgets that refresh() fills, so it has to run before the
 * first refresh.
 */
#include "institution/screens/inst_expenses_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "institution/inst_data_manager.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance.h"
#include "institution/inst_expense_list_model.h"
#include "institution/inst_period_report.h"
#include "institution/screens/contract_widgets.h"
#include "institution/screens/inst_expense_sheet.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/open_screens.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

namespace {

QString expensesWord()
{
    return QString::fromLatin1(InstitutionDataManager::kExpenses);
}

// Saves the expense list; `working` is disabled with the wait cursor while
// it runs, and a refused or failed save says so in red.
QCoro::Task<> runSave(RecordLists* listsPtr, QPointer<QWidget> working, QString language, std::function<void()> after)
{
    // The lists are watched through a guarded pointer, but it is not tested before the save
    // starts, so they must be alive at the time of the call.
    QPointer<RecordLists> lists(listsPtr);
    // Disabling the page also disables its children, which keeps the user from starting another
    // change on it while this save is running.
    if (working) {
        working->setEnabled(false);
        working->setCursor(Qt::BusyCursor);
    }
    const ListsSaveOutcome outcome = co_await lists->save({expensesWord()});
    // The page may have been closed during the wait. Then there is nothing to enable and nowhere
    // to show a message, and the follow-up is skipped as well.
    if (!working)
        co_return;
    working->setEnabled(true);
    working->unsetCursor();
    if (!outcome.ok()) {
        // A list reported as refused or outdated gets the refusal text; an outcome that is not ok
        // but names neither gets the general failure text.
        const bool refused = !outcome.refused.isEmpty() || !outcome.outdated.isEmpty();
        showAppSnack(working, SnackBar::coloured(LedgioLocalizations::t(language, refused
                                                                                 ? QStringLiteral("inst_expenses.save_refused")
                                                                                 : QStringLiteral("inst_expenses.save_failed")),
                                                 SnackBar::kFailure));
    }
    // Reached after a failed save too, since the branch above does not return, so the follow-up
    // must not take success for granted.
    if (after)
        after();
}

}  // namespace

// The page opens on the current month, held as its first day: on 17 March m_month becomes 1 March.
// The widgets are left to build(), which followState() receives as its callback.
InstExpensesScreen::InstExpensesScreen(RecordLists& lists, AppState& state, std::function<void()> onChanged,
                                       QWidget* parent)
    : QWidget(parent), m_lists(lists), m_state(state), m_onChanged(std::move(onChanged)),
      m_month(InstPeriodReport::firstOfMonth(ContractFinance::dayOf(Clock::now())))
{
    m_openForms = new OpenScreens(lists, this);
    setObjectName(QStringLiteral("instExpensesScreen"));
    inst::followState(this, m_state, m_language, m_currency, [this] { build(); });
    connect(&m_lists, &RecordLists::loaded, this, &InstExpensesScreen::refresh);
}

// Leaves m_month alone, so building the page anew, for example in another language, keeps the
// month the user had chosen.
void InstExpensesScreen::build()
{
    QVBoxLayout* column = inst::renewPage(this, m_state, m_language, m_currency, m_content);
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    auto* bar = new PageTitleBar(t("expenses"), [this] { Navigator::closeRoute(this); }, t("close"), m_content);
    m_add = bar->addAddButton(t("add_expense"), QStringLiteral("addExpenseButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    column->addWidget(bar);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    auto* monthBar = new QHBoxLayout();
    monthBar->setSpacing(8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Makes one month button. A negative step is announced as the previous month and any other as
    // the next; the click handler copies step, because this call is long over when the button is
    // pressed.
    const auto arrow = [&](Qt::ArrowType glyph, const char* name, int step) {
        auto* button = new QToolButton(m_content);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(glyph);
        button->setIconSize(QSize(18, 18));
        button->setMinimumSize(32, 32);
        button->setAutoRaise(true);
        button->setAccessibleName(step < 0 ? t("inst_expenses.previous_month") : t("inst_expenses.next_month"));
        button->setToolTip(button->accessibleName());
        connect(button, &QToolButton::clicked, this, [this, step] { shiftMonth(step); });
        return button;
    };
    // The arrows point along the reading direction.
    m_previous = arrow(rtl ? Qt::RightArrow : Qt::LeftArrow, "previousMonthButton", -1);
    m_next = arrow(rtl ? Qt::LeftArrow : Qt::RightArrow, "nextMonthButton", 1);
    m_monthLabel = plainLabel(QString(), m_content, QStringLiteral("monthLabel"));
    QFont bold = m_monthLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_monthLabel->setFont(bold);
    monthBar->addWidget(m_previous);
    monthBar->addWidget(m_monthLabel);
    monthBar->addWidget(m_next);
    monthBar->addSpacing(12);
    m_total = new QWidget(m_content);
    monthBar->addWidget(m_total, 1);
    content->addLayout(monthBar);

    // The model is built on m_filtered, which refresh() later assigns anew. The assignment must
    // therefore be followed by reload(), or the table would not match the data.
    m_model = new InstExpenseListModel(m_filtered, m_language, m_currency, m_content);
    m_body = new QStackedWidget(m_content);
    auto* rows = new RecordTableView(m_model, InstExpenseListModel::ActionsColumn, 48, false, m_language, m_body);
    rows->setObjectName(QStringLiteral("expenseRows"));
    rows->setAccessibleName(t("expenses"));
    auto* delegate = RecordRowDelegate::deleteOnly(t("delete"), rows);
    rows->setItemDelegate(delegate);
    // Passes the delegate's request on as the table's own signal, so a delete from either source
    // reaches deleteExpense() through the single connection below.
    connect(delegate, &RecordRowDelegate::deleteRequested, rows,
            [rows](const QModelIndex& index) { Q_EMIT rows->deleteRequested(index.row()); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { deleteExpense(row); });
    m_view = rows;
    m_body->addWidget(m_view);
    m_empty = inst::emptyHint(t("no_expenses"), m_body);
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);
    layout()->addWidget(m_content);
    refresh();
}

QString InstExpensesScreen::monthText() const
{
    return InstPeriodReport::monthLabel(m_month);
}

// Adds up m_filtered, so the figure covers the month on display and is current only after
// refresh().
QString InstExpensesScreen::totalText() const
{
    return shownMoney(InstPeriodReport::totalOf(m_filtered), m_currency);
}

void InstExpensesScreen::refresh()
{
    // Rows on screen are positions in this filtered copy, not in the full list, which is why
    // deleteExpense() goes back to the list by id.
    m_filtered = InstPeriodReport::expensesOfMonth(m_lists.list(expensesWord()), m_month);
    m_model->reload();
    m_monthLabel->setText(isolatedLtr(monthText()));
    // A Qt widget holds one layout at a time, so the card and layout of the last refresh have to
    // be cleared away before a new layout can be installed on m_total.
    ContractWidgets::clear(m_total);
    auto* holder = new QHBoxLayout(m_total);
    holder->setContentsMargins(0, 0, 0, 0);
    QWidget* card = inst::summaryCard(QStringLiteral("stat"),
                                      LedgioLocalizations::t(m_language, QStringLiteral("total_expenses")),
                                      isolatedLtr(totalText()), LedgioTheme::colour(ColourRole::Danger), QStringLiteral("💸"), m_total);
    holder->addWidget(card);
    m_body->setCurrentWidget(m_filtered.empty() ? static_cast<QWidget*>(m_empty) : m_view);
}

void InstExpensesScreen::shiftMonth(int step)
{
    // Going to the first day before adding months avoids clipping at short months: from 31 January
    // one month on would be the end of February, and the day would stay lost. From 1 January, a
    // step of -1 gives 1 December of the year before.
    m_month = InstPeriodReport::firstOfMonth(m_month).addMonths(step);
    refresh();
}

// Starts the save and returns at once. When it is over and the page still exists, the rows are
// read again and the owner is told through m_onChanged, if it gave a callback.
void InstExpensesScreen::save()
{
    QPointer<InstExpensesScreen> self(this);
    detached(runSave(&m_lists, QPointer<QWidget>(this), m_language, [self] {
        if (!self)
            return;
        self->refresh();
        if (self->m_onChanged)
            self->m_onChanged();
    }));
}

void InstExpensesScreen::showAdd()
{
    // While the sheet is open a pull waits: the expense goes into the list
    // it was read from.
    QPointer<InstExpensesScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    detached(showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        auto* form = new InstExpenseSheet(language, currency, [self](Record expense) {
            if (!self)
                return;
            // The expense goes to the front of the list. An empty result means that it was not
            // taken in, so there is nothing to redraw or save.
            if (self->m_lists.insert(expensesWord(), std::move(expense), RecordLists::At::Front).empty())
                return;
            self->refresh();
            self->save();
        }, sheet);
        // The sheet is built in a callback, so the page is checked before its m_openForms is used;
        // hold() is given the form itself, whose lifetime marks how long the sheet is open.
        if (self)
            self->m_openForms->hold(form);
        return form;
    }));
}

// The row counts within the month shown: row 0 may be the tenth expense of the full list, so the
// id is taken from m_filtered and used for the removal.
void InstExpensesScreen::deleteExpense(int row)
{
    if (row < 0 || row >= static_cast<int>(m_filtered.size()))
        return;
    const std::string id = textOf(m_filtered[static_cast<std::size_t>(row)], "id");
    // Without an id there is nothing to look for, and a count of 0 means that the expense has
    // already gone; in both cases no save is started.
    if (id.empty() || m_lists.remove(expensesWord(), id) == 0)
        return;
    // Reads the filtered copy again straight away, so the row disappears before the save ends and
    // the later rows take their new positions.
    refresh();
    save();
}

}  // namespace ledgio
