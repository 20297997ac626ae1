/*
 * Shows the shop's expenses with their total and lets them be added, edited and deleted. It works
 * on the caller's own list, and each of the three actions ends in changed(), which redraws first
 * and then calls the save callback. All visible widgets hang under one content widget that build()
 * throws away and makes anew when the language or currency changes. Sheets and dialogs answer
 * later, so their callbacks check that the screen still exists.
 */
#include "merchant/screens/expenses_screen.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/record_lists.h"
#include "kit/desktop_layout.h"
#include "merchant/expense_list_model.h"
#include "merchant/merchant_expense.h"
#include "core/app_state.h"
#include "core/number_text.h"
#include "kit/confirm_delete_dialog.h"
#include "merchant/screens/expense_sheet.h"
#include "kit/page_title_bar.h"
#include "kit/record_table_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ledgio {

// The state and the list are kept by reference, so both must outlive the screen.
ExpensesScreen::ExpensesScreen(AppState& state, RecordList& expenses, std::function<void()> onSave, QWidget* parent)
    : QWidget(parent), m_state(state), m_expenses(expenses), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("expensesScreen"));
    // This outer layout lasts as long as the screen and must exist before build(), which swaps the
    // content widget inside it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
    // AppState::changed may come for other reasons too, so the current values are compared with
    // the copies that build() took; a rebuild happens only if one of the two differs.
    connect(&m_state, &AppState::changed, this, [this] {
        if (m_state.language() != m_language || m_state.currency() != m_currency)
            build();
    });
}

void ExpensesScreen::build()
{
    m_language = m_state.language();
    m_currency = m_state.currency();
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // On the first run there is nothing to remove. Later, deleteLater() lets an event still being
    // handled inside the old content finish before it is destroyed. The old table and model are
    // its descendants and go with it, so each member pointing into it is set again below.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title =
            new PageTitleBar(LedgioLocalizations::t(m_language, QStringLiteral("expenses")), {}, QString(), m_content);
    m_add = title->addAddButton(LedgioLocalizations::t(m_language, QStringLiteral("add_expense")),
                                QStringLiteral("addExpenseButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { showAdd(); });
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    auto* banner = new QWidget(m_content);
    banner->setObjectName(QStringLiteral("totalBanner"));
    // The selector limits the background to the banner by its object name; a bare rule would also
    // colour the labels inside it. An alpha of 24 out of 255 leaves only a light tint, about 9
    // percent.
    banner->setStyleSheet(QStringLiteral("#totalBanner { background: rgba(198, 40, 40, 24); border-radius: 12px; }"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 12, 16, 12);
    auto* icon = new QLabel(QStringLiteral("💸"), banner);
    auto* label = new QLabel(LedgioLocalizations::t(m_language, QStringLiteral("total_expenses")), banner);
    m_total = new QLabel(banner);
    m_total->setObjectName(QStringLiteral("totalValue"));
    QFont bold = m_total->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_total->setFont(bold);
    LedgioTheme::setSheet(m_total, QStringLiteral("color: @dangerText;"));
    bannerRow->addWidget(icon);
    bannerRow->addWidget(label, 1);
    bannerRow->addWidget(m_total);
    content->addWidget(banner);

    // Owned by the content widget, so a rebuild discards this model along with the table that
    // shows it.
    m_model = new ExpenseListModel(m_expenses, m_language, m_currency, m_content);
    m_body = new QStackedWidget(m_content);
    auto* rows = new RecordTableView(m_model, ExpenseListModel::ActionsColumn, 48, false, m_language, m_body);
    rows->setObjectName(QStringLiteral("expenseRows"));
    rows->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("expenses")));
    // The row number is used unchanged as a position in m_expenses, here and for deletion; a table
    // that sorted or filtered its rows would need a translation at this point.
    connect(rows, &RecordTableView::editRequested, this, [this](int row) { showEdit(row); });
    connect(rows, &RecordTableView::deleteRequested, this, [this](int row) { confirmDelete(row); });
    m_view = rows;
    m_body->addWidget(m_view);
    m_empty = new QLabel(QStringLiteral("💸\n") + LedgioLocalizations::t(m_language, QStringLiteral("no_expenses")),
                         m_body);
    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);
    layout()->addWidget(m_content);
    setTabOrder(m_add, m_view);
    // Comes last because it fills the total and picks the page of the stack, and so needs the
    // model, the label and both pages.
    refresh();
}

QString ExpensesScreen::totalText() const
{
    return m_total->text();
}

// The hint always has its text, so whether it is the current page decides the answer.
QString ExpensesScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void ExpensesScreen::refresh()
{
    // The total is asked from the model, so the model has to be reloaded before the label is
    // written.
    m_model->reload();
    // Three expenses show as their total followed by "(3)".
    m_total->setText(QStringLiteral("%1 (%2)")
                         .arg(shownMoney(m_model->total(), m_currency))
                         .arg(m_expenses.size()));
    // The cast gives both branches of the conditional one pointer type, which it needs to compile.
    m_body->setCurrentWidget(m_expenses.empty() ? static_cast<QWidget*>(m_empty) : m_view);
}

// Must follow every change to m_expenses; without it the page would show old rows and the save
// callback would not run.
void ExpensesScreen::changed()
{
    refresh();
    if (m_onSave)
        m_onSave();
}

void ExpensesScreen::showAdd()
{
    QPointer<ExpensesScreen> self(this);
    // These are local copies so that [=] captures values; using the members inside the lambda
    // would capture the bare this pointer, which the QPointer is there to avoid.
    const QString language = m_language;
    const QString currency = m_currency;
    const QString heading = LedgioLocalizations::t(m_language, QStringLiteral("add_expense"));
    // A new expense starts with blank note and amount, the default category and the moment the
    // sheet was asked for.
    ExpenseSheet::Values start{QString(), QString(), MerchantExpense::defaultCategory(), Clock::now()};
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new ExpenseSheet(language, currency, heading, start, [self](const ExpenseSheet::Values& values) {
            if (!self)
                return;
            // The amount can be read without a further check, because the sheet calls back only
            // after its own number check has passed.
            self->m_expenses.push_back(MerchantExpense::make(values.title, MerchantExpense::readAmount(values.amountText),
                                                             values.category, values.date));
            self->changed();
        }, sheet);
    });
}

// A position outside the list is ignored.
void ExpensesScreen::showEdit(int position)
{
    if (position < 0 || position >= static_cast<int>(m_expenses.size()))
        return;
    const Record& expense = m_expenses[static_cast<std::size_t>(position)];
    QPointer<ExpensesScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    const QString heading = LedgioLocalizations::t(m_language, QStringLiteral("edit_expense"));
    // An expense that yields no date opens with the present moment, which is then stored if the
    // user saves.
    ExpenseSheet::Values start{MerchantExpense::titleOf(expense), MerchantExpense::amountFieldText(expense),
                               MerchantExpense::editCategoryOf(expense),
                               MerchantExpense::dateOf(expense).value_or(Clock::now())};
    // The list may change while the sheet is open. If the expense was at position 4 and the one at
    // 1 is removed, position 4 holds another expense. The copy and the old position let
    // findAgain() look for the right one, and if it gives no result the edit is dropped.
    const Record asked = expense;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new ExpenseSheet(language, currency, heading, start, [self, position, asked](const ExpenseSheet::Values& values) {
            const std::optional<std::size_t> at =
                self ? findAgain(self->m_expenses, asked, static_cast<std::size_t>(position)) : std::nullopt;
            if (!at)
                return;
            // The edit starts from the record as it stands in the list now, not from the copy
            // taken at opening, and the list is touched by a single assignment after apply() has
            // finished.
            Record copy = self->m_expenses[*at];
            MerchantExpense::apply(copy, values.title, MerchantExpense::readAmount(values.amountText), values.category,
                                   values.date);
            self->m_expenses[*at] = std::move(copy);
            self->changed();
        }, sheet);
    });
}

// The removal is left to askToRemove(), which gets the list and the position; the callback only
// has to redraw and save.
void ExpensesScreen::confirmDelete(int position)
{
    QPointer<ExpensesScreen> self(this);
    ConfirmDeleteDialog::askToRemove(this, m_language, m_expenses, position, [self] {
        if (self)
            self->changed();
    });
}

}  // namespace ledgio
