/*
 * Lays out the page of one debt and runs the writes made from it. The constructor builds what
 * outlives a reload, namely the new payment form and the two action buttons, while rebuild() draws
 * the debt and its payments anew from the snapshot in m_data and swaps them in above the form. The
 * writes are coroutines that share m_busy through setWorking(), so one refuses to start while
 * another runs. The page can be destroyed while a coroutine waits, so each keeps a QPointer to it
 * and tests that after a wait before touching members. Recording and deleting close the page;
 * settling reloads it in place and remembers the change in m_changed for the later close.
 */
#include "personal/screens/debt_detail_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/emptied_layout.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/select_all_on_focus.h"
#include "kit/snack.h"
#include "kit/unsaved_input.h"
#include "personal/add_debt_rules.h"
#include "personal/debt_format.h"
#include "personal/debts_list_model.h"
#include "personal/debts_service.h"
#include "personal/screens/attachment.h"
#include "personal/screens/debt_dialogs.h"
#include "personal/screens/personal_widgets.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ledgio {

namespace {

using personal_ui::plainLabel;
// The detail page's headings stand a little larger than the body text.
QLabel* heading(const QString& text, QWidget* parent, const QString& name = {})
{
    return personal_ui::heading(text, parent, name, 1.1);
}

using personal_ui::tint;

// Colours one badge: the full colour for the words and its tint() for the ground. The type badge
// and the due badge share it, so they differ only in the colour passed in.
QString badgeStyle(const QColor& colour)
{
    return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 4px 10px; }")
        .arg(colour.name(), tint(colour));
}

// Makes an action button that is an outline in one colour. The colour is filled in here by arg(),
// while the @ names stay in the text for LedgioTheme::setSheet().
QPushButton* outlined(const QString& text, const QColor& colour, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The Ignored width drops the text from the size hint, so two buttons added with equal stretch
    // get equal widths in any language, down to the minimum of 80.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumSize(80, 44);
    LedgioTheme::setSheet(button, QStringLiteral("QPushButton { color: %1; border: 1.5px solid %1; border-radius: 10px;"
                                         " padding: 8px 12px; background: @card; font-weight: bold; }"
                                         " QPushButton:disabled { color: @borderStrong; border-color: @borderStrong; }")
                              .arg(colour.name()));
    return button;
}

// Makes an empty card frame. The same name goes to the frame and to cardSheet(), so both must
// change together.
QFrame* card(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    LedgioTheme::setSheet(frame, LedgioTheme::cardSheet(name));
    return frame;
}

}  // namespace

DebtDetailScreen::DebtDetailScreen(AppState& state, std::string debtId, QWidget* parent)
    : DebtBookPage(state, QStringLiteral("debtDetailScreen"), QStringLiteral("debt_detail"), parent),
      m_debtId(std::move(debtId)),
      m_payDate(Clock::now())
{
    QPointer<DebtDetailScreen> self(this);
    // Input counts as unsaved when the amount holds more than spaces or a picture is chosen; a
    // changed date alone does not count, nor does anything while a write runs. The test of
    // m_amount is needed because the watch starts before newPaymentCard() creates the field.
    m_unsaved = UnsavedInput::watch(
        this,
        [self] {
            return self && !self->m_busy && self->m_amount
                   && (!self->m_amount->text().trimmed().isEmpty() || self->m_payAttachment.has_value());
        },
        UnsavedInput::discardQuestion(m_lang));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setAccessibleName(dtr(m_lang, QStringLiteral("debt_detail")));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll = scroll;
    column()->addWidget(scroll, 1);

    // The body has no parent yet; setWidget() at the end of the constructor hands it to the scroll
    // area, which then owns it.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("detailBody"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 24);
    // The stretches of 1, 100 and 1 give the holder nearly the whole width on a narrow window.
    // Once it reaches its maximum of 760, the two sides share the rest equally and the column
    // stands centred.
    m_holder = new QWidget(body);
    m_holder->setMaximumWidth(760);
    // Hidden until rebuild() finds the debt, so an empty form never shows beside the loading line.
    m_holder->hide();
    auto* holderColumn = new QVBoxLayout(m_holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(14);
    outer->addStretch(1);
    outer->addWidget(m_holder, 100);
    outer->addStretch(1);

    // The new payment and the actions stay across reloads: what is typed stays.
    m_payCard = newPaymentCard();
    holderColumn->addWidget(m_payCard);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_settle = outlined(dtr(m_lang, QStringLiteral("settle_full")), DebtPalette::lend(), QStringLiteral("settleButton"),
                        m_holder);
    m_delete = outlined(dtr(m_lang, QStringLiteral("delete")), DebtPalette::owe(), QStringLiteral("deleteButton"),
                        m_holder);
    // A slot cannot wait for a coroutine, so the task is started through detached() and reports
    // its own end.
    connect(m_settle, &QPushButton::clicked, this, [this] { detached(settleFull()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detached(deleteDebt()); });
    actions->addWidget(m_settle, 1);
    actions->addWidget(m_delete, 1);
    holderColumn->addLayout(actions);
    holderColumn->addStretch(1);
    scroll->setWidget(body);
}

// Puts the new language into the widgets that are kept and redraws the others. Each text set in
// the constructor or in newPaymentCard() needs its line here, or it would stay in the old
// language.
void DebtDetailScreen::takeLanguage()
{
    m_unsaved->setQuestion(UnsavedInput::discardQuestion(m_lang));
    // The new payment keeps what was typed; only its words change.
    m_payHeading->setText(dtr(m_lang, QStringLiteral("new_payment")));
    const QString label = amountLabelText();
    m_amountLabel->setText(label);
    m_amount->setAccessibleName(label);
    m_proofHeading->setText(dtr(m_lang, QStringLiteral("proof_opt")));
    m_record->setText(dtr(m_lang, QStringLiteral("record_payment")));
    m_settle->setText(dtr(m_lang, QStringLiteral("settle_full")));
    m_delete->setText(dtr(m_lang, QStringLiteral("delete")));
    refreshAttachment();
    // With a debt on show, rebuild() also ends in refreshPayment(), so the date button and the
    // problem lines are translated on both paths.
    if (debt())
        rebuild();
    else
        refreshPayment();
}

// Joins the label and the currency: "Paid" with the currency "USD" gives "Paid (USD)". The visible
// label and the accessible name of the field both use it, so they cannot drift apart.
QString DebtDetailScreen::amountLabelText() const
{
    return dtr(m_lang, QStringLiteral("paid_amount")) + QStringLiteral(" (") + m_currency + QLatin1Char(')');
}

// Looks the debt up in the present snapshot at each call instead of keeping a copy, so the answer
// follows every reload. It is empty before the first load has ended.
std::optional<Debt> DebtDetailScreen::debt() const
{
    return m_data ? m_data->debtById(m_debtId) : std::nullopt;
}

void DebtDetailScreen::setPaymentDate(const DateTime& when)
{
    m_payDate = when;
    refreshPayment();
}

// Takes the end of a load. A failed one only hides the loading line: whatever the page showed
// before stays on it.
void DebtDetailScreen::read(bool loaded)
{
    // Once the debt is read, the page shows it in place of the loading line.
    if (loaded)
        rebuild();
    else
        m_progress->hide();
}

// Draws the debt from the snapshot and replaces only the info widget, so the payment form keeps
// its text, picture and date. The actions are then matched to the state of the debt.
void DebtDetailScreen::rebuild()
{
    const std::optional<Debt> shown = debt();
    // Until the debt is there, only the loading line shows.
    m_progress->setVisible(!shown);
    m_holder->setVisible(shown.has_value());
    if (!shown)
        return;
    // m_scroll is declared as a plain QWidget; the cast holds because the constructor stores
    // nothing but a QScrollArea in it.
    auto* scroll = static_cast<QScrollArea*>(m_scroll);
    // Read before the swap, because the new info widget can change the height of the body and so
    // move the view.
    const int scrolled = scroll->verticalScrollBar()->value();
    auto* info = new QWidget(m_holder);
    info->setObjectName(QStringLiteral("detailInfo"));
    auto* column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Both cards are made without a parent; adding them to this column gives them to the info
    // widget, so they live and go with it.
    column->addWidget(mainCard(*shown, *m_data));
    column->addWidget(paymentsLog(*shown, *m_data));
    auto* holderColumn = static_cast<QVBoxLayout*>(m_holder->layout());
    // replaceWidget() keeps the place above the payment form. On the first run there is nothing to
    // replace, so the widget goes in at index 0.
    if (m_info) {
        holderColumn->replaceWidget(m_info, info);
        letGo(m_info);
    } else {
        holderColumn->insertWidget(0, info);
    }
    m_info = info;
    // A debt that is no longer active takes no payment and cannot be settled again, so the form
    // and Settle are hidden. Delete stays in both states.
    const bool active = shown->isActive();
    m_payCard->setVisible(active);
    m_settle->setVisible(active);
    refreshPayment();
    scroll->verticalScrollBar()->setValue(scrolled);
}

// Builds the upper card: person, type, amount, due state, note, picture and progress. No member
// points into it, so rebuild() can drop the old card without leaving a stale pointer behind.
QWidget* DebtDetailScreen::mainCard(const Debt& debt, const DebtsData& data)
{
    const QColor colour = DebtPalette::forDebt(debt);
    // Arabic is the one language whose sides are swapped here. AlignAbsolute keeps Qt from
    // mirroring the chosen side once more in a right-to-left layout.
    const bool rtl = m_lang == QLatin1String("ar");
    // Isolated user text reads as neither direction, so sides are set outright.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QFrame* frame = card(QStringLiteral("mainCard"), nullptr);
    frame->setProperty("colour", colour.name());
    auto* column = new QVBoxLayout(frame);
    // No margin at the top or the sides, so the colour strip reaches the edges of the card; the
    // inner layout gives the rest its 16 pixels back.
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(10);
    auto* strip = new QFrame(frame);
    strip->setObjectName(QStringLiteral("colourStrip"));
    strip->setFixedHeight(6);
    strip->setStyleSheet(QStringLiteral("#colourStrip { background: %1; border-top-left-radius: 14px;"
                                        " border-top-right-radius: 14px; }")
                             .arg(colour.name()));
    column->addWidget(strip);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 4, 16, 0);
    inner->setSpacing(10);
    column->addLayout(inner);

    // The person and the type.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    const QString name = QString::fromStdString(data.personName(debt.personId));
    auto* avatar = plainLabel(firstLetter(name), frame, QStringLiteral("avatar"));
    // The radius of 22 in the sheet below is half of this size, which makes the square a circle;
    // change the two together.
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 22px; font-weight: bold;"
                                         " font-size: 18px; }")
                              .arg(colour.name()));
    header->addWidget(avatar);
    auto* nameLabel = plainLabel(isolatedText(name), frame, QStringLiteral("personName"));
    // A long name must not widen the card: its own width is ignored, and the stretch gives it what
    // the avatar and the badge leave.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel->setAlignment(start);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    nameLabel->setFont(bold);
    header->addWidget(nameLabel, 1);
    auto* type = plainLabel(DebtsListModel::typeLabel(debt, m_lang), frame, QStringLiteral("typeBadge"));
    type->setStyleSheet(badgeStyle(colour));
    header->addWidget(type);
    inner->addLayout(header);

    // The amount and the due state.
    auto* amount = plainLabel(isolatedLtr(fmtMoney(debt.amount, m_currency)), frame, QStringLiteral("amount"));
    // This is the full amount of the debt, which payments do not lower; what is still open stands
    // in the figures under the bar.
    QFont large = amount->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 2.0);
    amount->setFont(large);
    amount->setAlignment(start);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    inner->addWidget(amount);
    auto* due = plainLabel(DebtsListModel::dueText(debt, m_lang), frame, QStringLiteral("dueBadge"));
    due->setStyleSheet(badgeStyle(DebtsListModel::dueColour(debt)));
    auto* dueRow = new QHBoxLayout;
    dueRow->addWidget(due);
    dueRow->addStretch();
    inner->addLayout(dueRow);

    auto* link = new QPushButton(dtr(m_lang, QStringLiteral("view_all_with")), frame);
    link->setObjectName(QStringLiteral("viewAllLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(link, QStringLiteral("QPushButton { color: @primary; border: none; background: transparent; padding: 2px 0px;"
                                       " text-align: start; font-weight: bold; }"
                                       " QPushButton:hover { text-decoration: underline; }"));
    // The link opens nothing itself. It leaves the way Back does, through the question about
    // unsaved input, and the page underneath gets the result.
    connect(link, &QPushButton::clicked, this, [this] { leave(); });
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(link);
    linkRow->addStretch();
    inner->addLayout(linkRow);

    if (debt.note && !debt.note->empty()) {
        auto* note = plainLabel(isolatedText(QString::fromStdString(*debt.note)), frame,
                                QStringLiteral("note"));
        wrapWithin(note);
        note->setAlignment(start);
        LedgioTheme::setSheet(note, QStringLiteral("QLabel { background: @notice; border-radius: 8px; padding: 8px 10px; }"));
        inner->addWidget(note);
    }
    if (debt.attachmentPath) {
        auto* chip = new AttachChip(QString::fromStdString(*debt.attachmentPath), m_lang, false, frame);
        chip->setObjectName(QStringLiteral("debtAttachChip"));
        auto* chipRow = new QHBoxLayout;
        chipRow->addWidget(chip);
        chipRow->addStretch();
        inner->addLayout(chipRow);
    }

    // The bar has its own colour rule: a lent debt uses the lend colour and any other the soon
    // colour, whatever the strip above shows.
    const QColor barColour = debt.isLend() ? DebtPalette::lend() : DebtPalette::soon();
    auto* bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("progress"));
    bar->setRange(0, 1000);
    // The range of 1000 stands for tenths of a percent, and adding 0.5 rounds to the nearest:
    // 66.67 percent gives 666.7, then 667.2, and is cut to 667. QProgressBar ignores a value
    // outside its range, so the percentage has to stay within 0 to 100.
    bar->setValue(static_cast<int>(data.progressPercent(debt) * 10.0 + 0.5));
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    LedgioTheme::setSheet(bar, QStringLiteral("QProgressBar { background: @borderSoft; border: none; border-radius: 5px; }"
                                      " QProgressBar::chunk { background: %1; border-radius: 5px; }")
                           .arg(barColour.name()));
    inner->addWidget(bar);
    auto* figures = new QHBoxLayout;
    auto* paid = plainLabel(dtr(m_lang, debt.isLend() ? QStringLiteral("recovered_label") : QStringLiteral("paid_label"))
                                + QStringLiteral(": ") + isolatedLtr(fmtMoney(data.totalPaid(debt), m_currency)),
                            frame, QStringLiteral("paidLine"));
    figures->addWidget(paid);
    figures->addStretch();
    auto* remaining = plainLabel(dtr(m_lang, QStringLiteral("remaining")) + QStringLiteral(": ")
                                     + isolatedLtr(fmtMoney(data.remaining(debt), m_currency)),
                                 frame, QStringLiteral("remainingLine"));
    remaining->setAlignment(end);
    LedgioTheme::setSheet(remaining, QStringLiteral("color: @owe; font-weight: bold;"));
    figures->addWidget(remaining);
    inner->addLayout(figures);
    return frame;
}

// Builds the lower card with one row for each payment and the remaining sum at its foot. That sum
// comes from the same data.remaining() call as in the main card, so the two agree.
QWidget* DebtDetailScreen::paymentsLog(const Debt& debt, const DebtsData& data)
{
    const Qt::Alignment start =
        (m_lang == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QFrame* frame = card(QStringLiteral("paymentsLog"), nullptr);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(heading(dtr(m_lang, QStringLiteral("payments_log")), frame));
    const std::vector<DebtPayment> payments = data.paymentsFor(debt.id);
    if (payments.empty()) {
        auto* none = plainLabel(dtr(m_lang, QStringLiteral("no_payments")), frame, QStringLiteral("noPayments"));
        LedgioTheme::setSheet(none, QStringLiteral("color: @muted;"));
        column->addWidget(none);
    }
    // The number is the place of the row in the list, counted from 1, and not a stored value. If a
    // payment were missing after a reload, the later ones would move up by one.
    int number = 0;
    for (const DebtPayment& payment : payments) {
        auto* row = new QFrame(frame);
        row->setObjectName(QStringLiteral("paymentRow"));
        // All rows share one object name because the style sheet selects by it; the id in this
        // property is what tells them apart.
        row->setProperty("paymentId", QString::fromStdString(payment.id));
        LedgioTheme::setSheet(row, QStringLiteral("#paymentRow { background: @successTint; border-radius: 10px; }"));
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(12, 8, 12, 8);
        rowColumn->setSpacing(4);
        auto* line = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = plainLabel(dtr(m_lang, QStringLiteral("payment_n")) + QLatin1Char(' ') + QString::number(++number),
                                 row, QStringLiteral("paymentTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        texts->addWidget(title);
        auto* date = plainLabel(fmtDate(payment.paymentDate), row, QStringLiteral("paymentDate"));
        // A date reads left to right, so its side is set outright.
        date->setAlignment(start);
        LedgioTheme::setSheet(date, QStringLiteral("color: @mutedText;"));
        texts->addWidget(date);
        line->addLayout(texts, 1);
        auto* amount = plainLabel(isolatedLtr(fmtSigned(payment.amount, m_currency)), row, QStringLiteral("paymentAmount"));
        LedgioTheme::setSheet(amount, QStringLiteral("color: @lend; font-weight: bold;"));
        line->addWidget(amount);
        rowColumn->addLayout(line);
        if (payment.attachmentPath) {
            auto* chip = new AttachChip(QString::fromStdString(*payment.attachmentPath), m_lang, true, row);
            chip->setObjectName(QStringLiteral("receiptChip"));
            auto* chipRow = new QHBoxLayout;
            chipRow->addWidget(chip);
            chipRow->addStretch();
            rowColumn->addLayout(chipRow);
        }
        column->addWidget(row);
    }
    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(divider, QStringLiteral("color: @border;"));
    column->addWidget(divider);
    auto* remaining = plainLabel(dtr(m_lang, QStringLiteral("remaining")) + QStringLiteral(": ")
                                     + isolatedLtr(fmtMoney(data.remaining(debt), m_currency)),
                                 frame, QStringLiteral("logRemaining"));
    LedgioTheme::setSheet(remaining, QStringLiteral("color: @owe; font-weight: bold;"));
    column->addWidget(remaining);
    return frame;
}

// Builds the form once, for the constructor, and keeps pointers to the parts that change later. It
// calls neither refreshPayment() nor showRecordable(): the first rebuild() that finds the debt
// does so before the form can be used.
QWidget* DebtDetailScreen::newPaymentCard()
{
    QFrame* frame = card(QStringLiteral("newPaymentCard"), m_holder);
    // The field rules are added to what roleSheet() gives for the card, because setting a sheet of
    // their own would leave the card rules out.
    LedgioTheme::setSheet(frame, LedgioTheme::roleSheet(frame)
                         + QStringLiteral(" QLineEdit { border: 1px solid @borderStrong; border-radius: 8px; padding: 8px;"
                                          " background: @card; } QLineEdit:focus { border-color: @primary; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    m_payHeading = heading(dtr(m_lang, QStringLiteral("new_payment")), frame);
    column->addWidget(m_payHeading);
    const QString label = amountLabelText();
    m_amountLabel = plainLabel(label, frame);
    column->addWidget(m_amountLabel);
    m_amount = new QLineEdit(frame);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setMaxLength(24);
    m_amount->setAccessibleName(label);
    // This only suggests a keyboard to the system and refuses no character; the checks in
    // AddDebtRules decide what counts as an amount.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    SelectAllOnFocus::install(m_amount);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { refreshPayment(); });
    // Return follows the state of the button, so the keyboard cannot record an amount that the
    // button would refuse, nor start a second write during the first.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] {
        if (m_record->isEnabled())
            detached(recordPayment());
    });
    column->addWidget(m_amount);
    m_amountProblem = plainLabel(QString(), frame, QStringLiteral("amountProblem"));
    wrapWithin(m_amountProblem);
    LedgioTheme::setSheet(m_amountProblem, QStringLiteral("color: @owe;"));
    m_amountProblem->hide();
    column->addWidget(m_amountProblem);

    // Made without text: refreshPayment() writes the label and the date, and does so again after a
    // change of day or language.
    m_dateButton = new QPushButton(frame);
    m_dateButton->setObjectName(QStringLiteral("paymentDateButton"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_dateButton, QStringLiteral("QPushButton { background: @card; border: 1px solid @borderStrong; border-radius: 8px;"
                                               " padding: 8px 10px; color: @textSoft; text-align: start; }"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { detached(pickPayDate()); });
    column->addWidget(m_dateButton);

    m_proofHeading = heading(dtr(m_lang, QStringLiteral("proof_opt")), frame);
    column->addWidget(m_proofHeading);
    m_attachBox = new QVBoxLayout;
    column->addLayout(m_attachBox);

    m_record = new QPushButton(dtr(m_lang, QStringLiteral("record_payment")), frame);
    m_record->setObjectName(QStringLiteral("recordButton"));
    m_record->setMinimumHeight(46);
    m_record->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_record, QStringLiteral("QPushButton { background: @lend; color: white; border: none; border-radius: 10px;"
                                           " font-weight: bold; font-size: 15px; }"
                                           " QPushButton:disabled { background: @borderStrong; }"));
    connect(m_record, &QPushButton::clicked, this, [this] { detached(recordPayment()); });
    // While the button is off, the line under it says what it waits for.
    column->addLayout(FieldProblem::wrap(m_record));
    // m_payCard is still null here, as this method has not returned yet, so refreshAttachment()
    // falls back to m_holder as parent. Adding the widget to m_attachBox then moves it into this
    // frame.
    refreshAttachment();
    return frame;
}

// Brings the form in line with the typed text and the chosen date. There are two messages:
// amountProblem() speaks about the text, under the field, and recordProblem() about why the button
// is off. It never writes to m_amount, so the textChanged signal that calls it cannot start a
// loop.
void DebtDetailScreen::refreshPayment()
{
    const QString text = m_amount->text();
    const QString problem = AddDebtRules::amountProblem(text, m_lang);
    m_amountProblem->setText(problem);
    m_amountProblem->setVisible(!problem.isEmpty());
    showRecordable();
    m_dateButton->setText(dtr(m_lang, QStringLiteral("payment_date")) + QStringLiteral(": ")
                          + fmtDate(m_payDate));
}

void DebtDetailScreen::showRecordable()
{
    // While a write runs the button is off without a reason shown, so an empty text alone does not
    // mean ready; m_busy has to be tested again for the enabled state.
    const QString missing = m_busy ? QString() : AddDebtRules::recordProblem(m_amount->text(), m_lang);
    m_record->setEnabled(!m_busy && missing.isEmpty());
    FieldProblem::show(m_record, missing, false);
    m_record->setToolTip(missing);
}

// Shows either the chosen picture or the button to add one, built anew from m_payAttachment. Call
// it after each change of that member, or the form shows the old state.
void DebtDetailScreen::refreshAttachment()
{
    emptyLayout(m_attachBox);
    // The callbacks below belong to child widgets and may run late, so they hold a guarded pointer
    // instead of a bare this.
    QPointer<DebtDetailScreen> self(this);
    if (m_payAttachment) {
        auto* box = new QWidget(m_payCard ? m_payCard : m_holder);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new AttachThumb(*m_payAttachment, m_lang, [self] {
            if (!self)
                return;
            // The copy stays in the documents folder; only the page forgets it.
            self->m_payAttachment.reset();
            self->refreshAttachment();
        }, box));
        auto* note = plainLabel(dtr(m_lang, QStringLiteral("compressed")), box, QStringLiteral("compressedNote"));
        LedgioTheme::setSheet(note, QStringLiteral("color: @lend;"));
        column->addWidget(note);
        m_attachBox->addWidget(box);
    } else {
        auto* button = new AttachButton(m_lang, [self] {
            if (self)
                detached(self->attachPayment());
        }, m_payCard ? m_payCard : m_holder);
        m_attachBox->addWidget(button);
    }
}

// The one place that changes m_busy. It locks or frees Settle, Delete and Record together, while
// the amount, the date and the picture stay open to change.
void DebtDetailScreen::setWorking(bool working)
{
    // Set before showRecordable() runs, because that method reads it to decide on the button.
    m_busy = working;
    m_settle->setEnabled(!working);
    m_delete->setEnabled(!working);
    showRecordable();
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Passes on whether a settle succeeded here, so that the page underneath can learn of the change.
void DebtDetailScreen::leave()
{
    detached(close(m_changed));
}

// Closes the page with the given result, or leaves it as it is when the user wants to keep the
// input. The pointer is tested too, because the page may have gone while the question was open.
QCoro::Task<> DebtDetailScreen::close(bool result)
{
    QPointer<DebtDetailScreen> self(this);
    // Typed input is thrown away only when the user agrees.
    const bool mayClose = co_await UnsavedInput::mayClose(this);
    if (self && mayClose)
        Navigator::closeRoute(self, QVariant(result));
}

QCoro::Task<> DebtDetailScreen::recordPayment()
{
    QPointer<DebtDetailScreen> self(this);
    // The text is read again instead of relying on the button, and before the first wait, so the
    // value sent is the one seen at the press. An unreadable amount, a running write or a debt not
    // in the snapshot ends the call with nothing changed.
    const std::optional<double> amount = AddDebtRules::readAmount(m_amount->text());
    if (m_busy || !amount || !debt())
        co_return;
    // Set before the service is called, so a second press during the wait finds m_busy and stops.
    setWorking(true);
    std::optional<std::string> attachment;
    if (m_payAttachment)
        attachment = m_payAttachment->toStdString();
    const ServiceOutcome<DebtPayment> paid = co_await m_service.addPayment(m_debtId, *amount, m_payDate, attachment);
    if (!self)
        co_return;
    if (!paid.ok()) {
        endFailedWrite(paid.failure);
        co_return;
    }
    // The message takes the page as its context, so it is shown before the page closes.
    SnackBar saved = SnackBar::coloured(dtr(m_lang, QStringLiteral("payment_saved")), DebtPalette::lend().rgba());
    saved.durationMs = 2000;
    showAppSnack(this, saved);
    // m_busy is left on: the amount still stands in the field, but while busy it does not count as
    // unsaved.
    Navigator::closeRoute(self, QVariant(true));
}

// Lets the user choose the proof picture. It has its own flag and leaves m_busy alone, so choosing
// a picture does not lock the actions of the page.
QCoro::Task<> DebtDetailScreen::attachPayment()
{
    QPointer<DebtDetailScreen> self(this);
    if (m_attaching)
        co_return;
    // The button stays as it is while the picture is chosen (a second
    // press is refused above): built again, it would lose the keyboard,
    // which comes back to it when the choice is cancelled.
    m_attaching = true;
    const std::optional<QString> path = co_await pickDebtAttachment(this, m_lang);
    if (!self)
        co_return;
    m_attaching = false;
    // A cancelled choice gives no path and changes nothing; the signal below is sent in both
    // cases.
    if (path) {
        m_payAttachment = *path;
        refreshAttachment();
    }
    Q_EMIT attachEnded();
}

// Opens the picker on the local day of the present value. Until a day is picked, m_payDate keeps
// the moment the page was opened; a cancelled pick leaves it alone.
QCoro::Task<> DebtDetailScreen::pickPayDate()
{
    QPointer<DebtDetailScreen> self(this);
    const std::optional<QDate> picked = co_await pickDebtDay(this, m_lang, localDay(m_payDate));
    if (self && picked)
        setPaymentDate(localMidnight(*picked));
}

// Marks the whole debt as done and, unlike the other two writes, keeps the page open to show the
// result.
QCoro::Task<> DebtDetailScreen::settleFull()
{
    QPointer<DebtDetailScreen> self(this);
    if (m_busy)
        co_return;
    setWorking(true);
    const ServiceOutcome<bool> settled = co_await m_service.markDone(m_debtId);
    if (!self)
        co_return;
    if (!settled.ok()) {
        endFailedWrite(settled.failure);
        co_return;
    }
    // The flag is only ever raised. A call that succeeds but answers false does not clear what an
    // earlier one set.
    if (*settled.value)
        m_changed = true;
    // The reload runs while the page is still busy, so the actions do not come back before it has
    // ended.
    co_await reload();
    if (!self)
        co_return;
    setWorking(false);
    Q_EMIT changeEnded();
}

// Asks first, then moves the debt to the trash. The page is marked busy before the question, so no
// payment or settle can start while the dialog is open.
QCoro::Task<> DebtDetailScreen::deleteDebt()
{
    QPointer<DebtDetailScreen> self(this);
    if (m_busy)
        co_return;
    setWorking(true);
    const bool sure = co_await confirmDelete(this, m_lang, dtr(m_lang, QStringLiteral("move_to_trash_q")));
    if (!self)
        co_return;
    // Nothing was written, but the busy state was already on, so it has to be ended here or the
    // buttons would stay off.
    if (!sure) {
        setWorking(false);
        Q_EMIT changeEnded();
        co_return;
    }
    const ServiceOutcome<bool> trashed = co_await m_service.trashDebt(m_debtId);
    if (!self)
        co_return;
    if (!trashed.ok()) {
        endFailedWrite(trashed.failure);
        co_return;
    }
    SnackBar moved;
    moved.message = dtr(m_lang, QStringLiteral("moved_to_trash"));
    showAppSnack(this, moved);
    Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
