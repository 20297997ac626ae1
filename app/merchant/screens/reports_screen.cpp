/*
 * Shows the shop's figures for a chosen period as eight cards in two columns, under a row of
 * period chips. The constructor builds the chips and the empty cards once; refresh() then works
 * out all figures in one go and writes text, colour and icon tint into the existing cards. It runs
 * at the end of construction, when a period is set and each time the screen is shown. A card is
 * tied to its figure by its key, which has to agree between the card table and the branches of
 * refresh().
 */
#include "merchant/screens/reports_screen.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "core/number_text.h"
#include "kit/elided_label.h"
#include "kit/glyph_icon.h"
#include "kit/page_title_bar.h"

#include "kit/choice_button.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {


// The key has three uses: it names the translated title, it ends the card's object name, and
// refresh() picks the figure by it.
struct CardKind
{
    const char* key;
    const char* icon;
};

// The order here is the order on the screen, two cards to a row. "saved_invoices" has no branch of
// its own in refresh() and takes the last else, so a new key added without a branch would show the
// invoice count.
const CardKind kCards[] = {
    {"total_sales", "🛒"}, {"total_paid", "✅"},   {"total_debts", "⏳"},  {"profits", "📈"},
    {"total_expenses", "💸"}, {"net_profit", "💰"}, {"inventory", "📦"}, {"saved_invoices", "🧾"},
};

QString chipStyle()
{
    return LedgioTheme::outlineChipSheet();
}

}  // namespace

// The three lists are kept as references and read again at each refresh, so they have to outlive
// the screen. Language and currency are the screen's own copies and stay as they were given.
ReportsScreen::ReportsScreen(AppState& state, const RecordList& sales, const RecordList& expenses,
                             const RecordList& products, QString language, QString currency, QWidget* parent)
    : QWidget(parent), m_state(state), m_sales(sales), m_expenses(expenses), m_products(products),
      m_language(std::move(language)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("reportsScreen"));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
            new PageTitleBar(LedgioLocalizations::t(m_language, QStringLiteral("reports")), {}, QString(), this));

    auto* chipRow = new QHBoxLayout();
    chipRow->setContentsMargins(16, 0, 16, 0);
    chipRow->setSpacing(8);
    auto* group = new QButtonGroup(this);
    // Chips are appended in the order of periodKeys(), and periodChip() relies on that to find a
    // chip by the index of its key.
    for (const QString& key : PeriodReport::periodKeys()) {
        auto* chip = new ChoiceButton(LedgioLocalizations::t(m_language, key), this);
        chip->setObjectName(QStringLiteral("period_") + key);
        LedgioTheme::setSheet(chip, chipStyle());
        chip->setChecked(key == m_period);
        group->addButton(chip);
        m_chips << chip;
        chipRow->addWidget(chip);
        // The key is captured by value because the loop's reference ends with the loop, long
        // before a click.
        connect(chip, &QPushButton::clicked, this, [this, key] { setPeriod(key); });
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* grid = new QWidget(scroll);
    auto* cards = new QGridLayout(grid);
    cards->setContentsMargins(16, 8, 16, 16);
    cards->setSpacing(12);
    int at = 0;
    for (const CardKind& kind : kCards) {
        auto* card = new QFrame(grid);
        card->setObjectName(QStringLiteral("card_") + QString::fromLatin1(kind.key));
        card->setFrameShape(QFrame::StyledPanel);
        card->setMinimumHeight(96);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        // A picture, not a text: a reader hears the card's title and figure only.
        auto* icon = new QLabel(card);
        icon->setPixmap(GlyphIcon::make(QString::fromUtf8(kind.icon)).pixmap(26, 26));
        icon->setFixedSize(44, 44);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        auto* text = new QVBoxLayout();
        auto* title = new QLabel(LedgioLocalizations::t(m_language, QString::fromLatin1(kind.key)), card);
        title->setWordWrap(true);
        // Room for two lines of the title's font and two pixels more, so a long translation cannot
        // make one card taller than that allows.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        title->setStyleSheet(QStringLiteral("color: grey;"));
        auto* value = new ElidedLabel(QString(), card);
        value->setObjectName(QStringLiteral("value"));
        QFont bold = value->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.4);
        value->setFont(bold);
        text->addWidget(title);
        text->addWidget(value);
        row->addLayout(text, 1);
        // The running number gives the cell: the fifth card has number 4 and goes to row 2, column
        // 0.
        cards->addWidget(card, at / 2, at % 2);
        // Text and colour stay empty until the refresh at the end of the constructor fills them.
        // The two label pointers are kept so that later refreshes change the labels in place.
        m_cards.push_back(Card{QString::fromLatin1(kind.key), QString(), value, icon, QColor()});
        ++at;
    }
    // An empty row below the cards takes the spare height, so the cards stay at the top. Eight
    // cards fill rows 0 to 3, and the stretch goes to row 8 / 2 + 1 = 5.
    cards->setRowStretch(at / 2 + 1, 1);
    scroll->setWidget(grid);
    column->addWidget(scroll, 1);
    refresh();
}

QPushButton* ReportsScreen::periodChip(const QString& period) const
{
    // An unknown period has index -1 and gives a null pointer, so callers have to check the
    // result.
    const auto at = PeriodReport::periodKeys().indexOf(period);
    return at >= 0 ? m_chips.value(at) : nullptr;
}

void ReportsScreen::setPeriod(const QString& period)
{
    m_period = period;
    // The chips are set here as well, so that they follow when the period is set from code and not
    // by a click. setChecked does not emit clicked, so this does not call back into setPeriod.
    for (QPushButton* chip : m_chips)
        chip->setChecked(chip == periodChip(period));
    refresh();
}

void ReportsScreen::showEvent(QShowEvent* event)
{
    // Sales, the date or the role may have changed while the screen was hidden, so the figures are
    // renewed before it appears.
    refresh();
    QWidget::showEvent(event);
}

QString ReportsScreen::valueText(const QString& titleKey) const
{
    // This gives the text as worked out, without the direction marks that refresh() may add to the
    // label. An unknown key gives an empty string.
    for (const Card& card : m_cards) {
        if (card.key == titleKey)
            return card.text;
    }
    return {};
}

QColor ReportsScreen::valueColor(const QString& titleKey) const
{
    // An unknown key gives an invalid colour, which a caller can tell with isValid().
    for (const Card& card : m_cards) {
        if (card.key == titleKey)
            return card.color;
    }
    return {};
}

void ReportsScreen::refresh()
{
    // All cards share this one result, so they describe the same moment and the same period.
    const auto figures = PeriodReport::compute(m_sales, m_expenses, m_products, m_period, Clock::now());
    const UserRole role = m_state.role();
    const bool profit = PeriodReport::showsProfit(role);
    const bool expenses = PeriodReport::showsExpenses(role);
    const QString locked = PeriodReport::lockedText();
    auto money = [this](double value) { return shownMoney(value, m_currency); };
    for (Card& card : m_cards) {
        QString text;
        if (card.key == QLatin1String("total_sales")) {
            text = money(figures.totalSales);
            card.color = LedgioTheme::colour(ColourRole::Primary);
        } else if (card.key == QLatin1String("total_paid")) {
            text = money(figures.totalPaid);
            card.color = LedgioTheme::colour(ColourRole::SuccessText);
        } else if (card.key == QLatin1String("total_debts")) {
            text = money(figures.debts);
            // Red is kept for money really owed: debts of 12.5 show in the danger colour, debts of
            // 0 in the muted one.
            card.color = figures.debts > 0 ? LedgioTheme::colour(ColourRole::DangerText) : LedgioTheme::colour(ColourRole::MutedText);
        } else if (card.key == QLatin1String("profits")) {
            // A role that may not see profits gets the locked text in place of the figure. The net
            // profit card follows the same flag, and the expenses card has one of its own.
            text = profit ? money(figures.profit) : locked;
            card.color = LedgioTheme::colour(ColourRole::SuccessText);
        } else if (card.key == QLatin1String("total_expenses")) {
            text = expenses ? money(figures.expenses) : locked;
            card.color = LedgioTheme::colour(ColourRole::DangerText);
        } else if (card.key == QLatin1String("net_profit")) {
            text = profit ? money(figures.netProfit) : locked;
            card.color = figures.netProfit >= 0 ? LedgioTheme::colour(ColourRole::SuccessText) : LedgioTheme::colour(ColourRole::DangerText);
        } else if (card.key == QLatin1String("inventory")) {
            text = QStringLiteral("%1 %2").arg(figures.products).arg(LedgioLocalizations::t(m_language, QStringLiteral("total_items")));
            card.color = LedgioTheme::colour(ColourRole::Primary);
        } else {
            text = QStringLiteral("%1 %2")
                           .arg(figures.invoices)
                           .arg(LedgioLocalizations::t(m_language, QStringLiteral("invoices")));
            card.color = LedgioTheme::colour(ColourRole::BrownDeep);
        }
        card.text = text;
        // A left-to-right figure keeps its order ("-5.00 USD") in a right-to-left card.
        const bool isolate = layoutDirection() == Qt::RightToLeft && !text.isRightToLeft();
        // U+200E, the left-to-right mark, goes on both sides of the shown text. card.text stays
        // without it for valueText().
        card.value->setText(isolate ? QChar(0x200E) + text + QChar(0x200E) : text);
        card.value->setToolTip(text);
        QPalette palette = card.value->palette();
        palette.setColor(QPalette::WindowText, card.color);
        card.value->setPalette(palette);
        QColor tint = card.color;
        // An alpha of 36 out of 255 is about 14 percent, so the circle behind the icon is a pale
        // form of the figure's colour. Its radius of 22 is half of the icon's 44 pixels, which
        // makes it round.
        tint.setAlpha(36);
        card.icon->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 22px;")
                                     .arg(tint.red())
                                     .arg(tint.green())
                                     .arg(tint.blue())
                                     .arg(tint.alpha()));
    }
}

}  // namespace ledgio
