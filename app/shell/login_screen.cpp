/*
 * Builds the owner's sign-in page and runs the account flows behind its buttons as coroutines.
 * Google sign-in and Google restore share their first two steps, choosing an account and linking
 * it with the service, and then act on the service's reply. Restore by ID skips Google and enters
 * the account as soon as the service knows the ID. Each flow that succeeds ends in accountReady.
 * The page can be destroyed while a call is pending, so the flows hold a QPointer to it and test
 * it before they show anything.
 */
#include "shell/login_screen.h"
#include "shell/account_sync.h"
#include "core/detached.h"

#include "l10n/app_localizations.h"
#include "shell/ledgio_main.h"
#include "core/platform/preferences.h"
#include "core/platform/url_launcher.h"
#include "core/app_state.h"
#include "shell/drive_restore_tile.h"
#include "shell/restore_account_dialog.h"
#include "core/drive_sync_service.h"
#include "core/google_desktop_auth.h"
#include "core/ledgio_api.h"
#include "core/local_db.h"
#include "core/logout_service.h"
#include "core/server_sync_service.h"
#include "kit/snack.h"
#include "kit/navigator.h"
#include "seller/screens/seller_login_screen.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ledgio {

namespace {

constexpr int kWideLayout = 900;
// Shared by the card and the narrow privacy line under it, so both stop growing at the same width.
constexpr int kCardWidth = 420;
const char kGoogleSignUp[] = "https://accounts.google.com/signup";

// The function-local static makes one sign-in source for the whole process. Its result has three
// shapes: nothing when there is no account and nothing to explain, an object with only
// "noBrowser", or an object with "email" and "idToken".
LoginScreen::SignIn& signInSource()
{
    static LoginScreen::SignIn source = []() -> QCoro::Task<std::optional<Json>> {
        const auto login = co_await GoogleDesktopAuth::instance().desktopSignInForLogin();
        if (!login) {
            // No account, and the reason when it is one the user can act on.
            if (!GoogleDesktopAuth::instance().lastConsentFoundNoBrowser())
                co_return std::nullopt;
            // Has no email, so chooseGoogleAccount treats it as no account, yet still finds the
            // key and can tell the user why.
            Json failure = Json::object();
            failure["noBrowser"] = true;
            co_return failure;
        }
        Json account = Json::object();
        account["email"] = toStd(login->email);
        // A missing token travels on as an empty string; chooseGoogleAccount refuses it there with
        // a message of its own.
        account["idToken"] = toStd(login->idToken.value_or(QString()));
        co_return account;
    };
    return source;
}

SnackBar successBar(const QString& message)
{
    SnackBar bar;
    bar.message = message;
    bar.background = QColor::fromRgba(SnackBar::kSuccess);
    return bar;
}

SnackBar plainBar(const QString& message)
{
    SnackBar bar;
    bar.message = message;
    return bar;
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// `pointDelta` is added to the font's own point size, so texts scale with the platform's default.
// In a right-to-left parent, AlignAbsolute keeps Qt from mirroring AlignRight to the left. A
// caller that wants centred text sets its alignment afterwards, which replaces this one.
QLabel* label(const QString& text, QWidget* parent, int pointDelta = 0, bool bold = false)
{
    auto* l = plainLabel(text, parent);
    l->setWordWrap(true);
    // A Latin-only text such as the product's name keeps to the page's side.
    if (parent && parent->isRightToLeft())
        l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (pointDelta != 0 || bold) {
        QFont font = l->font();
        font.setPointSize(font.pointSize() + pointDelta);
        font.setBold(bold);
        l->setFont(font);
    }
    return l;
}

// The text takes all the stretch, so it wraps in the width the fixed 20-pixel icon leaves.
QWidget* featureLine(QStyle::StandardPixmap icon, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* iconLabel = new QLabel(row);
    iconLabel->setPixmap(row->style()->standardIcon(icon).pixmap(20, 20));
    layout->addWidget(iconLabel);
    layout->addWidget(label(text, row), 1);
    return row;
}

}  // namespace

// Accepts what a user may type loosely: " ldg-12ab-00ff " becomes "LDG-12AB-00FF" and matches,
// while "LDG-12AG-00FF" fails because G is no hexadecimal digit. The anchors refuse an ID embedded
// in longer text.
bool LoginScreen::isAccountId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^LDG-[0-9A-F]{4}-[0-9A-F]{4}$"));
    return pattern.match(text.trimmed().toUpper()).hasMatch();
}

// Screens already open use the replacement too, because chooseGoogleAccount asks the source at
// each sign-in and keeps no copy.
void LoginScreen::setSignIn(SignIn signIn)
{
    signInSource() = std::move(signIn);
}

// The order matters: the brand panel, the card's buttons and the narrow widgets must all exist
// before the tab order is set and updateLayout switches between them.
LoginScreen::LoginScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("LoginScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_brandPanel = buildBrandPanel();
    layout->addWidget(m_brandPanel, 5);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Together with the stretch after the privacy line this centres the column vertically; when
    // the window is too low, both shrink to nothing and the area scrolls.
    column->addStretch();

    // Stands in for the brand panel's title while a narrow window hides that panel.
    m_narrowHeader = new QWidget(content);
    auto* header = new QVBoxLayout(m_narrowHeader);
    header->setContentsMargins(0, 0, 0, 0);
    auto* name = label(QStringLiteral("Ledgio"), m_narrowHeader, 14, true);
    name->setAlignment(Qt::AlignCenter);
    auto* subtitle =
            label(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.subtitle")), m_narrowHeader);
    subtitle->setAlignment(Qt::AlignCenter);
    header->addWidget(name);
    header->addWidget(subtitle);
    column->addWidget(m_narrowHeader);

    // Centred in rows of their own rather than by alignment: an aligned
    // widget is sized to its hint, while its height is worked out for the
    // column's width, and a wrapped line of its text would be cut off.
    const auto centred = [](QWidget* widget) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // The large factor gives the widget nearly all the width until it reaches its maximum; the
        // rest is then split between the two sides. In a 620-pixel row a 420-pixel card gets about
        // 100 on each side.
        row->addWidget(widget, 1000);
        row->addStretch(1);
        return row;
    };
    column->addLayout(centred(buildCard()));

    m_narrowPrivacy = featureLine(QStyle::SP_VistaShield,
                                  LedgioLocalizations::t(m_state.language(), QStringLiteral("login.privacy")), content);
    m_narrowPrivacy->setMaximumWidth(kCardWidth);
    column->addLayout(centred(m_narrowPrivacy));
    column->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 4);

    setTabOrder(m_googleButton, m_restoreButton);
    setTabOrder(m_restoreButton, m_sellerButton);
    // No resize event has arrived yet, so the first choice between wide and narrow is made here.
    updateLayout();

    QPointer<LoginScreen> guard(this);
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. The task starts at once, and dropping it does not cancel it.
    [](QPointer<LoginScreen> screen) -> QCoro::Task<> {
        if (screen)
            co_await screen->maybeShowEvictedNotice();
    }(guard);
}

QWidget* LoginScreen::buildBrandPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("brandPanel"));
    // Both selectors go by the object name set just above; renaming the panel without them would
    // lose the background and the white text.
    LedgioTheme::setSheet(panel, QStringLiteral("QFrame#brandPanel { background: @primaryDark; }"
                                        "QFrame#brandPanel QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    layout->addStretch();
    auto* icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(72, 72));
    layout->addWidget(icon);
    layout->addWidget(label(QStringLiteral("Ledgio"), panel, 22, true));
    layout->addWidget(label(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.subtitle")), panel, 3));
    layout->addSpacing(12);
    layout->addWidget(featureLine(QStyle::SP_ComputerIcon,
                                  LedgioLocalizations::t(m_state.language(), QStringLiteral("login.drive")), panel));
    layout->addWidget(featureLine(QStyle::SP_VistaShield,
                                  LedgioLocalizations::t(m_state.language(), QStringLiteral("login.privacy")), panel));
    layout->addStretch();
    return panel;
}

// Creates the three buttons that setBusy switches, so it must run before any flow starts. The
// sign-up button is not kept in a member and stays usable while a flow runs.
QWidget* LoginScreen::buildCard()
{
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMaximumWidth(kCardWidth);
    card->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    auto* welcomeRow = new QHBoxLayout;
    auto* wallet = new QLabel(card);
    wallet->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(28, 28));
    welcomeRow->addWidget(wallet);
    auto* welcome = label(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.welcome")), card, 4, true);
    welcome->setObjectName(QStringLiteral("welcome"));
    welcomeRow->addWidget(welcome, 1);
    layout->addLayout(welcomeRow);

    auto* drive = label(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.drive")), card);
    drive->setAlignment(Qt::AlignCenter);
    layout->addWidget(drive);

    m_googleButton = new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.login")), card);
    m_googleButton->setObjectName(QStringLiteral("googleButton"));
    m_googleButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_googleButton->setMinimumHeight(44);
    // One flow at a time: signInRestore sets the same flag, so a click cannot start a second link
    // beside it.
    connect(m_googleButton, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            signIn();
    });
    layout->addWidget(m_googleButton);

    auto* create = new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.create")), card);
    create->setObjectName(QStringLiteral("createButton"));
    create->setFlat(true);
    // Opening the sign-up page is a best effort. Qt does not support exceptions that leave a slot,
    // so any failure ends here and the click simply has no effect.
    connect(create, &QPushButton::clicked, this, [] {
        try {
            UrlLauncher::get().openExternal(QUrl(QString::fromLatin1(kGoogleSignUp)));
        } catch (...) {
        }
    });
    layout->addWidget(create);

    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_restoreButton =
            new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.restore")), card);
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    m_restoreButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_restoreButton->setMinimumHeight(40);
    connect(m_restoreButton, &QPushButton::clicked, this, &LoginScreen::showRestoreDialog);
    layout->addWidget(m_restoreButton);

    m_sellerButton =
            new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.employee_login")), card);
    m_sellerButton->setObjectName(QStringLiteral("sellerButton"));
    m_sellerButton->setFlat(true);
    m_sellerButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(m_sellerButton, &QPushButton::clicked, this, &LoginScreen::openSellerLogin);
    layout->addWidget(m_sellerButton);
    return card;
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// Exactly one of the two arrangements shows: at 900 pixels the brand panel, at 899 the narrow
// header and privacy line, which repeat its subtitle and privacy text. The constructor calls it
// once and every resize calls it again.
void LoginScreen::updateLayout()
{
    const bool wide = width() >= kWideLayout;
    m_brandPanel->setVisible(wide);
    m_narrowHeader->setVisible(!wide);
    m_narrowPrivacy->setVisible(!wide);
}

// The flag backs up the disabled buttons, since the click handlers test it as well. A flow that
// sets it must clear it on each way out that leaves this page in use, or the sign-in stays
// blocked; chooseGoogleAccount and linkGoogleAccount do so for their own failures.
void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_googleButton->setEnabled(!busy);
    m_googleButton->setText(busy ? LedgioLocalizations::t(m_state.language(), QStringLiteral("login.loading"))
                                 : LedgioLocalizations::t(m_state.language(), QStringLiteral("login.login")));
    m_restoreButton->setEnabled(!busy);
    m_sellerButton->setEnabled(!busy);
}

void LoginScreen::showRestoreDialog()
{
    if (m_busy)
        return;
    // The QPointer turns null when the closed dialog is deleted, so this finds only a dialog that
    // still exists, and the next click after closing builds a fresh one.
    if (m_restoreDialog) {
        m_restoreDialog->raise();
        return;
    }
    auto* dialog = new RestoreAccountDialog(m_state.language(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_restoreDialog = dialog;
    QPointer<RestoreAccountDialog> guard(dialog);
    // The guard goes on into restoreById, because the user can close the dialog while the request
    // is still pending.
    connect(dialog, &RestoreAccountDialog::restoreRequested, this,
            [this, guard](const QString& id) { restoreById(guard, id); });
    connect(dialog, &RestoreAccountDialog::googleRestoreRequested, this, [this] {
        if (!m_busy)
            signInRestore();
    });
    // Window-modal, and returns at once, unlike exec(), so no nested event loop runs under the
    // coroutines.
    dialog->open();
}

void LoginScreen::openSellerLogin()
{
    if (m_busy)
        return;
    Q_EMIT sellerLoginRequested();
    // Over this screen: its "Login as owner" closes it and comes back here.
    Navigator::rootOf(this)->push(new SellerLoginScreen(m_state));
}

// Clears the local data only when both handles are known and differ. With "LDG-0001-0001" here and
// the same ID asked for, nothing is lost; with "LDG-0002-0002" the old data goes. Without a
// current handle there is no other account to protect against, and the data stays.
QCoro::Task<> LoginScreen::ensureCleanForAccount(QString accountId)
{
    const QString current = m_state.userHandle().trimmed();
    const QString target = accountId.trimmed();
    if (current.isEmpty() || target.isEmpty() || current == target)
        co_return;
    co_await LogoutService::forgetAccountData(&m_state);
}

// The cleaning has to come first: it compares the current handle with the new one, and once
// restoreHandle has run the two would be equal and the former account's data would stay under the
// new handle.
QCoro::Task<> LoginScreen::enterAccount(QString accountId)
{
    co_await ensureCleanForAccount(accountId);
    co_await m_state.restoreHandle(accountId);
    co_await m_state.setLoggedIn(true);
    co_await m_state.setOwnerSession();
}

// Waits for the device link but not for the pull and push that follow, so the caller can move on
// while data may still be arriving. An exception from the link reaches the caller: signIn drops
// it, and the restore flows show their error bar.
QCoro::Task<> LoginScreen::linkAndPull(QString accountId)
{
    AccountSync::setIdentity(m_state, accountId);
    // The detached sync can outlast this page, so it is given a guarded pointer to the state and
    // nothing of the page.
    QPointer<AppState> state(&m_state);
    co_await ServerSyncService::linkDevice(true);
    detached(AccountSync::pullThenPushOnce(state));
}

// Both flows start here and differ only in the text for a missing token: "error" or
// "restore_error", looked up under "login".
QCoro::Task<std::optional<LoginScreen::GoogleAccount>> LoginScreen::chooseGoogleAccount(const char* missingTokenKey)
{
    QPointer<LoginScreen> self(this);
    const std::optional<Json> account = co_await signInSource()();
    if (!self)
        co_return std::nullopt;
    // A cancelled sign-in and the "noBrowser" object both arrive as an empty email. Only the
    // second gets a bar, since a user who cancelled knows why nothing happened.
    const QString email = account ? toQString(textOf(*account, "email")) : QString();
    if (email.isEmpty()) {
        if (account && account->contains("noBrowser"))
            showAppSnack(this,
                         SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.no_browser"))));
        setBusy(false);
        co_return std::nullopt;
    }
    const QString idToken = toQString(textOf(*account, "idToken"));
    // The service links a Google account only on the proof of its ID token.
    if (idToken.isEmpty()) {
        showAppSnack(this,
                     SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("login"), missingTokenKey)));
        setBusy(false);
        co_return std::nullopt;
    }
    co_return GoogleAccount{email, idToken};
}

QCoro::Task<std::optional<Json>> LoginScreen::linkGoogleAccount(GoogleAccount account)
{
    QPointer<LoginScreen> self(this);
    // Sends the handle this computer has now, so a caller that must not link the present one has
    // to replace it before this call.
    auto reply = co_await LedgioApi::googleLink(m_state.deviceId(), account.email, account.idToken, m_state.userHandle());
    // The caller gets nothing both here and after a failed link, and must test its own guard
    // before using the page.
    if (!self)
        co_return std::nullopt;
    if (!reply) {
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.link_failed"))));
        setBusy(false);
    }
    co_return reply;
}

QString LoginScreen::accountIdOf(const Json& reply) const
{
    const QString accountId = toQString(textOf(reply, "workspace_id"));
    return accountId.isEmpty() ? m_state.userHandle() : accountId;
}

// After the link the reply decides the path. With "is_new_device" true the account is entered and
// its data comes from the server; otherwise the latest Drive backup is tried and the owner is then
// signed in whatever it gave. Both paths meet again to record the owner's email and announce the
// account.
QCoro::Task<> LoginScreen::signIn()
{
    QPointer<LoginScreen> self(this);
    setBusy(true);
    try {
        const auto account = co_await chooseGoogleAccount("error");
        if (!self || !account)
            co_return;
        const QString email = account->email;

        // Trimmed and lower-cased on both sides, so a different spelling of the same address does
        // not wipe the data. An empty owner means none is recorded, and the data is kept.
        const QString owner = m_state.dataOwnerEmail().trimmed().toLower();
        if (!owner.isEmpty() && owner != email.trimmed().toLower()) {
            // Both steps come before the link, which sends the current handle: otherwise the
            // former owner's handle would go out together with the new owner's token.
            co_await LogoutService::forgetAccountData(&m_state);
            co_await m_state.regenerateHandle();
        }

        const auto reply = co_await linkGoogleAccount(*account);
        if (!self || !reply)
            co_return;

        // Only a JSON true counts. A missing field reads as null and takes the other path, as
        // false does.
        if (reply->value("is_new_device", Json()) == Json(true)) {
            const QString accountId = accountIdOf(*reply);
            co_await enterAccount(accountId);
            // enterAccount has already signed the owner in on this computer, so a failed link does
            // not undo the sign-in.
            try {
                co_await linkAndPull(accountId);
            } catch (...) {
            }
            if (!self)
                co_return;
            showAppSnack(this,
                         successBar(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.linked_device"))));
        } else {
            // The restore runs to its end before the screen moves on, so that
            // it cannot overwrite what the user does next.
            RestoreOutcome restored{RestoreOutcome::Result::NoBackup, {}};
            try {
                restored = co_await DriveSyncService::instance().restoreLatest();
            } catch (...) {
                // The stores failed under the restore: said, never taken for
                // an account without a backup.
                restored.result = RestoreOutcome::Result::NotWritten;
            }
            if (!self)
                co_return;
            // A new account has no backup yet: nothing to say. Any other
            // refusal is told as the restore tile tells it; the owner goes
            // on with the data as it was.
            if (!restored.ok() && restored.result != RestoreOutcome::Result::NoBackup) {
                SnackBar bar = SnackBar::failure(DriveRestoreTile::outcomeText(m_state.language(), restored));
                bar.durationMs = 8000;  // long enough to read which key or account
                showAppSnack(this, bar);
            }
            const QString accountId = accountIdOf(*reply);
            // A handle already here is kept; the account's ID is taken over only when there is
            // none.
            if (m_state.userHandle().isEmpty())
                co_await m_state.restoreHandle(accountId);
            co_await m_state.setLoggedIn(true);
            co_await m_state.setOwnerSession();
            // A new account syncs from now on, not from the next start: what
            // the owner adds here reaches the shop's other computers.
            try {
                co_await linkAndPull(accountId);
            } catch (...) {
            }
            if (!self)
                co_return;
        }
        // Recorded only now that the local data belongs to this owner; the next sign-in compares
        // its email with this value to decide whether to clear the data.
        co_await m_state.setDataOwnerEmail(email);
        if (!self)
            co_return;
        setBusy(false);
        // Comes last, with the busy state already ended, because its receiver may replace this
        // page; nothing here touches a member afterwards.
        Q_EMIT accountReady();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.error"))
                                      + QStringLiteral(": ") + errorText(error)));
        setBusy(false);
    }
}

// Shows its progress on the dialog and leaves the page's busy flag alone. The dialog may vanish at
// any await, so it is tested before each use, separately from the page.
QCoro::Task<> LoginScreen::restoreById(QPointer<RestoreAccountDialog> dialog, QString id)
{
    QPointer<LoginScreen> self(this);
    if (dialog)
        dialog->setBusy(true);
    try {
        const auto reply = co_await LedgioApi::restoreAccount(m_state.deviceId(), id);
        if (!self)
            co_return;
        // No reply is treated as an unknown ID: a plain bar, not a red one, and nothing local has
        // changed yet.
        if (!reply) {
            if (dialog)
                dialog->close();
            showAppSnack(this, plainBar(LedgioLocalizations::t(m_state.language(),
                                                               QStringLiteral("login.restore_not_found"))));
            co_return;
        }
        // Only after the service has confirmed the ID: entering can clear another account's data,
        // which a mistyped ID must not cost.
        co_await enterAccount(id);
        co_await linkAndPull(id);
        if (!self)
            co_return;
        if (dialog)
            dialog->close();
        showAppSnack(this,
                     successBar(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.restore_success"))));
        Q_EMIT accountReady();
    } catch (const std::exception&) {
        if (!self)
            co_return;
        // The dialog stays open and usable again, so the user can retry without typing the ID
        // anew.
        if (dialog)
            dialog->setBusy(false);
        showAppSnack(this,
                     SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.restore_error"))));
    }
}

// Shares the first two steps with signIn but never creates an account or reads a Drive backup. It
// does not compare owner emails either; whether local data is cleared is left to enterAccount,
// which goes by the handle.
QCoro::Task<> LoginScreen::signInRestore()
{
    QPointer<LoginScreen> self(this);
    setBusy(true);
    try {
        const auto account = co_await chooseGoogleAccount("restore_error");
        if (!self || !account)
            co_return;
        const QString email = account->email;
        const auto reply = co_await linkGoogleAccount(*account);
        if (!self || !reply)
            co_return;
        // Anything but a JSON true stops here, before enterAccount could clear or change local
        // data.
        if (reply->value("is_new_device", Json()) != Json(true)) {
            showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(m_state.language(),
                                                                 QStringLiteral("login.google_not_found"))));
            setBusy(false);
            co_return;
        }
        const QString accountId = accountIdOf(*reply);
        co_await enterAccount(accountId);
        // Stored before the link, so that if linking throws, the account just entered already has
        // its owner recorded.
        co_await m_state.setDataOwnerEmail(email);
        co_await linkAndPull(accountId);
        if (!self)
            co_return;
        showAppSnack(this,
                     successBar(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.restore_success"))));
        setBusy(false);
        Q_EMIT accountReady();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.restore_error"))
                                      + QStringLiteral(": ") + errorText(error)));
        setBusy(false);
    }
}

QCoro::Task<> LoginScreen::maybeShowEvictedNotice()
{
    QPointer<LoginScreen> self(this);
    Preferences& prefs = Preferences::get();
    // Compared with an optional holding true, so an absent preference and a stored false both mean
    // no notice.
    if (prefs.getBool(ServerSyncService::kEvictedNotice) != std::optional<bool>(true))
        co_return;
    // Removed before the dialog is shown, so the notice cannot come back at the next start.
    co_await prefs.remove(ServerSyncService::kEvictedNotice);
    if (!self)
        co_return;
    // The constructor starts this coroutine, so the dialog waits for the event loop, when the page
    // is fully built. With the page as context, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("evictedNotice"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.evicted_title")));
        dialog->setLayoutDirection(layoutDirection());
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(24, 20, 24, 16);
        layout->addWidget(label(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.evicted_title")),
                                dialog, 3, true));
        auto* body = label(LedgioLocalizations::t(m_state.language(), QStringLiteral("login.evicted_body")), dialog);
        body->setObjectName(QStringLiteral("body"));
        layout->addWidget(body);
        auto* ok = new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("ok")), dialog);
        ok->setObjectName(QStringLiteral("okButton"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(ok);
        layout->addLayout(row);
        dialog->setMinimumWidth(380);
        dialog->open();
    });
}

}  // namespace ledgio
