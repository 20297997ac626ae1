/*
 * Shows a scrollable page with two service cards and keeps a count of urgent debts on one of them.
 * buildPortal fills the scroll area at construction and again on a language change, and ends by
 * calling arrangeCards and showBadge so that the new widgets pick up the current width and the
 * last count. The count comes from DebtsService through loadDebtsBadge into m_urgent and m_book,
 * and showBadge carries it to the label. A load follows construction, a change reported by the
 * service, the closing of the debts list and the dashboard's debtsClosed signal.
 */
#include "personal/screens/personal_screen.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "kit/block_meter.h"
#include "kit/chevron_label.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"
#include "personal/screens/personal_dashboard.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/personal_widgets.h"
#include "kit/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>

#include <functional>

namespace ledgio {

namespace {

// Compared with the room arrangeCards works out, not with the screen's own width: once the 48
// pixels of side margins are taken off, the cards sit side by side from a screen width of 668.
constexpr int kSideBySideWidth = 620;
// Caps both the portal widget and the room arrangeCards counts on, so the two must go on sharing
// this value.
constexpr int kPortalWidth = 760;

using personal_ui::plainLabel;

}  // namespace

PersonalScreen::PersonalScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_lang(state.language())
{
    setObjectName(QStringLiteral("PersonalScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // The body follows the viewport's width, which lets the stretches in buildPortal centre the
    // portal. With the horizontal bar off, content that insisted on more width could not be
    // reached by scrolling.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAccessibleName(ptr(m_lang, QStringLiteral("sectionTitle")));
    outer->addWidget(m_scroll);
    // Must come before anything can resize the screen: arrangeCards uses m_cardsLayout without a
    // null check.
    buildPortal();
    // A new language is taken in place, so that a page open over the portal stays open.
    connect(&m_state, &AppState::changed, this, [this] {
        // The signal does not say what changed, so the stored language is compared; otherwise a
        // change to something else would rebuild the whole portal too.
        if (m_lang == m_state.language())
            return;
        m_lang = m_state.language();
        buildPortal();
    });
    connect(&DebtsService::instance(), &DebtsService::changedElsewhere, this, [this] { detached(loadDebtsBadge()); });
    // Read once the portal is in place, so that whoever waits for the badge
    // hears about it however quickly the store answers.
    QMetaObject::invokeMethod(this, [this] { detached(loadDebtsBadge()); }, Qt::QueuedConnection);
}

void PersonalScreen::buildPortal()
{
    // The cards and labels inherit this direction from the screen, so it is set again on each
    // rebuild.
    setLayoutDirection(m_lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    m_scroll->setAccessibleName(ptr(m_lang, QStringLiteral("sectionTitle")));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("portal"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(24, 32, 24, 32);
    // The portal's stretch of 100 against 1 on each side gives it nearly the whole row until it
    // reaches its maximum width. On a screen 1000 wide, 952 remain within the margins: the portal
    // takes 760 and each side 96.
    auto* portal = new QWidget(body);
    portal->setMaximumWidth(kPortalWidth);
    auto* column = new QVBoxLayout(portal);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    row->addStretch(1);
    row->addWidget(portal, 100);
    row->addStretch(1);

    // Pairs with the stretch of 2 at the bottom: about a third of the spare height goes above the
    // content and two thirds below, which sets it a little over the middle.
    column->addStretch(1);
    auto* badge = plainLabel(QStringLiteral("👤"), portal, QStringLiteral("portalBadge"));
    badge->setFixedSize(72, 72);
    badge->setAlignment(Qt::AlignCenter);
    // The radius is half of the fixed 72 pixel side, which makes the square a circle; change the
    // two together.
    LedgioTheme::setSheet(badge, QStringLiteral("QLabel { background: @primary; color: white; border-radius: 36px; font-size: 32px; }"));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* title = plainLabel(ptr(m_lang, QStringLiteral("sectionTitle")), portal, QStringLiteral("portalTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    column->addWidget(title);
    auto* line = plainLabel(ptr(m_lang, QStringLiteral("choose_service")), portal, QStringLiteral("portalLine"));
    line->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(line, QStringLiteral("color: @mutedText;"));
    column->addWidget(line);
    column->addSpacing(12);

    // serviceCard parents its buttons to m_cards, so this has to be the new container before the
    // first card is made.
    m_cards = new QWidget(portal);
    m_cards->setObjectName(QStringLiteral("serviceCards"));
    m_cardsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(16);
    QPointer<PersonalScreen> self(this);
    m_cardsLayout->addWidget(serviceCard(QStringLiteral("accountsCard"), QStringLiteral("👛"),
                                         ptr(m_lang, QStringLiteral("personalAccounts")),
                                         ptr(m_lang, QStringLiteral("personalAccountsSub")),
                                         [self] {
                                             if (self)
                                                 detached(self->openAccounts());
                                         },
                                         nullptr),
                             1);
    m_cardsLayout->addWidget(serviceCard(QStringLiteral("debtsCard"), QStringLiteral("⇄"),
                                         ptr(m_lang, QStringLiteral("transactions")),
                                         dtr(m_lang, QStringLiteral("debts_sub")),
                                         [self] {
                                             if (self)
                                                 detached(self->openDebts());
                                         },
                                         &m_debtsBadge),
                             1);
    column->addWidget(m_cards);
    column->addStretch(2);
    // setWidget would delete the previous body at once. Taking it out first leaves the deletion to
    // deleteLater, so an event still being handled by one of the old cards can finish. On the
    // first build there is nothing to take.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(body);
    if (old)
        old->deleteLater();
    // The new layout starts out left to right whatever the width, and the new badge label starts
    // out empty and hidden. These two calls bring both up to date without another load.
    arrangeCards();
    showBadge();
}

// Makes one card as a button with its own layout: icon, title over subtitle, an optional badge and
// a chevron. A null `badge` means a card without a count; otherwise the pointer it leads to
// receives the new label, replacing the one from the previous build.
QWidget* PersonalScreen::serviceCard(const QString& name, const QString& icon, const QString& title,
                                     const QString& subtitle, std::function<void()> onClick, QLabel** badge)
{
    auto* card = new personal_ui::CardButton(m_cards);
    card->setObjectName(name);
    card->setAccessibleName(title);
    card->setAccessibleDescription(subtitle);
    // The card's words take the page's text colour, not the white of filled buttons.
    LedgioTheme::setSheet(card, QStringLiteral("QPushButton#%1 { background: palette(base); color: %2;"
                                       " border: 1px solid @border; border-radius: 16px; text-align: start; }"
                                       " QPushButton#%1:hover { border-color: @primary; }"
                                       " QPushButton#%1:focus { border: 2px solid @primary; }").arg(name, QApplication::palette().color(QPalette::WindowText).name()));
    // An empty std::function throws when called, hence the test.
    connect(card, &QPushButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    card->setMinimumHeight(96);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* iconLabel = plainLabel(icon, card);
    iconLabel->setFixedSize(52, 52);
    iconLabel->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(iconLabel, QStringLiteral("QLabel { background: @primary/36; color: @primary; border-radius: 26px; font-size: 24px; }"));
    row->addWidget(iconLabel);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = plainLabel(title, card, QStringLiteral("cardTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(QApplication::palette().color(QPalette::WindowText).name()));
    // Ignored keeps the text's own width out of the card's size, so a long title cannot push the
    // card wider than its column.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(heading);
    auto* sub = plainLabel(subtitle, card, QStringLiteral("cardSubtitle"));
    LedgioTheme::setSheet(sub, QStringLiteral("color: @mutedText;"));
    wrapWithin(sub);
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    if (badge) {
        // The object name follows from the card's: "debtsCard" less its last four letters gives
        // "debts", and so "debtsBadge".
        auto* count = plainLabel(QString(), card, name.chopped(4) + QStringLiteral("Badge"));
        LedgioTheme::setSheet(count, QStringLiteral("QLabel { background: @owe; color: white; border-radius: 11px; padding: 2px 8px;"
                                            " font-weight: bold; }"));
        count->setToolTip(ptr(m_lang, QStringLiteral("urgent_tip")));
        // With a height of 22 and a radius of 11 the ends are fully round. The minimum width keeps
        // a single digit from being narrower than it is tall, while longer numbers widen the
        // badge.
        count->setFixedHeight(22);
        count->setMinimumWidth(22);
        count->setAlignment(Qt::AlignCenter);
        count->hide();
        row->addWidget(count, 0, Qt::AlignVCenter);
        *badge = count;
    }
    // Has to be added before the loop below, which reaches just the labels that exist when it
    // runs.
    auto* chevron = new ChevronLabel(card);
    LedgioTheme::setSheet(chevron, QStringLiteral("color: @muted; font-size: 22px;"));
    row->addWidget(chevron);
    // The card's words are labels inside it: clicks go through them to the card.
    for (QLabel* label : card->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

void PersonalScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeCards();
}

void PersonalScreen::arrangeCards()
{
    // The width the cards may take: the portal's, within the page's margins.
    const int available = std::min(width() - 48, kPortalWidth);
    // A screen 700 wide leaves 652, enough for a row; one 650 wide leaves 602, so the cards are
    // stacked. Qt mirrors LeftToRight in a right-to-left page, so Arabic needs no case of its own
    // here.
    const bool sideBySide = available >= kSideBySideWidth;
    const QBoxLayout::Direction direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_cardsLayout->direction() != direction)
        m_cardsLayout->setDirection(direction);
}

QCoro::Task<> PersonalScreen::loadDebtsBadge()
{
    // The screen may be destroyed during the wait, so no member may be touched after it until this
    // pointer has been tested.
    QPointer<PersonalScreen> self(this);
    ServiceOutcome<DebtsData> data = co_await DebtsService::instance().load();
    if (!self)
        co_return;
    // Without the book no badge shows; the list itself tells why it cannot read it.
    m_urgent = data.ok() ? data.value->urgentCount() : 0;
    // The urgent count was read above, before the move takes the book out of the outcome. A failed
    // load clears the earlier book, so that book() and the count of 0 agree.
    if (data.ok())
        m_book = std::move(*data.value);
    else
        m_book.reset();
    showBadge();
    BlockMeter::markWhenWindowPainted(this, QStringLiteral("portal with figures"));
    // Emitted after a failed load as well, once m_urgent and m_book are set; a listener tells the
    // two cases apart by whether book() holds a value.
    Q_EMIT badgeLoaded();
}

void PersonalScreen::showBadge()
{
    if (!m_debtsBadge)
        return;
    // A count of 3 shows "3"; a count of 0 hides the label.
    m_debtsBadge->setText(QString::number(m_urgent));
    m_debtsBadge->setVisible(m_urgent > 0);
}

QCoro::Task<> PersonalScreen::openDebts()
{
    QPointer<PersonalScreen> self(this);
    // Looked up before the page is created, so that without a navigator no page is left without an
    // owner.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Resumes when the list has closed. The screen itself may have gone by then, so it is tested
    // before the badge is read again.
    co_await navigator->push(new DebtsListScreen(m_state));
    if (self)
        co_await loadDebtsBadge();
}

// Nothing of the screen is used after the push, so unlike openDebts this needs no guard. The badge
// is refreshed by the signal connected before the page is shown, not by the page's closing.
QCoro::Task<> PersonalScreen::openAccounts()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* dashboard = new PersonalDashboard(m_state);
    // Debts settled from the dashboard's quick action change the badge too.
    connect(dashboard, &PersonalDashboard::debtsClosed, this, [this] { detached(loadDebtsBadge()); });
    co_await navigator->push(dashboard);
}

}  // namespace ledgio
