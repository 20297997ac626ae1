/*
 * Shows one contract with its totals and payments, and opens the pages that belong to it. build()
 * makes the frame and ends in refresh(), which looks the contract up by id and fills the title,
 * cards and rows; reloaded lists, payment changes and closed pages lead back to refresh() too. A
 * row's buttons carry the payment's index, and changePayment() reads the contract again before
 * using it. The expenses and the report are for the owner: their buttons are made only for that
 * role, and the role is tested again on opening.
 */
#include "institution/screens/inst_contract_detail_screen.h"
#include "kit/plain_label.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance.h"
#include "institution/inst_fields.h"
#include "institution/screens/contract_customer_box_screen.h"
#include "institution/screens/contract_deal_expenses_screen.h"
#include "institution/screens/contract_deal_report_screen.h"
#include "institution/screens/contract_widgets.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/desktop_kpi_cards.h"
#include "kit/desktop_kpi_row.h"
#include "kit/elided_label.h"
#include "kit/glyph_icon.h"
#include "kit/kept_place.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/row_menu.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

namespace {

// These widths are shared by the header and the payment rows, which are separate layouts; the
// columns line up only while both use the same numbers. The status column is 40 + 40 = 80 in both
// places.
constexpr int kStatusWidth = 40;
constexpr int kDateWidth = 110;
constexpr int kActionsWidth = 220;


// Pushes the page, waits until the push completes and then calls closed. The callback is taken by
// value because a coroutine keeps its value parameters alive across the wait, while a reference
// could point to a temporary that is gone.
QCoro::Task<> openOver(QWidget* context, QWidget* page, std::function<void()> closed)
{
    // The context may be destroyed during the wait; closed is then not called.
    QPointer<QWidget> guard(context);
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        // With no navigator to receive it, the page would have no owner, so it is deleted here.
        delete page;
        co_return;
    }
    co_await navigator->push(page);
    if (guard && closed)
        closed();
}

}  // namespace

InstContractDetailScreen::InstContractDetailScreen(RecordLists& lists, std::string contractId, AppState& state,
                                                   std::function<void()> onChanged, ContractDoors doors,
                                                   QWidget* parent)
    : QWidget(parent), m_lists(lists), m_id(std::move(contractId)), m_state(state),
      m_onChanged(std::move(onChanged)), m_doors(std::move(doors))
{
    setObjectName(QStringLiteral("instContractDetailScreen"));
    // The page is made by build(), given here as a callback, so that it can be built again when
    // the followed state changes.
    inst::followState(this, m_state, m_language, m_currency, [this] { build(); });
    // refresh() uses the bar, the box button, the cards and the rows without a null test, so
    // build() must have run before this signal arrives.
    connect(&m_lists, &RecordLists::loaded, this, &InstContractDetailScreen::refresh);
}

// Brings the page up to date before telling the opener, whose callback may be empty.
void InstContractDetailScreen::saved()
{
    refresh();
    if (m_onChanged)
        m_onChanged();
}

// Asked from the state on each call, never kept, so a changed role counts at the next test.
bool InstContractDetailScreen::isOwner() const
{
    return m_state.role() == UserRole::Owner;
}

// Looks the contract up anew on each call and gives an empty optional once it has been removed;
// callers have to test for that.
std::optional<Record> InstContractDetailScreen::contract() const
{
    return m_lists.find(ContractWidgets::contractsWord(), m_id);
}

// Makes the whole page again, so each member pointer to a widget is set anew here or in the two
// helpers it calls. The texts are in the language of the moment; the contract's own data comes in
// with refresh() at the end.
void InstContractDetailScreen::build()
{
    QVBoxLayout* column = inst::renewPage(this, m_state, m_language, m_currency, m_content);
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    // The title stays empty until refresh() knows the contract.
    m_bar = new PageTitleBar(QString(), [this] { Navigator::closeRoute(this); }, t("close"), m_content);
    reportActions(m_bar);
    column->addWidget(m_bar);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 0, 16, 12);
    body->setSpacing(10);
    // An empty holder without a layout; refresh() gives it a new one each time.
    m_cards = new QWidget(m_content);
    body->addWidget(m_cards);
    auto* buttons = new QWidget(m_content);
    financeButtons(buttons);
    body->addWidget(buttons);

    auto* header = new QWidget(m_content);
    header->setObjectName(QStringLiteral("paymentHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 4, 12, 4);
    // A width of 0 leaves the label free to stretch, which is used for the note column alone.
    const auto headerLabel = [&](const char* key, int width) {
        auto* label = new QLabel(t(key), header);
        label->setStyleSheet(QStringLiteral("color: grey; font-weight: bold;"));
        if (width > 0)
            label->setFixedWidth(width);
        alignAtStart(label, layoutDirection());
        return label;
    };
    headerRow->addWidget(headerLabel("status", kStatusWidth + 40));
    headerRow->addWidget(headerLabel("amount", 120));
    headerRow->addWidget(headerLabel("note", 0), 1);
    headerRow->addWidget(headerLabel("date", kDateWidth));
    // The action buttons have no heading, so a gap of their width keeps the other columns in place
    // over the rows.
    headerRow->addSpacing(kActionsWidth);
    body->addWidget(header);

    auto* scroll = new QScrollArea(m_content);
    scroll->setAccessibleName(t("contract_invoices"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("paymentRows"));
    // The layout belongs to m_rows through its constructor argument, so no pointer to it is kept.
    new QVBoxLayout(m_rows);
    scroll->setWidget(m_rows);
    body->addWidget(scroll, 1);
    column->addLayout(body, 1);
    layout()->addWidget(m_content);
    refresh();
}

void InstContractDetailScreen::reportActions(PageTitleBar* bar)
{
    // Cleared first because build() can run again: for a user who is not the owner it must stay
    // null, and refresh() tests it before use.
    m_reportAction = nullptr;
    if (!isOwner())
        return;
    m_reportAction = new QToolButton(bar);
    m_reportAction->setObjectName(QStringLiteral("dealReportAction"));
    m_reportAction->setIcon(GlyphIcon::make(QStringLiteral("📈")));
    m_reportAction->setAutoRaise(true);
    m_reportAction->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("deal_report_tooltip")));
    // The button shows only an icon, so a screen reader needs the tooltip's text as its name.
    m_reportAction->setAccessibleName(m_reportAction->toolTip());
    connect(m_reportAction, &QToolButton::clicked, this, [this] { openDealReport(); });
    bar->addTrailing(m_reportAction);
}

void InstContractDetailScreen::financeButtons(QWidget* holder)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Only %1 is filled in here; the name starting with @ is left in the text for setSheet().
    // QColor::name() gives the form #rrggbb, without the alpha part.
    const auto styled = [](QPushButton* button, QRgb colour) {
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        LedgioTheme::setSheet(button, QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px;"
                                             " font-weight: bold; padding: 6px 12px; }"
                                             " QPushButton:disabled { background: @borderStrong; }")
                                  .arg(QColor(colour).name()));
    };
    m_boxButton = new QPushButton(QStringLiteral("💰 ") + LedgioLocalizations::t(m_language, QStringLiteral("customer_box")),
                                  holder);
    m_boxButton->setObjectName(QStringLiteral("customerBoxButton"));
    styled(m_boxButton, LedgioTheme::rgb(ColourRole::Primary));
    connect(m_boxButton, &QPushButton::clicked, this, [this] { openCustomerBox(); });
    row->addWidget(m_boxButton, 1);
    // Null tells refresh() that there is no such button, as reportActions() does for the report.
    m_expensesButton = nullptr;
    if (isOwner()) {
        m_expensesButton = new QPushButton(
                QStringLiteral("📊 ") + LedgioLocalizations::t(m_language, QStringLiteral("deal_expenses")), holder);
        m_expensesButton->setObjectName(QStringLiteral("dealExpensesButton"));
        styled(m_expensesButton, LedgioTheme::rgb(ColourRole::Accent));
        connect(m_expensesButton, &QPushButton::clicked, this, [this] { openDealExpenses(); });
        row->addWidget(m_expensesButton, 1);
    }
}

// Safe to repeat: it empties the cards and fills the rows again from the stored contract. A
// contract that is gone gives an empty title, disabled buttons, zero totals and a text of its own
// in place of the rows.
void InstContractDetailScreen::refresh()
{
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const std::optional<Record> shown = contract();
    m_bar->setTitle(shown ? isolatedText(inst::text(*shown, "title")) : QString());
    m_boxButton->setEnabled(shown.has_value());
    if (m_expensesButton)
        m_expensesButton->setEnabled(shown.has_value());
    if (m_reportAction)
        m_reportAction->setEnabled(shown.has_value());

    // The pending figure is worked out from these two: 1000 invoiced and 600 collected show 400
    // pending.
    const double invoiced = shown ? ContractFinance::totalInvoiced(*shown) : 0.0;
    const double collected = shown ? ContractFinance::totalPaid(*shown) : 0.0;
    const auto money = [this](double amount) { return isolatedLtr(shownMoney(amount, m_currency)); };
    // Has to come before the new layout, since Qt refuses a second layout on a widget that still
    // has one.
    ContractWidgets::clear(m_cards);
    auto* cardsLayout = new QVBoxLayout(m_cards);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->addWidget(new DesktopKpiRow(
            {DesktopKpi{t("total_invoiced"), money(invoiced), GlyphIcon::make(QStringLiteral("🧾"), LedgioTheme::colour(ColourRole::Primary)),
                        ColourRole::Primary, QString()},
             DesktopKpi{t("total_collected"), money(collected),
                        GlyphIcon::make(QStringLiteral("✔"), LedgioTheme::colour(ColourRole::SuccessText)),
                        ColourRole::SuccessText, QString()},
             DesktopKpi{t("total_pending"), money(invoiced - collected),
                        GlyphIcon::make(QStringLiteral("⏳"), LedgioTheme::colour(ColourRole::WarningText)),
                        ColourRole::WarningText, QString()}},
            {}, m_cards));

    // A local copy of the payments; the row maker below refers to it, so the rows have to be made
    // before this method returns.
    const RecordList list = shown ? ContractFinance::payments(*shown) : RecordList();
    ContractWidgets::fillRows(m_rows, 6, list.size(), shown ? t("no_invoices_in_contract") : t("contracts.gone"),
                              [&](int i) { return paymentRow(list[static_cast<std::size_t>(i)], i); });
}

// Makes the row of one payment. The index is stored in the button handlers and means a position in
// the list this row was built from, so the rows are built again after a change: with the payment
// at 1 deleted, the one from 2 has to answer to 1.
QWidget* InstContractDetailScreen::paymentRow(const Record& payment, int index)
{
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const bool paid = ContractFinance::isPaid(payment);
    const QColor color(paid ? LedgioTheme::rgb(ColourRole::SuccessText) : LedgioTheme::rgb(ColourRole::WarningText));
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("paymentRow"));
    // Asks Qt to paint the style sheet's background on this plain widget.
    row->setAttribute(Qt::WA_StyledBackground);
    LedgioTheme::setSheet(row, LedgioTheme::cardSheet(QStringLiteral("paymentRow"), 8));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    auto* mark = new QLabel(row);
    mark->setObjectName(QStringLiteral("paidMark"));
    mark->setFixedWidth(kStatusWidth + 40);
    mark->setPixmap(GlyphIcon::make(paid ? QStringLiteral("✔") : QStringLiteral("⏳"), color, 48).pixmap(22, 22));
    // The mark is a picture without text, so the state is given in words for screen readers.
    mark->setAccessibleName(paid ? t("contracts.paid") : t("contracts.pending"));
    line->addWidget(mark);
    auto* amount = plainLabel(isolatedLtr(shownMoney(ContractFinance::amountOf(payment), m_currency)), row,
                              QStringLiteral("paymentAmount"));
    // The same 120 as the amount heading in build().
    amount->setFixedWidth(120);
    alignAtStart(amount, layoutDirection());
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    line->addWidget(amount);
    // The dash stands for a payment that has no "note" key at all.
    const bool hasNote = payment.contains("note");
    auto* note = new ElidedLabel(hasNote ? isolatedText(inst::text(payment, "note")) : QStringLiteral("—"), row);
    note->setObjectName(QStringLiteral("paymentNote"));
    // An ignored width keeps a long note from widening the row; it gets what the fixed columns
    // leave and is cut there.
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(note, 1);
    auto* date = new QLabel(isolatedLtr(ContractFinance::fmtDateOpt(inst::text(payment, "date"))), row);
    date->setObjectName(QStringLiteral("paymentDate"));
    date->setFixedWidth(kDateWidth);
    alignAtStart(date, layoutDirection());
    line->addWidget(date);

    auto* actions = new QWidget(row);
    actions->setFixedWidth(kActionsWidth);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    auto* invoice = new QToolButton(actions);
    invoice->setObjectName(QStringLiteral("officialInvoiceButton"));
    invoice->setIcon(GlyphIcon::make(QStringLiteral("🧾"), LedgioTheme::colour(ColourRole::Primary)));
    invoice->setAutoRaise(true);
    invoice->setToolTip(t("official_invoice"));
    invoice->setAccessibleName(invoice->toolTip());
    connect(invoice, &QToolButton::clicked, this, [this, index] { openOfficialInvoice(index); });
    actionRow->addWidget(invoice);
    // The text names what a click will do, not the present state: a paid row offers to mark it
    // unpaid. The colour below follows the same rule, a warning colour on a paid row and a success
    // colour on an unpaid one.
    auto* toggle = new QPushButton(paid ? t("mark_unpaid") : t("mark_paid"), actions);
    toggle->setObjectName(QStringLiteral("togglePaidButton"));
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(toggle, QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: bold;"
                                                 " padding: 4px 8px; }")
                                      .arg(paid ? QStringLiteral("@warningText") : QStringLiteral("@successText")));
    connect(toggle, &QPushButton::clicked, this, [this, index] { togglePaid(index); });
    actionRow->addWidget(toggle, 1);
    auto* remove = new QToolButton(actions);
    remove->setObjectName(QStringLiteral("deletePaymentButton"));
    remove->setIcon(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::Danger)));
    remove->setAutoRaise(true);
    remove->setAccessibleName(t("delete"));
    connect(remove, &QToolButton::clicked, this, [this, index] { deletePayment(index); });
    actionRow->addWidget(remove);
    line->addWidget(actions);
    // A right click on the row, or the menu key on its buttons, offers what they do.
    giveRowMenu(row, {invoice, toggle, remove});
    return row;
}

void InstContractDetailScreen::togglePaid(int index)
{
    changePayment(index, &ContractFinance::togglePaid);
}

// Removes the payment at once, without a question.
void InstContractDetailScreen::deletePayment(int index)
{
    changePayment(index, &ContractFinance::removePayment);
}

// The common path of both payment actions: change is the function that alters the contract, given
// the index and a copy of the payment the user clicked.
void InstContractDetailScreen::changePayment(int index, PaymentChange change)
{
    // Read again from the store, as the rows may be older than the list. With three payments left,
    // index 3 or -1 ends here without a change.
    const std::optional<Record> shown = contract();
    const RecordList list = shown ? ContractFinance::payments(*shown) : RecordList();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // Copied so that change() can be handed the payment as it was before the contract is altered.
    const Record asked = list[static_cast<std::size_t>(index)];
    QPointer<InstContractDetailScreen> self(this);
    // The rows are built again and the screen waits for the save: taken now,
    // the user's place is given back once the rows are there again.
    const KeptPlace place = KeptPlace::of(this);
    // A true result redraws the page at once, before the save has ended. The callback given here
    // does the rest later: it refreshes again and tells the opener.
    if (ContractWidgets::changeContract(
                m_lists, m_id, [&](Record& contract) { change(contract, static_cast<std::size_t>(index), asked); },
                this, m_language, [self, place] {
                    // The save can end after the user has closed the screen.
                    if (!self)
                        return;
                    // Comes before the place is given back, because it builds new rows and would
                    // lose a place restored earlier.
                    self->saved();
                    place.restore(self);
                }))
        refresh();
}

// Every page of this contract is opened through here, so that the totals and rows are read again
// when it closes. The guard covers a screen destroyed along with the page.
void InstContractDetailScreen::openPage(QWidget* page)
{
    QPointer<InstContractDetailScreen> self(this);
    detached(openOver(this, page, [self] {
        if (self)
            self->refresh();
    }));
}

// Open to each role, unlike the two pages below; only a missing contract stops it.
void InstContractDetailScreen::openCustomerBox()
{
    if (!contract())
        return;
    openPage(new ContractCustomerBoxScreen(m_lists, m_id, m_language, m_currency, m_onChanged));
}

void InstContractDetailScreen::openDealExpenses()
{
    // The button was made for the role at build time, so the role is tested again at the click.
    if (!isOwner() || !contract())
        return;
    // A door that is set supplies the page; an empty one leads to the built-in screen, which also
    // receives the language, the currency and the change callback.
    openPage(m_doors.dealExpenses
                     ? m_doors.dealExpenses(m_lists, m_id)
                     : new ContractDealExpensesScreen(m_lists, m_id, m_language, m_currency, m_onChanged));
}

void InstContractDetailScreen::openDealReport()
{
    // The same two conditions as for the expenses: the owner's role and a contract that still
    // exists.
    if (!isOwner() || !contract())
        return;
    openPage(m_doors.dealReport
                     ? m_doors.dealReport(m_lists, m_id)
                     : new ContractDealReportScreen(m_lists, m_id, m_language, m_currency, m_onChanged));
}

// Without a door for the invoice a placeholder page is shown. With one, the door does its work and
// calls back, and the contracts are saved after that.
void InstContractDetailScreen::openOfficialInvoice(int index)
{
    if (!contract())
        return;
    if (!m_doors.officialInvoice) {
        openPage(ContractWidgets::placeholderPage(QStringLiteral("InstitutionInvoiceService"),
                                                  QStringLiteral("official_invoice"), m_state));
        return;
    }
    QPointer<InstContractDetailScreen> self(this);
    m_doors.officialInvoice(this, m_lists, m_id, index, [self] {
        if (!self)
            return;
        // Shows the contract as the door left it, before the save starts; saved() refreshes once
        // more and tells the opener when the save calls back.
        self->refresh();
        ContractWidgets::saveContracts(self->m_lists, self, self->m_language, [self] {
            // Tested a second time, since the screen can be closed between the door's callback and
            // the end of the save.
            if (self)
                self->saved();
        });
    });
}

}  // namespace ledgio
