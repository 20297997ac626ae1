/*
 * Shows the owner, the account ID and the list of seller accounts, and lets the user add, edit and
 * delete sellers. The constructor builds the fixed parts once; reload() fetches the accounts into
 * m_accounts and showAccounts() rebuilds only the list from them. Each change runs as a coroutine:
 * a dialog first, then applyChange(), which calls the service, reloads the list and reports the
 * result. The page can be destroyed during any of these waits, so the coroutines hold a QPointer
 * to it and test that before they touch a member again. The add button lies outside the layouts
 * and is placed by hand.
 */
#include "shell/user_management_screen.h"
#include "kit/emptied_layout.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "shell/user_management.h"
#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/seller_account_dialog.h"
#include "seller/seller_service.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "kit/app_dialog.h"
#include "kit/busy_page.h"
#include "kit/navigator.h"
#include "seller/screens/seller_cashboxes_overview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEvent>

namespace ledgio {

namespace {

// At its least height of 44 and with the gap of 16 under it, the button takes 60 of these pixels,
// so the last entry can be scrolled clear of it with 24 to spare.
constexpr int kAddButtonRoom = 84;  // room under the list for the floating button

// The style names the frame by its object name, so the border and background stay off the labels
// inside it. The frame has no parent yet; the layout it is added to gives it one.
QFrame* card(const char* name, const QString& background = QStringLiteral("@card"))
{
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    LedgioTheme::setSheet(frame, QStringLiteral("QFrame#%1 { background: %2; border: 1px solid @border; border-radius: 12px; }")
                             .arg(QString::fromLatin1(name), background));
    return frame;
}

QLabel* avatar(const QString& letter, const QString& color, QWidget* parent)
{
    auto* label = plainLabel(letter, parent);
    label->setObjectName(QStringLiteral("avatar"));
    label->setAlignment(Qt::AlignCenter);
    // The radius of 22 in the style is half of this side, which makes the label a circle; change
    // the two together.
    label->setFixedSize(44, 44);
    LedgioTheme::setSheet(label, QStringLiteral("background: %1; color: white; border-radius: 22px; font-weight: bold;"
                                        " font-size: 18px;")
                             .arg(color));
    return label;
}

QLabel* greyLabel(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    LedgioTheme::setSheet(label, QStringLiteral("color: @mutedText;"));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The language is copied once and used for every text, those shown after a wait included, so the
// page stays in one language for its whole life.
UserManagementScreen::UserManagementScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_language(state.language())
{
    setObjectName(QStringLiteral("UserManagementScreen"));
    // Child widgets without a direction of their own take this one over; the account ID label sets
    // its own.
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title = boldPlainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.title")), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    auto* boxes = new QToolButton(this);
    boxes->setObjectName(QStringLiteral("cashboxes"));
    boxes->setIcon(GlyphIcon::make(QStringLiteral("👛")));
    boxes->setIconSize(QSize(24, 24));
    boxes->setAutoRaise(true);
    boxes->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("staff.boxes")));
    boxes->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("staff.boxes")));
    header->addWidget(boxes);
    layout->addLayout(header);
    // The navigator is looked up at the click rather than now, while the page is still being
    // built. Without one the click does nothing.
    connect(boxes, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->push(SellerCashboxesOverview::forState(m_state));
        }
    });

    // The order of the pages matters: index 0 is the spinner, shown from the start, and index 1 is
    // the content that reload() switches to by number.
    m_body = new QStackedWidget(this);
    m_body->addWidget(busyPage(QStringLiteral("loading"), m_body));

    auto* scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, kAddButtonRoom);
    column->setSpacing(10);
    column->addWidget(ownerCard());
    column->addWidget(accountIdCard());
    auto* heading = boldPlainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.sellers")), content);
    heading->setObjectName(QStringLiteral("sellersHeading"));
    column->addWidget(heading);
    // Sellers have a layout of their own inside the column, so that showAccounts() can empty it
    // without touching the cards above or the hint below.
    m_accountList = new QVBoxLayout;
    m_accountList->setSpacing(8);
    column->addLayout(m_accountList);
    auto* hint = card("hintBox", QStringLiteral("@notice"));
    auto* hintLayout = new QHBoxLayout(hint);
    auto* hintIcon = new QLabel(hint);
    hintIcon->setPixmap(GlyphIcon::make(QStringLiteral("ℹ"), LedgioTheme::colour(ColourRole::AmberDeep), 24).pixmap(24, 24));
    hintLayout->addWidget(hintIcon, 0, Qt::AlignTop);
    auto* hintText = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.hint")), hint);
    hintText->setObjectName(QStringLiteral("hint"));
    hintText->setWordWrap(true);
    hintLayout->addWidget(hintText, 1);
    column->addWidget(hint);
    column->addStretch();
    scroll->setWidget(content);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);
    // Messages show in a band of the page's own at its bottom, the add
    // button floating above it, so neither hides the other.
    m_messages = new QWidget(this);
    m_messages->setObjectName(QStringLiteral("staffMessages"));
    (new QVBoxLayout(m_messages))->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(m_messages);
    keepSnacksIn(this, m_messages);
    // The band can appear, vanish or move while the page keeps its size, and then no resizeEvent
    // comes; the filter catches those cases for the add button.
    m_messages->installEventFilter(this);

    m_add = new QPushButton(GlyphIcon::make(QStringLiteral("👤"), Qt::white),
                            LedgioLocalizations::t(m_language, QStringLiteral("staff.add")), this);
    m_add->setObjectName(QStringLiteral("addSeller"));
    m_add->setMinimumHeight(44);
    LedgioTheme::setSheet(m_add, QStringLiteral("QPushButton { background: @primary; color: white; border-radius: 22px;"
                                        " padding: 8px 28px; font-weight: bold; }"));
    connect(m_add, &QPushButton::clicked, this, [this] { addSeller(); });
    placeAddButton();

    // Keyboard focus goes from the cash box button straight to the add button, although that one
    // is created after the content of the list.
    setTabOrder(boxes, m_add);
    // Must stay last: a QCoro task starts running at the call, up to its first real wait, and
    // reload() uses m_accountList and m_body. The returned task is dropped, but the coroutine runs
    // on to its end.
    reload();
}

QWidget* UserManagementScreen::ownerCard()
{
    QFrame* frame = card("ownerCard");
    auto* row = new QHBoxLayout(frame);
    // The letter comes from the e-mail address, or is M when there is none. It is read once, when
    // the page is built.
    row->addWidget(avatar(UserManagement::initial(m_state.userEmail(), QStringLiteral("M")), QStringLiteral("@primary"),
                          frame));
    auto* texts = new QVBoxLayout;
    texts->addWidget(boldPlainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.owner")), frame));
    texts->addWidget(greyLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.owner_sub")), frame));
    row->addLayout(texts, 1);
    auto* verified = new QLabel(frame);
    verified->setPixmap(GlyphIcon::make(QStringLiteral("✔"), LedgioTheme::colour(ColourRole::Primary), 24).pixmap(24, 24));
    row->addWidget(verified);
    return frame;
}

QWidget* UserManagementScreen::accountIdCard()
{
    QFrame* frame = card("accountIdCard");
    auto* row = new QHBoxLayout(frame);
    auto* texts = new QVBoxLayout;
    texts->addWidget(greyLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.account_id")), frame));
    auto* handle = plainLabel(m_state.userHandle(), frame);
    handle->setObjectName(QStringLiteral("userHandle"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    // Sized from the label's font, not from the system's fixed font, so the ID keeps its
    // proportion to the text around it.
    mono.setPointSizeF(handle->font().pointSizeF() * 1.2);
    handle->setFont(mono);
    handle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The ID reads from left to right on a right-to-left page too, so its characters and any
    // punctuation keep their order.
    handle->setLayoutDirection(Qt::LeftToRight);
    texts->addWidget(handle);
    row->addLayout(texts, 1);
    auto* copy = new QToolButton(frame);
    copy->setObjectName(QStringLiteral("copyHandle"));
    copy->setIcon(GlyphIcon::make(QStringLiteral("📋")));
    copy->setIconSize(QSize(22, 22));
    copy->setAutoRaise(true);
    copy->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("staff.copy")));
    copy->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("staff.copy")));
    row->addWidget(copy);
    connect(copy, &QToolButton::clicked, this, [this] {
        // Read from the state again at the click, whereas the label keeps the text it was built
        // with.
        QGuiApplication::clipboard()->setText(m_state.userHandle());
        snack(LedgioLocalizations::t(m_language, QStringLiteral("staff.copied")), LedgioTheme::rgb(ColourRole::Success));
    });
    return frame;
}

QWidget* UserManagementScreen::accountCard(const SellerAccount& account)
{
    QFrame* frame = card("accountCard");
    auto* row = new QHBoxLayout(frame);
    row->addWidget(avatar(UserManagement::initial(account.name, QStringLiteral("?")), QStringLiteral("@slate"), frame));
    auto* texts = new QVBoxLayout;
    auto* name = boldPlainLabel(isolatedText(account.name), frame);
    name->setObjectName(QStringLiteral("accountName"));
    texts->addWidget(name);
    texts->addWidget(greyLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.sellers")), frame));
    row->addLayout(texts, 1);

    auto* more = new QToolButton(frame);
    more->setObjectName(QStringLiteral("accountMenu"));
    more->setIcon(GlyphIcon::make(QStringLiteral("⋮")));
    more->setIconSize(QSize(22, 22));
    // The glyph already stands for a menu, so the arrow that Qt would add is hidden.
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    more->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("staff.actions")));
    more->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("staff.actions")) + QStringLiteral(" — ")
                            + account.name);
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership; the button as parent is what deletes the menu along with
    // the card.
    auto* menu = new QMenu(more);
    QAction* edit = menu->addAction(GlyphIcon::make(QStringLiteral("✎")),
                                    LedgioLocalizations::t(m_language, QStringLiteral("staff.edit")));
    edit->setObjectName(QStringLiteral("editAccount"));
    QAction* remove = menu->addAction(GlyphIcon::make(QStringLiteral("🗑"), QColor::fromRgba(LedgioTheme::rgb(ColourRole::Danger))), LedgioLocalizations::t(m_language, QStringLiteral("staff.delete")));
    remove->setObjectName(QStringLiteral("deleteAccount"));
    more->setMenu(menu);
    row->addWidget(more);
    // The account is captured by value because the parameter refers to an element of m_accounts,
    // which the next successful reload() replaces.
    connect(edit, &QAction::triggered, this, [this, account] { editSeller(account); });
    connect(remove, &QAction::triggered, this, [this, account] { deleteSeller(account); });
    return frame;
}

// Builds the list anew from m_accounts each time instead of comparing old and new, so no pointer
// to a card may be kept across a call.
void UserManagementScreen::showAccounts()
{
    emptyLayout(m_accountList);
    // The placeholder goes into the same layout as the cards, so the next call clears it in the
    // same way.
    if (m_accounts.empty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("noSellers"));
        auto* column = new QVBoxLayout(empty);
        auto* icon = new QLabel(empty);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("👥"), LedgioTheme::colour(ColourRole::Muted), 56).pixmap(56, 56));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* title = boldPlainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.no_sellers")), empty);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto* sub = greyLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.no_sellers_sub")), empty);
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
        m_accountList->addWidget(empty);
    } else {
        for (const SellerAccount& account : m_accounts)
            m_accountList->addWidget(accountCard(account));
    }
}

QCoro::Task<> UserManagementScreen::reload()
{
    // Nothing of the page may be used after the wait until self has been tested; the service's
    // answer can arrive when the page is already gone.
    QPointer<UserManagementScreen> self(this);
    auto accounts = co_await SellerService::instance().all();
    if (!self)
        co_return;
    // A store that cannot be read leaves the list as it was and says so; the
    // spinner still ends.
    if (accounts.ok())
        m_accounts = std::move(*accounts.value);
    else
        snack(LedgioLocalizations::t(m_language, QStringLiteral("staff.load_failed")), LedgioTheme::rgb(ColourRole::Danger));
    m_loading = false;
    showAccounts();
    // Nothing switches back to the spinner, so it shows for the first load only; later reloads
    // swap the cards in place.
    m_body->setCurrentIndex(1);
}

QCoro::Task<> UserManagementScreen::addSeller()
{
    QPointer<UserManagementScreen> self(this);
    const auto result = co_await SellerAccountDialog::open(this, m_language, false);
    // No result from the dialog means that there is nothing to save, and the service is not
    // called.
    if (!self || !result)
        co_return;
    // The change lives in applyChange's frame for as long as it is awaited.
    co_await applyChange(
        [result]() -> QCoro::Task<ServiceOutcome<>> {
            // The outcome of add() is turned into the form without a value, which is what
            // applyChange() takes for all three kinds of change.
            const auto added = co_await SellerService::instance().add(result->name, result->password, result->role);
            co_return added.ok() ? ServiceOutcome<>::done() : ServiceOutcome<>::failedAs(added);
        },
        "added");
}

// Takes the account by value so that it lives in the coroutine's frame: the card and the menu
// action that started the edit may be replaced by a reload before it ends.
QCoro::Task<> UserManagementScreen::editSeller(SellerAccount account)
{
    QPointer<UserManagementScreen> self(this);
    const auto result = co_await SellerAccountDialog::open(this, m_language, true, account.name, account.role);
    if (!self || !result)
        co_return;
    // An empty field is passed on as no value, not as an empty password, so the service can tell
    // the two apart. An untouched field gives nullopt, while two typed blanks give a password of
    // two blanks.
    std::optional<QString> password;
    if (!result->password.isEmpty())
        password = result->password;
    co_await applyChange(
        [id = account.id, result, password] {
            return SellerService::instance().update(id, result->name, password, result->role);
        },
        "updated");
}

QCoro::Task<> UserManagementScreen::deleteSeller(SellerAccount account)
{
    QPointer<UserManagementScreen> self(this);
    const QString question = LedgioLocalizations::t(m_language, QStringLiteral("staff.delete_confirm"))
                                     .replace(QStringLiteral("{name}"), isolatedText(account.name));
    // The confirmation comes before any call to the service; a refusal leaves both the store and
    // the list untouched.
    const bool yes =
            co_await AppDialog::confirm(this, LedgioLocalizations::t(m_language, QStringLiteral("staff.delete_title")),
                                        question, LedgioLocalizations::t(m_language, QStringLiteral("staff.cancel")),
                                        LedgioLocalizations::t(m_language, QStringLiteral("staff.delete")));
    if (!self || !yes)
        co_return;
    co_await applyChange([id = account.id] { return SellerService::instance().remove(id); }, "deleted");
}

// Runs one change and reports it. The function is taken by value because the add lambda is itself
// a coroutine and reads its captures from the closure, which must outlive the wait. doneKey is
// kept as a bare pointer across two waits, so callers must pass a string literal or something that
// lives as long.
QCoro::Task<> UserManagementScreen::applyChange(std::function<QCoro::Task<ServiceOutcome<>>()> change,
                                                const char* doneKey)
{
    QPointer<UserManagementScreen> self(this);
    // Once started, the change runs to its end even if the page is closed meanwhile; only the
    // message and the reload are then left out.
    const ServiceOutcome<> outcome = co_await change();
    if (!outcome.ok()) {
        if (self)
            snack(LedgioLocalizations::t(m_language, QStringLiteral("staff"), UserManagement::refusalKey(outcome)),
                  LedgioTheme::rgb(ColourRole::Danger));
        // A failed change skips the reload, so the cards stay as they were under the message.
        co_return;
    }
    if (!self)
        co_return;
    // Awaited before the message, so that after a successful reload the cards already show the
    // change when it is announced. This is a second wait, hence the second test of self.
    co_await reload();
    if (self)
        snack(LedgioLocalizations::t(m_language, QStringLiteral("staff"), doneKey), LedgioTheme::rgb(ColourRole::Success));
}

void UserManagementScreen::snack(const QString& text, QRgb color)
{
    // A message is dropped, not saved for later, while the page or a parent of it is hidden; that
    // also covers a load that ends before the page is first shown.
    if (!isVisible())
        return;
    showAppSnack(this, SnackBar::coloured(text, color));
}

void UserManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout holds the add button, so it has to be placed again for each new size.
    placeAddButton();
}

bool UserManagementScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event goes on to the band through the base class. A change of the band's
    // height also shifts its top edge, from which the button is placed.
    if (watched == m_messages
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move
            || event->type() == QEvent::Resize))
        placeAddButton();
    return QWidget::eventFilter(watched, event);
}

void UserManagementScreen::placeAddButton()
{
    // A wide button floating at the bottom centre, above the list and above
    // a message shown under it.
    const QSize hint = m_add->sizeHint().expandedTo(QSize(220, 44));
    // Leaves 16 pixels on each side when space is short: a page 400 wide gives the full 220 at x
    // 90, one 200 wide gives 168 at x 16. Below 32 the width stops at 0 instead of turning
    // negative.
    const int width = std::min(hint.width(), std::max(0, this->width() - 32));
    // Measured up from the band when it is showing, otherwise from the page's lower edge. With a
    // button 44 high on a page 600 high, y is 540 without the band and 490 with the band at 550.
    // isVisibleTo() gives the right answer even before the page itself is on screen.
    const int bottom = m_messages && m_messages->isVisibleTo(this) ? m_messages->y() : height();
    m_add->setGeometry((this->width() - width) / 2, bottom - hint.height() - 16, width, hint.height());
    // The button overlaps the list, its sibling, and has to stay on top to be seen and clicked.
    m_add->raise();
}

}  // namespace ledgio
