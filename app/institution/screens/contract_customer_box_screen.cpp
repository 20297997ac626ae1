/*
 * Shows the money side of one contract and changes its payments. The screen keeps the contract's
 * id and not its record: refresh() looks the record up in the shared lists and rebuilds the stat
 * cards and the payment rows from it. It runs at the end of the constructor, when the lists report
 * a load, and after a change. Adding, editing and deleting hand a small edit function to
 * ContractWidgets::changeContract, along with a callback that leads to saved(), where the screen
 * redraws and then tells its owner.
 */
#include "institution/screens/contract_customer_box_screen.h"

#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance.h"
#include "institution/inst_fields.h"
#include "institution/screens/contract_payment_sheet.h"
#include "institution/screens/contract_widgets.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/open_screens.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/pressable_frame.h"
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

#include <memory>

namespace ledgio {

// The lists are kept as a reference, so they have to outlive the screen.
ContractCustomerBoxScreen::ContractCustomerBoxScreen(RecordLists& lists, std::string contractId, QString language,
                                                     QString currency, std::function<void()> onChanged,
                                                     QWidget* parent)
    : QWidget(parent), m_lists(lists), m_id(std::move(contractId)), m_language(std::move(language)),
      m_currency(std::move(currency)), m_onChanged(std::move(onChanged))
{
    m_openForms = new OpenScreens(lists, this);
    setObjectName(QStringLiteral("contractCustomerBoxScreen"));
    // Has to be set before the first refresh(), because paymentCard() reads layoutDirection() to
    // pick the side of its labels by hand.
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new PageTitleBar(t("customer_box"), [this] { Navigator::closeRoute(this); }, t("close"), this));

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    m_stats = new QWidget(m_content);
    content->addWidget(m_stats);
    auto* heading = new QLabel(t("payments_label"), m_content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    content->addWidget(heading);
    auto* scroll = new QScrollArea(m_content);
    scroll->setAccessibleName(t("payments_label"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rows->setObjectName(QStringLiteral("paymentRows"));
    new QVBoxLayout(m_rows);
    scroll->setWidget(m_rows);
    content->addWidget(scroll, 1);
    auto* addRow = new QHBoxLayout();
    addRow->addStretch();
    m_add = new QPushButton(QStringLiteral("+  ") + t("add_payment"), m_content);
    m_add->setObjectName(QStringLiteral("addPaymentButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_add, QStringLiteral("QPushButton { background: @primary; color: white; border-radius: 18px;"
                                        " padding: 8px 20px; font-weight: bold; }"));
    connect(m_add, &QPushButton::clicked, this, [this] { addOrEditPayment(); });
    addRow->addWidget(m_add);
    content->addLayout(addRow);
    column->addWidget(m_content, 1);

    // A reload swaps the lists: what shows follows them.
    connect(&m_lists, &RecordLists::loaded, this, &ContractCustomerBoxScreen::refresh);
    // Has to come last: it uses m_add, m_stats and m_rows without a null check.
    refresh();
}

// The screen redraws first, so the owner's callback runs when the new figures are already in
// place.
void ContractCustomerBoxScreen::saved()
{
    refresh();
    if (m_onChanged)
        m_onChanged();
}

// Gives a copy of the record, or nothing once the id is not in the list, for instance after a
// reload that no longer holds this contract. Callers have to handle the empty case, and changing
// the copy changes nothing in the lists.
std::optional<Record> ContractCustomerBoxScreen::contract() const
{
    return m_lists.find(ContractWidgets::contractsWord(), m_id);
}

RecordList ContractCustomerBoxScreen::payments() const
{
    const std::optional<Record> shown = contract();
    return shown ? ContractFinance::payments(*shown) : RecordList();
}

// A missing contract and one with nothing collected both give 0; contract() tells the two apart.
double ContractCustomerBoxScreen::totalPaid() const
{
    const std::optional<Record> shown = contract();
    return shown ? ContractFinance::totalPaid(*shown) : 0.0;
}

double ContractCustomerBoxScreen::dealValue() const
{
    const std::optional<Record> shown = contract();
    return shown ? ContractFinance::dealValue(*shown) : 0.0;
}

// Reads the contract once and derives both the cards and the rows from that one copy, so that the
// figures and the list cannot disagree.
void ContractCustomerBoxScreen::refresh()
{
    const auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    const std::optional<Record> shown = contract();
    m_add->setEnabled(shown.has_value());

    // The old cards and their layout have to go first: a widget takes only one layout, and Qt
    // would not install the new grid while the old one is still set.
    ContractWidgets::clear(m_stats);
    auto* grid = new QGridLayout(m_stats);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const double value = shown ? ContractFinance::dealValue(*shown) : 0.0;
    const double paid = shown ? ContractFinance::totalPaid(*shown) : 0.0;
    // A deal of 1000 with 400 collected leaves 600, which takes the warning colour below. With
    // 1200 collected the rest is -200, which takes the success colour, as an exact 0 does.
    const double remaining = CentSum().add(value).subtract(paid).value();
    const auto money = [this](double amount) { return isolatedLtr(shownMoney(amount, m_currency)); };
    QWidget* deal = inst::summaryCard(QStringLiteral("stat"), t("deal_amount"), money(value),
                                      LedgioTheme::colour(ColourRole::Primary), QStringLiteral("🤝"), m_stats);
    deal->setProperty("figure", QStringLiteral("deal"));
    QWidget* collected = inst::summaryCard(QStringLiteral("stat"), t("total_collected"), money(paid),
                                           LedgioTheme::colour(ColourRole::SuccessText), QStringLiteral("✔"), m_stats);
    collected->setProperty("figure", QStringLiteral("collected"));
    QWidget* rest = inst::summaryCard(QStringLiteral("stat"), t("remaining_amount"), money(remaining),
                                      QColor(remaining > 0 ? LedgioTheme::rgb(ColourRole::WarningText) : LedgioTheme::rgb(ColourRole::SuccessText)),
                                      QStringLiteral("⏳"), m_stats);
    rest->setProperty("figure", QStringLiteral("remaining"));
    grid->addWidget(deal, 0, 0);
    grid->addWidget(collected, 0, 1);
    grid->addWidget(rest, 1, 0, 1, 2);

    // No rows can have two causes, each with its own text: a contract without payments, and a
    // contract that is no longer held. The card builder borrows `list`, so the cards have to be
    // built before this method returns.
    const RecordList list = shown ? ContractFinance::payments(*shown) : RecordList();
    ContractWidgets::fillRows(m_rows, 8, list.size(), shown ? t("no_payments") : t("contracts.gone"),
                              [&](int i) { return paymentCard(list[static_cast<std::size_t>(i)], i); });
}

// The card remembers its payment by position only. That position fits the list this refresh has
// read, so a changed list needs new cards, and both click handlers check the range again before
// they use it.
QWidget* ContractCustomerBoxScreen::paymentCard(const Record& payment, int index)
{
    const bool paid = ContractFinance::isPaid(payment);
    const QColor color(paid ? LedgioTheme::rgb(ColourRole::SuccessText) : LedgioTheme::rgb(ColourRole::WarningText));
    // The card opens its payment on a press outside its delete button.
    auto* card = new PressableFrame(m_rows);
    connect(card, &PressableFrame::clicked, this, [this, index] { addOrEditPayment(index); });
    card->setObjectName(QStringLiteral("paymentCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    LedgioTheme::setSheet(card, LedgioTheme::cardSheet(QStringLiteral("paymentCard"), 10));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    auto* mark = new QLabel(card);
    mark->setPixmap(GlyphIcon::make(paid ? QStringLiteral("✔") : QStringLiteral("⏳"), color, 48).pixmap(22, 22));
    row->addWidget(mark);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* amount = plainLabel(isolatedLtr(shownMoney(ContractFinance::amountOf(payment), m_currency)), card,
                              QStringLiteral("paymentAmount"));
    QFont bold = amount->font();
    bold.setBold(true);
    amount->setFont(bold);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // The note and the date, whichever there are.
    QStringList parts;
    // Collecting the parts first keeps the separator out when one is missing: a note and a date
    // are joined by the dot, while a date alone stands without it.
    if (const QString note = inst::text(payment, "note"); !note.isEmpty())
        parts << isolatedText(note);
    if (const QString date = ContractFinance::fmtDate(inst::text(payment, "date")); !date.isEmpty())
        parts << isolatedLtr(date);
    auto* line = plainLabel(parts.join(QStringLiteral(" · ")), card, QStringLiteral("paymentLine"));
    line->setStyleSheet(QStringLiteral("color: grey;"));
    // Isolated figures and notes have no side of their own: both sit at the start.
    for (QLabel* label : {amount, line})
        label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute
                            | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    texts->addWidget(amount);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("deletePaymentButton"));
    remove->setIcon(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::Danger)));
    remove->setAutoRaise(true);
    remove->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("delete")));
    remove->setAccessibleName(remove->toolTip());
    connect(remove, &QToolButton::clicked, this, [this, index] { deletePayment(index); });
    row->addWidget(remove);
    // Built from the labels' final texts, so a screen reader is given the same amount, note and
    // date that the card shows.
    card->setAccessibleName(amount->text() + QStringLiteral(", ") + line->text());
    card->setAccessibleDescription(LedgioLocalizations::t(m_language, QStringLiteral("edit_payment")));
    return card;
}

void ContractCustomerBoxScreen::addOrEditPayment(std::optional<int> index)
{
    const std::optional<Record> shown = contract();
    if (!shown)
        return;
    const RecordList list = ContractFinance::payments(*shown);
    // The index may come from a card drawn before the list became shorter, so it is checked
    // against the list as it is now. Without an index this is a new payment and there is nothing
    // to check.
    if (index && (*index < 0 || *index >= static_cast<int>(list.size())))
        return;
    const DateTime now = Clock::now();
    std::optional<Record> asked;
    // A new payment starts with an empty amount and note, the current time as its date, and marked
    // as paid. An edit replaces all four values with those of the stored payment.
    ContractFinance::PaymentInput start{QString(), QString(), now, true};
    if (index) {
        // The payment is kept as it was read, next to its index, because the index alone can go
        // stale while the sheet is open. If another payment is put in front meanwhile, the one at
        // 0 sits at 1, and the record still says which was meant.
        asked = list[static_cast<std::size_t>(*index)];
        start = {ContractFinance::amountFieldText(*asked), inst::text(*asked, "note"),
                 ContractFinance::paymentDateOf(*asked, now), ContractFinance::isPaid(*asked)};
    }
    const QString heading = LedgioLocalizations::t(m_language, index ? QStringLiteral("edit_payment")
                                                                     : QStringLiteral("add_payment"));
    // While the sheet is open a pull waits: the payment is saved into the
    // list it was read from.
    QPointer<ContractCustomerBoxScreen> self(this);
    // Copied into locals so that the [=] lambda below takes values; naming m_language in it would
    // capture the bare `this`, which the QPointer is there to avoid.
    const QString language = m_language;
    const QString currency = m_currency;
    // The 0 for a new payment is a mere filler: the hint is read only when `asked` holds a record.
    const std::size_t hint = index ? static_cast<std::size_t>(*index) : 0;
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        auto* form = new ContractPaymentSheet(language, currency, heading, start,
                                              [self, asked, hint](const ContractFinance::PaymentInput& input) {
            if (!self)
                return;
            // The edit function borrows `input`, `asked` and `hint`, so it has to run within this
            // call. The callback handed in last holds the QPointer by value instead and tests it,
            // since the screen may be closed before it runs.
            const bool changed = ContractWidgets::changeContract(
                    self->m_lists, self->m_id,
                    [&](Record& contract) {
                        if (asked)
                            ContractFinance::editPayment(contract, hint, *asked, input);
                        else
                            ContractFinance::addPayment(contract, input);
                    },
                    self, self->m_language, [self] {
                        if (self)
                            self->saved();
                    });
            // Redraws right away when the change was taken, apart from the redraw in saved(); a
            // refused change leaves the rows as they are.
            if (changed)
                self->refresh();
        }, sheet);
        if (self)
            self->m_openForms->hold(form);
        return form;
    });
}

void ContractCustomerBoxScreen::deletePayment(int index)
{
    // payments() is empty when the contract is gone, so the range check below covers that case too
    // and nothing is deleted.
    const RecordList list = payments();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // A copy, which goes to removePayment() together with the index, for the same reason as in an
    // edit: a position alone may name another payment by now.
    const Record asked = list[static_cast<std::size_t>(index)];
    QPointer<ContractCustomerBoxScreen> self(this);
    if (ContractWidgets::changeContract(
                m_lists, m_id,
                [&](Record& contract) { ContractFinance::removePayment(contract, static_cast<std::size_t>(index), asked); },
                this, m_language, [self] {
                    if (self)
                        self->saved();
                }))
        refresh();
}

}  // namespace ledgio
