/*
 * Keeps the state of the payment (status, method, paid text, total and old credit) and shows what
 * it means in money. Each change to one of these ends in refreshPayment(), which repaints the
 * chips, works out the amounts and shows or hides the rows that depend on the status. The total is
 * pushed in through setTotal(), while the old credit is looked up asynchronously whenever the
 * customer's name or phone changes. Nothing is recorded here: the dialog reads the status, method,
 * paid text and customer when it saves.
 */
#include "seller/screens/seller_sale_pay_tab.h"
#include "seller/screens/seller_read_failure.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "kit/choice_button.h"
#include "kit/field_problem.h"
#include "kit/glyph_icon.h"
#include "kit/number_fields.h"
#include "kit/plain_label.h"
#include "kit/select_all_on_focus.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QAction>
#include "seller/screens/seller_sale_parts.h"
#include "seller/seller_sale_payment.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

using SellerSaleParts::colourName;
using SellerSaleParts::divider;
using SellerSaleParts::setBold;

namespace {

// A chip of the payment tab: tinted in its colour while chosen, grey otherwise.
void paintChip(ChoiceButton* chip, QRgb colour, bool chosen)
{
    const QColor c(colour);
    QColor tint = c;
    tint.setAlpha(30);
    // The tint is the chip's colour at alpha 30 of 255, about 12 percent: 0xff2e7d32 gives
    // rgba(46,125,50,30) with a border of #2e7d32. Both sheets must contain exactly "padding: 8px
    // 12px;", because the right-to-left step below finds its place by that text.
    LedgioTheme::setSheet(chip, chosen ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,30); border: 2px solid %4; border-radius: 10px;"
                                " color: %4; font-weight: bold; padding: 8px 12px; }")
                     .arg(c.red())
                     .arg(c.green())
                     .arg(c.blue())
                     .arg(c.name())
               : QStringLiteral("QPushButton { background: @page; border: 1px solid @border; border-radius: 10px;"
                                " color: @mutedText; padding: 8px 12px; }"));
    // In a right-to-left row the icon and its word stay together at the start.
    if (chip->isRightToLeft())
        LedgioTheme::setSheet(chip, LedgioTheme::roleSheet(chip).replace(QStringLiteral("padding: 8px 12px;"),
                                                       QStringLiteral("padding: 8px 12px; text-align: left;")));
    chip->setIcon(GlyphIcon::make(chip->property("glyph").toString(), chosen ? c : LedgioTheme::colour(ColourRole::Muted)));
    // Setting the check from code emits no clicked signal, so painting never chooses anew. In an
    // exclusive group Qt ignores unchecking the checked button; it is released when the newly
    // chosen chip is checked.
    chip->setChecked(chosen);
}

}  // namespace

SellerSalePayTab::SellerSalePayTab(std::shared_ptr<SellerDataSource> source, QString language, QString currency,
                                   QWidget* parent)
    : QScrollArea(parent), m_source(std::move(source)), m_language(std::move(language)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("payTab"));
    // The page scrolls on a short window: a reader hears it as its tab.
    setAccessibleName(t(QStringLiteral("tab_pay")));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* tab = new QWidget(this);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 12, 4, 4);
    column->setSpacing(10);

    struct ChipSpec
    {
        const char* name;
        const char* key;
        const char* glyph;
        QRgb colour;
    };
    // Each row one exclusive choice: a reader hears one chip checked, and its
    // press chooses as a click does.
    auto* statusRow = new QHBoxLayout;
    auto* statusGroup = ChoiceButton::exclusiveGroup(this);
    const ChipSpec statuses[] = {{"statusPaid", "pay_full", "✔", LedgioTheme::rgb(ColourRole::Success)},
                                 {"statusPartial", "pay_partial", "◔", LedgioTheme::rgb(ColourRole::Warning)},
                                 {"statusDebt", "pay_debt", "⚠", LedgioTheme::rgb(ColourRole::Danger)}};
    // Runs parallel to the table above, and refreshPayment() lists the statuses in the same order
    // again. All three must change together, or a chip would light up for another status.
    const SellerPayStatus statusOf[] = {SellerPayStatus::Paid, SellerPayStatus::Partial, SellerPayStatus::Debt};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new ChoiceButton(t(QString::fromLatin1(statuses[i].key)), tab);
        chip->setObjectName(QString::fromLatin1(statuses[i].name));
        chip->setProperty("glyph", QString::fromUtf8(statuses[i].glyph));
        // Stored on the chip so that refreshPayment() can repaint it in its own colour; the glyph
        // is kept the same way for paintChip(). The method chips need no such property, as they
        // share the primary colour.
        chip->setProperty("colour", uint(statuses[i].colour));
        statusGroup->addButton(chip);
        statusRow->addWidget(chip, 1);
        m_statusChips.append(chip);
        const SellerPayStatus status = statusOf[i];
        // The status goes through choosePayStatus() because it can change the paid text too, while
        // a method only needs a repaint.
        connect(chip, &QPushButton::clicked, this, [this, status] { choosePayStatus(status); });
    }
    column->addLayout(statusRow);

    auto* methodLabel = plainLabel(t(QStringLiteral("method")), tab);
    setBold(methodLabel);
    column->addWidget(methodLabel);
    auto* methodRow = new QHBoxLayout;
    auto* methodGroup = ChoiceButton::exclusiveGroup(this);
    const ChipSpec methods[] = {{"methodCash", "cash", "💵", LedgioTheme::rgb(ColourRole::Primary)},
                                {"methodCard", "card", "💳", LedgioTheme::rgb(ColourRole::Primary)}};
    for (int i = 0; i < 2; ++i) {
        auto* chip = new ChoiceButton(t(QString::fromLatin1(methods[i].key)), tab);
        chip->setObjectName(QString::fromLatin1(methods[i].name));
        chip->setProperty("glyph", QString::fromUtf8(methods[i].glyph));
        methodGroup->addButton(chip);
        methodRow->addWidget(chip, 1);
        m_methodChips.append(chip);
        // Index 0 is cash and 1 is card, both here and where refreshPayment() compares the chips.
        const SellerPayMethod method = i == 0 ? SellerPayMethod::Cash : SellerPayMethod::Card;
        connect(chip, &QPushButton::clicked, this, [this, method] {
            m_method = method;
            refreshPayment();
        });
    }
    column->addLayout(methodRow);

    m_paidRow = new QWidget(tab);
    auto* paidColumn = new QVBoxLayout(m_paidRow);
    paidColumn->setContentsMargins(0, 0, 0, 0);
    const QString paidLabel = t(QStringLiteral("paid")) + QStringLiteral(" (") + m_currency + QLatin1Char(')');
    paidColumn->addWidget(plainLabel(paidLabel, m_paidRow));
    m_paidField = new QLineEdit(QStringLiteral("0"), m_paidRow);
    m_paidField->setObjectName(QStringLiteral("paidField"));
    m_paidField->setAccessibleName(paidLabel);
    SelectAllOnFocus::install(m_paidField);
    paidColumn->addLayout(FieldProblem::wrap(m_paidField));
    column->addWidget(m_paidRow);
    // Connected after the starting "0" is set, so nothing runs before the summary labels exist.
    // refreshPayment() writes to those labels, and a call at this point would find them unset.
    connect(m_paidField, &QLineEdit::textChanged, this, [this] { refreshPayment(); });
    // A paid amount that is blank or no usable number says why under it as
    // it is typed; whether it lies between 0 and the total is Save's to say.
    m_numbers = new NumberFields(m_language, this);
    m_numbers->watch(m_paidField, NumberField::NonNegative, NumberFields::Blank::Refused);

    // Adds one caption and amount line and returns the amount label for later updates. A colour of
    // 0 means the normal text colour. `rowOut` receives the whole row when the caller has to hide
    // it with its caption, as for the old credit.
    auto summaryRow = [&](const QString& key, const QString& name, QRgb colour, QWidget** rowOut) {
        auto* row = new QWidget(tab);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(plainLabel(t(key), row));
        line->addStretch();
        auto* amount = plainLabel(QString(), row, name);
        amount->setStyleSheet(colour ? QStringLiteral("font-weight: bold; color: %1;").arg(colourName(colour))
                                     : QStringLiteral("font-weight: bold;"));
        line->addWidget(amount);
        column->addWidget(row);
        if (rowOut)
            *rowOut = row;
        return amount;
    };
    column->addWidget(divider(tab));
    m_sumTotal = summaryRow(QStringLiteral("total"), QStringLiteral("sumTotal"), 0, nullptr);
    m_sumPaid = summaryRow(QStringLiteral("paid"), QStringLiteral("sumPaid"), 0, nullptr);
    m_sumRemaining = summaryRow(QStringLiteral("remaining"), QStringLiteral("sumRemaining"), LedgioTheme::rgb(ColourRole::DangerText),
                                nullptr);
    m_sumCredit = summaryRow(QStringLiteral("old_credit"), QStringLiteral("sumCredit"), LedgioTheme::rgb(ColourRole::WarningText),
                             &m_creditRow);

    m_customerBox = new QWidget(tab);
    auto* customerColumn = new QVBoxLayout(m_customerBox);
    customerColumn->setContentsMargins(0, 6, 0, 0);
    m_customerName = new QLineEdit(m_customerBox);
    m_customerName->setObjectName(QStringLiteral("customerName"));
    m_customerName->setPlaceholderText(t(QStringLiteral("cust_name")));
    m_customerName->setAccessibleName(t(QStringLiteral("cust_name")));
    // The field's sign is named as the field, so that a reader passing
    // over it hears what the field is for.
    QAction* nameSign = m_customerName->addAction(GlyphIcon::make(QStringLiteral("👤"), LedgioTheme::colour(ColourRole::MutedText)),
                                                  QLineEdit::LeadingPosition);
    nameSign->setText(t(QStringLiteral("cust_name")));
    nameSign->setToolTip(nameSign->text());
    customerColumn->addWidget(m_customerName);
    m_customerPhone = new QLineEdit(m_customerBox);
    m_customerPhone->setObjectName(QStringLiteral("customerPhone"));
    m_customerPhone->setPlaceholderText(t(QStringLiteral("cust_phone")));
    m_customerPhone->setAccessibleName(t(QStringLiteral("cust_phone")));
    m_customerPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QAction* phoneSign = m_customerPhone->addAction(GlyphIcon::make(QStringLiteral("📞"), LedgioTheme::colour(ColourRole::MutedText)),
                                                    QLineEdit::LeadingPosition);
    phoneSign->setText(t(QStringLiteral("cust_phone")));
    phoneSign->setToolTip(phoneSign->text());
    customerColumn->addWidget(m_customerPhone);
    column->addWidget(m_customerBox);
    column->addStretch();
    // Each keystroke in either field starts its own lookup, so several can be under way at once;
    // refreshOldCredit() sorts out which answer counts.
    connect(m_customerName, &QLineEdit::textChanged, this, [this] { detached(refreshOldCredit()); });
    connect(m_customerPhone, &QLineEdit::textChanged, this, [this] { detached(refreshOldCredit()); });

    setWidget(tab);
    // Comes last because it touches the chips, the paid row, the summary and the customer box, all
    // of which must be built by now.
    refreshPayment();
}

// Takes the new status, lets SellerSalePayment work out the paid text that goes with it, then
// brings the field's check and the summary up to date.
void SellerSalePayTab::choosePayStatus(SellerPayStatus status)
{
    m_status = status;
    {
        // Blocked so that setting the text does not run refreshPayment() once in the middle and
        // again at the end. Listeners to the field miss this change, which is why the recheck and
        // the refresh are called by hand afterwards.
        const QSignalBlocker blocker(m_paidField);
        m_paidField->setText(SellerSalePayment::paidTextFor(status, m_total, m_paidField->text()));
    }
    m_numbers->recheck();
    refreshPayment();
}

// Derives everything shown from the current state and changes none of that state, so it may be
// called at any time after the constructor has built the widgets.
void SellerSalePayTab::refreshPayment()
{
    const SellerPayStatus statuses[] = {SellerPayStatus::Paid, SellerPayStatus::Partial, SellerPayStatus::Debt};
    for (int i = 0; i < m_statusChips.size(); ++i)
        paintChip(m_statusChips[i], QRgb(m_statusChips[i]->property("colour").toUInt()), statuses[i] == m_status);
    for (int i = 0; i < m_methodChips.size(); ++i)
        paintChip(m_methodChips[i], LedgioTheme::rgb(ColourRole::Primary),
                  (i == 0 ? SellerPayMethod::Cash : SellerPayMethod::Card) == m_method);
    // The amount can be typed only for a partial payment; for the other statuses the row is hidden
    // but its text stays in the field.
    m_paidRow->setVisible(m_status == SellerPayStatus::Partial);
    const double total = m_total;
    m_sumTotal->setText(isolatedLtr(shownMoney(total, m_currency)));
    // Paid and remaining are worked out from the same status, text and total, on every call, so
    // the two lines cannot lag behind each other while the seller types.
    m_sumPaid->setText(
        isolatedLtr(shownMoney(SellerSalePayment::paidShown(m_status, m_paidField->text(), total), m_currency)));
    m_sumRemaining->setText(
        isolatedLtr(shownMoney(SellerSalePayment::remaining(m_status, m_paidField->text(), total), m_currency)));
    m_sumCredit->setText(isolatedLtr(shownMoney(m_oldCredit, m_currency)));
    // The row shows for any credit other than zero: 12.5 is shown, 0 hides the line together with
    // its caption.
    m_creditRow->setVisible(m_oldCredit != 0.0);
    // Hiding the box leaves its text in place, so a name typed for a debt is still there after a
    // switch to paid and back.
    m_customerBox->setVisible(m_status != SellerPayStatus::Paid);
}

// Looks up the credit for the name and phone as typed at the call; both texts are read before the
// coroutine waits.
QCoro::Task<> SellerSalePayTab::refreshOldCredit()
{
    QPointer<SellerSalePayTab> self(this);
    // Numbers the requests: if lookup 5 is still running when another key starts lookup 6, the
    // answer to 5 finds the counter at 6 and is dropped, even if it arrives last.
    const int asked = ++m_creditAsked;
    // A local copy keeps the data source alive for the whole lookup, even if the tab is destroyed
    // meanwhile.
    const auto source = m_source;
    const auto credit = co_await source->oldCreditFor(m_customerName->text(), m_customerPhone->text());
    // Only the answer to the latest name and phone counts.
    if (!self || asked != self->m_creditAsked)
        co_return;
    if (!credit.ok()) {
        showReadFailure(self, self->m_language, credit.detail);  // the old credit stays as it was
        co_return;
    }
    // Reached only with a successful answer to the latest request, so the value is present and
    // fits the fields.
    self->m_oldCredit = *credit.value;
    self->refreshPayment();
}


QString SellerSalePayTab::t(const QString& key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("sale"), key);
}

void SellerSalePayTab::setTotal(double total)
{
    // Only the total changes; the paid field keeps its text, and the summary is worked out again
    // from both.
    m_total = total;
    refreshPayment();
}

QString SellerSalePayTab::paidText() const
{
    // The raw text, not yet a checked number: the dialog passes it to SellerSalePayment::check()
    // when saving.
    return m_paidField->text();
}

QString SellerSalePayTab::customerName() const
{
    // Returned as typed, whether or not the customer box is visible.
    return m_customerName->text();
}

QString SellerSalePayTab::customerPhone() const
{
    return m_customerPhone->text();
}

}  // namespace ledgio
