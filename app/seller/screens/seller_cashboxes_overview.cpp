/*
 * Builds a page of cards, one for each row that SellerCashboxRows::load returns, and fills it by
 * an asynchronous read. The constructor lays out a title bar and a stack of three pages, then
 * starts the first refresh(). That coroutine fetches the accounts, turns them into rows with the
 * data source and the session lookup, and hands the result to showRows, which throws the old cards
 * away and builds new ones. m_loading lets one read run at a time, and the widget may be destroyed
 * while a read is waiting, so the code after a wait goes through a guarded pointer.
 */
#include "seller/screens/seller_cashboxes_overview.h"
#include "seller/screens/seller_read_failure.h"
#include "kit/emptied_layout.h"
#include "kit/plain_label.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/number_text.h"
#include "seller/seller_service.h"
#include "kit/busy_page.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "seller/seller_source_choice.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Figures with no source: every account closed at 0.
class NoSource : public SellerDataSource
{
public:
    // The same name that forState falls back to when no source is resolved, so both paths agree on
    // it.
    QString dbName() const override { return QStringLiteral("ledgio"); }
    QCoro::Task<ServiceOutcome<SellerBrand>> brand() override { co_return ServiceOutcome<SellerBrand>::done({}); }
    QCoro::Task<ServiceOutcome<std::vector<SellerProduct>>> searchProducts(QString) override
    {
        co_return ServiceOutcome<std::vector<SellerProduct>>::done({});
    }
    QCoro::Task<ServiceOutcome<std::vector<SellerCustomerLite>>> customers() override
    {
        co_return ServiceOutcome<std::vector<SellerCustomerLite>>::done({});
    }
    QCoro::Task<ServiceOutcome<double>> oldCreditFor(QString, QString) override
    {
        co_return ServiceOutcome<double>::done(0.0);
    }
    QCoro::Task<ServiceOutcome<>> recordSale(SellerSale) override
    {
        // Reads here succeed with empty values, but a write has to fail: reporting success would
        // tell the caller that a sale was stored when nothing keeps it.
        co_return SellerRefusal::outcome(SellerRefusal::kStoreFailed);
    }
    QCoro::Task<ServiceOutcome<>> recordReturn(SellerReturn) override
    {
        co_return SellerRefusal::outcome(SellerRefusal::kStoreFailed);
    }
    QCoro::Task<ServiceOutcome<std::vector<SellerInvoiceLite>>> recentSellerInvoices(QString) override
    {
        co_return ServiceOutcome<std::vector<SellerInvoiceLite>>::done({});
    }
    QCoro::Task<ServiceOutcome<SellerDayTotals>> totalsForSeller(QString, DateTime) override
    {
        co_return ServiceOutcome<SellerDayTotals>::done({});
    }
};

}  // namespace

// A null source is replaced by NoSource in the initialiser list, so m_source is set for the whole
// life of the widget and refresh() passes it on without a check.
SellerCashboxesOverview::SellerCashboxesOverview(std::shared_ptr<SellerDataSource> source,
                                                 SellerCashboxRows::OpenSessionLookup openSession, QString language,
                                                 QString currency, QWidget* parent)
    : QWidget(parent),
      m_source(source ? std::move(source) : std::make_shared<NoSource>()),
      m_openSession(std::move(openSession)),
      m_language(std::move(language)),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("sellerCashboxesOverview"));
    setAccessibleName(t(QStringLiteral("title")));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    // The close callback is held by the title bar, so it takes a guarded pointer and does nothing
    // once this page is gone.
    QPointer<SellerCashboxesOverview> self(this);
    auto* bar = new PageTitleBar(t(QStringLiteral("title")), [self] {
        if (self)
            Navigator::closeRoute(self.data());
    }, LedgioLocalizations::t(m_language, QStringLiteral("sale"), QStringLiteral("close")), this);
    auto* reload = new QToolButton(bar);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setIcon(GlyphIcon::make(QStringLiteral("⟳"), LedgioTheme::colour(ColourRole::Primary)));
    reload->setAutoRaise(true);
    reload->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("refresh")));
    reload->setAccessibleName(reload->toolTip());
    bar->addTrailing(reload);
    column->addWidget(bar);
    // The click does not wait for the read. Clicking again while one runs is harmless, because
    // refresh() returns at once when m_loading is set.
    connect(reload, &QToolButton::clicked, this, [this] { detached(refresh()); });
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, [this] { detached(refresh()); });

    m_stack = new QStackedWidget(this);
    // The order of the addWidget calls fixes the page numbers: 0 is the busy page, 1 the empty
    // text, 2 the scrolled cards. showRows selects 1 and 2 by number, so a page added in between
    // would make it show the wrong one.
    m_stack->addWidget(busyPage(QStringLiteral("loading"), m_stack));
    auto* empty = plainLabel(t(QStringLiteral("empty")), m_stack, QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(empty, QStringLiteral("color: @muted;"));
    m_stack->addWidget(empty);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_cards = new QVBoxLayout(list);
    m_cards->setContentsMargins(0, 8, 0, 8);
    m_cards->setSpacing(10);
    // The stretch stays the last item and pushes the cards to the top. showRows counts on it when
    // it works out where to insert a card.
    m_cards->addStretch();
    scroll->setWidget(list);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    // Started last on purpose: a QCoro task runs straight away up to its first real wait, so
    // showRows could already need m_stack and m_cards here.
    detached(refresh());
}

SellerCashboxesOverview* SellerCashboxesOverview::forState(const AppState& state, QWidget* parent)
{
    std::shared_ptr<SellerDataSource> source = resolveSellerDataSource(state);
    // The name is read before the next statement moves the source away; after the move the pointer
    // would be null.
    const QString dbName = source ? source->dbName() : QStringLiteral("ledgio");
    return new SellerCashboxesOverview(std::move(source), SellerCashboxRows::storedSessions(dbName), state.language(),
                                       state.currency(), parent);
}

QString SellerCashboxesOverview::t(const QString& key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("cashboxes"), key);
}

// Reads in two steps, accounts first and then their rows, and touches the widget again only after
// both are over. A failure in either step ends in the same message.
QCoro::Task<> SellerCashboxesOverview::refresh()
{
    // A call during a running read is dropped, not queued: the caller gets a finished task, and
    // the read under way will update the page.
    if (m_loading)
        co_return;
    m_loading = true;
    QPointer<SellerCashboxesOverview> self(this);
    // The copies live in the coroutine's own frame, so the source and the lookup stay usable
    // during the waits even if the widget and its members are destroyed meanwhile.
    const auto source = m_source;
    const auto openSession = m_openSession;
    auto accounts = co_await SellerService::instance().all();
    // Starts out as the failure of the accounts read. If that read succeeded the value is replaced
    // below, otherwise its detail reaches the single error branch.
    ServiceOutcome<std::vector<SellerCashboxRow>> rows = ServiceOutcome<std::vector<SellerCashboxRow>>::failedAs(accounts);
    if (accounts.ok())
        rows = co_await SellerCashboxRows::load(std::move(*accounts.value), source, openSession, Clock::now());
    // The page may have been closed during either wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so a failed read can be tried again with the button
    // or F5.
    self->m_loading = false;
    if (!rows.ok()) {
        // The ring stays at the first loading, the last rows on a refresh.
        showReadFailure(self, self->m_language, rows.detail);
        co_return;
    }
    self->showRows(*rows.value);
}

void SellerCashboxesOverview::showRows(const std::vector<SellerCashboxRow>& rows)
{
    // The old cards go before the test for no rows, so an empty result leaves none of them behind
    // the empty text.
    emptyLayout(m_cards, 1);
    if (rows.empty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    QWidget* parent = m_cards->parentWidget();
    for (const SellerCashboxRow& row : rows) {
        auto* card = new QFrame(parent);
        card->setObjectName(QStringLiteral("cashboxCard"));
        // The selector names the card because QLabel is itself a QFrame: a bare QFrame rule would
        // draw the border and background around the labels inside as well.
        LedgioTheme::setSheet(card, QStringLiteral("QFrame#cashboxCard { background: @card; border: 1px solid @border;"
                                           " border-radius: 12px; }"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 10, 14, 12);
        auto* head = new QHBoxLayout;
        const QString name = row.account.name;
        // The badge shows the first letter in upper case, so "karim" gives "K", and an account
        // with no name gets a question mark.
        auto* badge = plainLabel(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), card,
                                 QStringLiteral("cardBadge"));
        // A side of 36 with the corner radius of 18 set below makes a circle; change the two
        // together.
        badge->setFixedSize(36, 36);
        badge->setAlignment(Qt::AlignCenter);
        LedgioTheme::setSheet(badge, QStringLiteral("background: @primary; color: white; border-radius: 18px; font-weight: bold;"));
        head->addWidget(badge);
        auto* nameLabel = plainLabel(isolatedText(name), card, QStringLiteral("cardName"));
        QFont bold = nameLabel->font();
        bold.setBold(true);
        nameLabel->setFont(bold);
        head->addWidget(nameLabel, 1);
        // One colour for the lock and the state word. It is resolved here because the icon and the
        // plain style sheet below need an actual colour, not a theme placeholder.
        const QColor stateColour(row.open ? LedgioTheme::rgb(ColourRole::SuccessText) : LedgioTheme::rgb(ColourRole::MutedText));
        auto* lock = new QLabel(card);
        lock->setPixmap(GlyphIcon::make(row.open ? QStringLiteral("🔓") : QStringLiteral("🔒"), stateColour)
                            .pixmap(18, 18));
        head->addWidget(lock);
        auto* state = plainLabel(t(row.open ? QStringLiteral("open") : QStringLiteral("closed")), card,
                                 QStringLiteral("cardState"));
        state->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(stateColour.name()));
        head->addWidget(state);
        column->addLayout(head);

        auto* figures = new QGridLayout;
        // Puts a caption in row 0 and its value in row 1 of grid column "at". It captures by
        // reference, so it must not be kept beyond this pass of the loop.
        auto figure = [&](int at, const QString& label, const QString& value, const QString& valueName) {
            auto* caption = plainLabel(label, card);
            LedgioTheme::setSheet(caption, QStringLiteral("color: @mutedText; font-size: 11px;"));
            figures->addWidget(caption, 0, at);
            auto* number = plainLabel(value, card, valueName);
            number->setStyleSheet(QStringLiteral("font-weight: bold;"));
            // An isolated figure has no side of its own: it sits under its caption.
            for (QLabel* label : {caption, number})
                label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute
                                    | (card->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
            figures->addWidget(number, 1, at);
        };
        figure(0, t(QStringLiteral("today")), isolatedLtr(shownMoney(row.todaySales(), m_currency)),
               QStringLiteral("cardToday"));
        figure(1, t(QStringLiteral("net")), isolatedLtr(shownMoney(row.boxNet(), m_currency)),
               QStringLiteral("cardNet"));
        // The count has no caption, but the empty one still fills row 0, so the text lines up with
        // the two amounts. A count of 12 reads as 12, a space and the translated word.
        figure(2, QString(), isolatedLtr(QString::number(row.totals.invoiceCount)) + QLatin1Char(' ')
                                 + t(QStringLiteral("invoices")),
               QStringLiteral("cardInvoices"));
        column->addLayout(figures);
        // Inserts just before the stretch and so keeps the order of the rows: with only the
        // stretch the count is 1 and the first card goes to index 0, then the count is 2 and the
        // next goes to index 1.
        m_cards->insertWidget(m_cards->count() - 1, card);
    }
    m_stack->setCurrentIndex(2);
}

}  // namespace ledgio
