/*
 * Shows one customer's balance and entries, and lets the user add an entry in either direction.
 * The constructor builds the fixed parts, and refresh then fills in whatever depends on the
 * record: name, balance, colour, rows and the choice between table and empty message. A new entry
 * goes from a button through addTransaction to a sheet, whose callback writes it to the record,
 * refreshes the screen and then tells the owner through m_onChanged. A change to the record shows
 * here only once refresh has run.
 */
#include "screens/customer_detail_screen.h"

#include "l10n/app_localizations.h"
#include "layouts/desktop_layout.h"
#include "models/customer_record.h"
#include "models/party_entries_model.h"
#include "providers/app_state.h"
#include "utils/number_text.h"
#include "utils/snack.h"
#include "widgets/amount_note_sheet.h"
#include "widgets/navigator.h"
#include "widgets/page_title_bar.h"
#include "widgets/record_row_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ledgio {

namespace {

// Green stands for money owed to the user and red for money the user owes, on the buttons, the
// sheet and the balance card alike.
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);

QPushButton* coloredButton(const QString& text, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "border-radius: 8px; padding: 6px 14px; }")
                              .arg(color.name()));
    return button;
}

}  // namespace

CustomerDetailScreen::CustomerDetailScreen(AppState& state, Record& customer, QString currency,
                                           std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_state(state), m_customer(customer), m_currency(std::move(currency)),
      m_language(state.language()), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("customerDetailScreen"));
    setAutoFillBackground(true);
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = new PageTitleBar(CustomerRecord::nameOf(m_customer), [this] { Navigator::closeRoute(this); },
                               t("close"), this);
    column->addWidget(m_title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    m_card = new QWidget(this);
    // refresh styles the card through this name, so the two must match or the card loses its
    // background.
    m_card->setObjectName(QStringLiteral("balanceCard"));
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    auto* cardTitle = new QLabel(t("balance"), m_card);
    m_balance = new QLabel(m_card);
    m_balance->setObjectName(QStringLiteral("balanceValue"));
    QFont big = m_balance->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_balance->setFont(big);
    m_caption = new QLabel(m_card);
    m_caption->setObjectName(QStringLiteral("balanceCaption"));
    for (QLabel* label : {cardTitle, m_balance, m_caption}) {
        label->setAlignment(Qt::AlignCenter);
        cardColumn->addWidget(label);
    }
    content->addWidget(m_card);

    auto* buttons = new QHBoxLayout();
    m_theyOweMe = coloredButton(QStringLiteral("↑ ") + t("amount_for_him"), kGreen, this);
    m_theyOweMe->setObjectName(QStringLiteral("theyOweMeButton"));
    m_iOweThem = coloredButton(QStringLiteral("↓ ") + t("amount_for_me"), kRed, this);
    m_iOweThem->setObjectName(QStringLiteral("iOweThemButton"));
    // The flag is the direction of the entry: true when the customer owes the user, false when the
    // user owes the customer.
    connect(m_theyOweMe, &QPushButton::clicked, this, [this] { addTransaction(true); });
    connect(m_iOweThem, &QPushButton::clicked, this, [this] { addTransaction(false); });
    buttons->addWidget(m_theyOweMe);
    buttons->addWidget(m_iOweThem);
    content->addLayout(buttons);

    auto* heading = new QLabel(t("transaction_history"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    content->addWidget(heading);

    m_model = new PartyEntriesModel(m_customer, PartyEntriesModel::Kind::Customer, m_currency, this);
    // Holds the table and the empty message as two pages, of which refresh shows one.
    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("entryRows"));
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, so the view is passed as its parent to have
    // it deleted along with it.
    m_view->setItemDelegate(new RecordRowDelegate(t("edit"), t("delete"), m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setShowGrid(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // Rows share one fixed height of 56, so the header need not measure their contents.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(56);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->setAccessibleName(t("transaction_history"));
    m_body->addWidget(m_view);
    m_empty = new QLabel(t("no_debts"), m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);

    // The title bar may have no back button, and the tab chain then starts at the first action.
    // The pairs are set in order, each one starting from the widget that ended the one before.
    if (m_title->backButton())
        setTabOrder(m_title->backButton(), m_theyOweMe);
    setTabOrder(m_theyOweMe, m_iOweThem);
    setTabOrder(m_iOweThem, m_view);
    // Comes last because it uses the title, card, model and stack built above.
    refresh();
}

// Gives the message only while its page is the one shown; with rows in the table the result is an
// empty string.
QString CustomerDetailScreen::emptyText() const
{
    return m_body->currentWidget() == m_empty ? m_empty->text() : QString();
}

void CustomerDetailScreen::refresh()
{
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    m_title->setTitle(CustomerRecord::nameOf(m_customer));
    const double balance = CustomerRecord::balanceOf(m_customer);
    // Zero counts as the customer's side, so a settled account is green with the "owes_me"
    // caption. A balance of -25.5 is shown as 25.5 in red with "i_owe": colour and caption carry
    // the sign that fabs removes.
    const QColor color = balance >= 0 ? kGreen : kRed;
    m_balance->setText(formatMoney(std::fabs(balance), 2, m_currency));
    m_caption->setText(balance >= 0 ? t("owes_me") : t("i_owe"));
    m_card->setStyleSheet(QStringLiteral("#balanceCard { background: %1; border-radius: 12px; } QLabel { color: white; }")
                              .arg(color.name()));
    // The rows must be reloaded before they are counted, or the first entry added would leave the
    // empty message on show.
    m_model->reload();
    // The cast gives both branches one pointer type, since a table view and a label have no common
    // type the compiler would pick for itself.
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_view) : m_empty);
}

void CustomerDetailScreen::addTransaction(bool theyOweMe)
{
    auto t = [this](const char* key) { return LedgioLocalizations::t(m_language, QString::fromLatin1(key)); };
    QPointer<CustomerDetailScreen> self(this);
    const QString title = theyOweMe ? t("amount_for_him") : t("amount_for_me");
    const QColor color = theyOweMe ? kGreen : kRed;
    // Copied into locals because [=] would otherwise capture `this` for each member used, and the
    // sheet's callbacks would then depend on the screen being alive.
    const QString language = m_language;
    const QString currency = m_currency;
    const QString added = t("transaction_added");
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new AmountNoteSheet(language, title, color, currency,
                                   [self, theyOweMe, added](double amount, const QString& note) {
                                       // The sheet calls back when the user confirms, by which
                                       // time the screen may have gone; nothing is recorded then.
                                       if (!self)
                                           return;
                                       // The entry is written first, so that both refresh and the
                                       // owner's callback see the new balance. The callback is
                                       // optional and is tested before the call.
                                       CustomerRecord::addEntry(self->m_customer, theyOweMe, amount, note, Clock::now());
                                       self->refresh();
                                       if (self->m_onChanged)
                                           self->m_onChanged();
                                       SnackBar bar;
                                       bar.message = added;
                                       bar.background = QColor::fromRgba(SnackBar::kSuccess);
                                       showAppSnack(self, bar);
                                   },
                                   sheet);
    });
}

}  // namespace ledgio
