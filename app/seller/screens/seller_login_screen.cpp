/*
 * Shows a sign-in form for an account ID and a password, under a tile and name that a separate
 * read fills with the brand. startSignIn() checks the input, marks the screen busy and starts the
 * signIn() coroutine, which hands the work to SellerSignIn and turns its outcome into a message or
 * leaves the screen waiting to be replaced. While m_busy is set neither a second sign-in nor the
 * way back to the owner's login can start. Both coroutines check that the screen still exists
 * before they use it again.
 */
#include "seller/screens/seller_login_screen.h"
#include "seller/screens/seller_read_failure.h"
#include "kit/plain_label.h"

#include "core/file_io.h"
#include "core/app_state.h"
#include "core/number_text.h"
#include "core/platform/folders.h"
#include "kit/app_dialog.h"
#include "kit/glyph_icon.h"
#include "kit/message_dialog.h"
#include "kit/navigator.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

constexpr int kCardWidth = 420;
constexpr int kTileSize = 96;

// A free function because askToSwitch needs texts without having a screen; the member t() goes
// through it too.
QString text(const QString& language, const char* key)
{
    return LedgioLocalizations::t(language, QStringLiteral("seller_login"), QString::fromLatin1(key));
}

// Answers false when the screen has gone, which counts as not agreeing to the switch. The
// parameters are taken by value so that they last as long as the coroutine does.
QCoro::Task<bool> askToSwitch(QPointer<QWidget> context, QString language)
{
    if (!context)
        co_return false;
    co_return co_await AppDialog::confirm(context, text(language, "switch_title"), text(language, "switch_body"),
                                          text(language, "cancel"), text(language, "switch_continue"), true);
}

}  // namespace

// The language is copied once, so the texts set later, after a sign-in or a toggle, match those
// the screen was built with.
SellerLoginScreen::SellerLoginScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_language(state.language())
{
    setObjectName(QStringLiteral("SellerLoginScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // Together with the stretch at the end this centres the column vertically; when the window is
    // too low for it, the scroll area takes over.
    column->addStretch();

    m_brandTile = new QLabel(content);
    m_brandTile->setObjectName(QStringLiteral("brandTile"));
    m_brandTile->setFixedSize(kTileSize, kTileSize);
    m_brandTile->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_brandTile, QStringLiteral("QLabel#brandTile { background: @primary; border-radius: 20px; }"));
    m_brandTile->setPixmap(GlyphIcon::make(QStringLiteral("🏪"), Qt::white, 56).pixmap(56, 56));
    column->addWidget(m_brandTile, 0, Qt::AlignHCenter);

    m_brandName = plainLabel(QString(), content);
    m_brandName->setObjectName(QStringLiteral("brandName"));
    m_brandName->setAlignment(Qt::AlignCenter);
    QFont nameFont = m_brandName->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setBold(true);
    m_brandName->setFont(nameFont);
    // Stays hidden until loadBrand() has a name that is not empty, so no blank line shows between
    // the tile and the card.
    m_brandName->hide();
    column->addWidget(m_brandName);

    // Has to run before the tab order and the focus are set below, because it creates the two
    // fields and the login button they refer to.
    column->addWidget(buildCard(), 0, Qt::AlignHCenter);

    m_ownerLogin = new QPushButton(t("owner_login"), content);
    m_ownerLogin->setObjectName(QStringLiteral("ownerLoginButton"));
    m_ownerLogin->setFlat(true);
    LedgioTheme::setSheet(m_ownerLogin, QStringLiteral("QPushButton#ownerLoginButton { background: transparent; color: @primary;"
                                               " border: none; font-weight: bold; padding: 6px 12px; }"
                                               "QPushButton#ownerLoginButton:hover { text-decoration: underline; }"
                                               "QPushButton#ownerLoginButton:disabled { color: @muted; }"));
    m_ownerLogin->setCursor(Qt::PointingHandCursor);
    // The arrow points back, toward the reading start.
    m_ownerLogin->setIcon(GlyphIcon::make(state.isRTL() ? QStringLiteral("→") : QStringLiteral("←"),
                                          LedgioTheme::colour(ColourRole::Primary)));
    connect(m_ownerLogin, &QPushButton::clicked, this, &SellerLoginScreen::backToOwnerLogin);
    column->addWidget(m_ownerLogin, 0, Qt::AlignHCenter);
    column->addStretch();

    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Tab goes from ID to password, login and owner login. The focus then starts in the first
    // field still to be filled: the ID when none is known, otherwise the password.
    setTabOrder(m_accountId, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_ownerLogin);
    (m_accountId->text().isEmpty() ? m_accountId : m_password)->setFocus();

    // Comes last because the coroutine starts running at once and may reach the brand tile and
    // label before the constructor returns.
    loadBrand();
}

QString SellerLoginScreen::t(const char* key) const
{
    return text(m_language, key);
}

// Builds the form and stores its fields, button, icon and progress ring in members, which
// setBusy() and startSignIn() then use without a null check.
QWidget* SellerLoginScreen::buildCard()
{
    auto* card = new QFrame(this);
    // The theme's card: white (dark in dark mode) with rounded corners.
    card->setObjectName(QStringLiteral("card"));
    card->setMaximumWidth(kCardWidth);
    card->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(GlyphIcon::make(QStringLiteral("🔑"), LedgioTheme::colour(ColourRole::Primary)).pixmap(26, 26));
    titleRow->addWidget(icon);
    auto* title = plainLabel(t("title"), card);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(6);

    // The label starts with the Latin "ID": it still reads from the right in Arabic.
    auto* idLabel = plainLabel(m_state.isRTL() ? QStringLiteral("\u200F") + t("account_id") : t("account_id"), card);
    layout->addWidget(idLabel);
    m_accountId = new QLineEdit(card);
    m_accountId->setObjectName(QStringLiteral("accountId"));
    m_accountId->setAccessibleName(t("account_id"));
    m_accountId->setPlaceholderText(QStringLiteral("LDG-XXXX-YYYY"));
    // An account ID reads left to right in every language.
    m_accountId->setLayoutDirection(Qt::LeftToRight);
    m_accountId->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(m_accountId->font().pointSizeF());
    m_accountId->setFont(mono);
    m_accountId->setMinimumHeight(42);
    // Fills in the handle the state already holds. Setting text by code does not emit textEdited,
    // so the handler below does not put this value in upper case.
    m_accountId->setText(m_state.userHandle().trimmed());
    // Turns what is typed into upper case as it comes, so "ldg-1" becomes "LDG-1". It listens to
    // textEdited, which setText does not emit, so the handler does not call itself.
    connect(m_accountId, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString upper = typed.toUpper();
        // Text already in upper case is left alone, because setText would clear the undo history
        // at each key.
        if (upper == typed)
            return;
        // setText moves the cursor to the end; without restoring it, a letter typed in the middle
        // would throw the user to the end of the field.
        const int cursor = m_accountId->cursorPosition();
        m_accountId->setText(upper);
        m_accountId->setCursorPosition(cursor);
    });
    connect(m_accountId, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    idLabel->setBuddy(m_accountId);
    layout->addWidget(m_accountId);

    auto* passwordLabel = plainLabel(t("password"), card);
    layout->addWidget(passwordLabel);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(passwordLabel->text());
    m_password->setPlaceholderText(QStringLiteral("••••••"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumHeight(42);
    passwordLabel->setBuddy(m_password);
    auto* eye = m_password->addAction(GlyphIcon::make(QStringLiteral("👁")), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("togglePassword"));
    eye->setToolTip(t("show_password"));
    eye->setText(t("show_password"));
    // The hint names what the next click will do, not the present state: once the password is
    // shown it reads as the text for hiding it.
    connect(eye, &QAction::triggered, this, [this, eye] {
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        eye->setToolTip(t(hidden ? "hide_password" : "show_password"));
        eye->setText(eye->toolTip());
    });
    connect(m_password, &QLineEdit::returnPressed, this, &SellerLoginScreen::startSignIn);
    layout->addWidget(m_password);
    layout->addSpacing(6);

    // The button has no text of its own: icon, progress ring and caption are widgets in a layout
    // inside it. That is why its accessible name is set separately further down.
    m_login = new QPushButton(card);
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_login->setMinimumHeight(44);
    LedgioTheme::setSheet(m_login, QStringLiteral("QPushButton#loginButton { background: @primary; color: white; border-radius: 8px;"
                                          " font-weight: bold; }"
                                          "QPushButton#loginButton:disabled { background: %1; }").arg(LedgioTheme::colour(ColourRole::Primary).lighter(150).name()));
    auto* buttonRow = new QHBoxLayout(m_login);
    buttonRow->setContentsMargins(12, 0, 12, 0);
    buttonRow->addStretch();
    // The progress ring takes the icon's place while a sign-in runs.
    m_loginIcon = new QLabel(m_login);
    m_loginIcon->setObjectName(QStringLiteral("loginIcon"));
    // Points forward in the reading direction, so it is the mirror of the arrow on the owner login
    // button.
    m_loginIcon->setPixmap(
            GlyphIcon::make(m_state.isRTL() ? QStringLiteral("←") : QStringLiteral("→"), Qt::white).pixmap(18, 18));
    // Lets the mouse through to the button, so a press on the icon counts as a press on the
    // button. The caption gets the same treatment.
    m_loginIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(m_loginIcon);
    m_progress = new QProgressBar(m_login);
    m_progress->setObjectName(QStringLiteral("loginProgress"));
    // An empty range makes the bar show movement without a share done, as the length of a sign-in
    // is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(18, 18);
    m_progress->hide();
    buttonRow->addWidget(m_progress);
    auto* loginText = plainLabel(t("login"), m_login);
    loginText->setObjectName(QStringLiteral("loginText"));
    loginText->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    loginText->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(loginText);
    buttonRow->addStretch();
    m_login->setAccessibleName(t("login"));
    connect(m_login, &QPushButton::clicked, this, &SellerLoginScreen::startSignIn);
    layout->addWidget(m_login);
    return card;
}

// The name as it was read, without the marks isolatedText may add for the label. It is empty until
// loadBrand() has succeeded.
QString SellerLoginScreen::brandName() const
{
    return m_brandText;
}

// The flag is needed besides the disabled buttons, because Enter in the password field calls
// startSignIn() directly. The ring and the arrow swap visibility, so one of them shows at a time.
void SellerLoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_login->setEnabled(!busy);
    m_ownerLogin->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_loginIcon->setVisible(!busy);
}

void SellerLoginScreen::backToOwnerLogin()
{
    if (m_busy)
        return;
    // Announced while the screen is still open; closing its route comes after.
    Q_EMIT ownerLoginRequested();
    Navigator::closeRoute(this);
}

// Runs from the button and from Enter in the password field. The ID is normalised by accountIdOf
// before it is tested, while the password is passed on exactly as typed, spaces included.
void SellerLoginScreen::startSignIn()
{
    if (m_busy)
        return;
    const QString accountId = SellerSignIn::accountIdOf(m_accountId->text());
    const QString password = m_password->text();
    if (accountId.isEmpty() || password.isEmpty()) {
        SnackBar bar;
        bar.message = t("empty");
        showAppSnack(this, bar);
        return;
    }
    // An ID of the wrong form gets the same message as the NoData outcome, without a sign-in being
    // started.
    if (!SellerSignIn::isAccountId(accountId)) {
        MessageDialog::show(this, m_language, QString(), t("no_data"));
        return;
    }
    // Must come before signIn(), which may run to its end without waiting and then calls
    // setBusy(false). The other way round the screen would stay busy with nothing running.
    setBusy(true);
    signIn(accountId, password);
}

// ID and password are taken by value because the caller's variables end as soon as the coroutine
// first waits.
QCoro::Task<> SellerLoginScreen::signIn(QString accountId, QString password)
{
    QPointer<SellerLoginScreen> self(this);
    const QString language = m_language;
    SellerSignIn::Asker asker;
    // Lets the sign-in find out whether the screen is still there. Both callbacks hold the guarded
    // pointer and not the screen itself, as they can be called after it has been closed.
    asker.present = [self] { return !self.isNull(); };
    asker.confirmSwitch = [self, language] { return askToSwitch(self.data(), language); };
    const auto signedIn = co_await SellerSignIn::signIn(&m_state, accountId, password, std::move(asker));
    if (!self)
        co_return;
    if (!signedIn.ok()) {
        // The step that failed, with the store's words when it gave any.
        setBusy(false);
        // The failure reason doubles as a key of this screen's texts. With a detail the message
        // reads as that text, a colon and the detail; without one the text stands alone.
        QString text = t(signedIn.reason.toLatin1().constData());
        if (!signedIn.detail.isEmpty())
            text += QStringLiteral(": ") + signedIn.detail;
        showAppSnack(this, SnackBar::coloured(text, SnackBar::kFailure));
        co_return;
    }
    switch (*signedIn.value) {
    case SellerSignIn::Outcome::Seller:
    case SellerSignIn::Outcome::Supervisor:
    case SellerSignIn::Outcome::Abandoned:
        // The staff home takes this screen's place; busy stays on until then.
        co_return;
    // No message here: the form simply becomes usable again, with the typed ID and password still
    // in place.
    case SellerSignIn::Outcome::SwitchRefused:
        setBusy(false);
        co_return;
    case SellerSignIn::Outcome::NoData:
        // Busy ends before the dialog is awaited, and nothing of the screen is used after it,
        // since the screen may be closed while the dialog is open. The next case keeps to the same
        // order.
        setBusy(false);
        co_await MessageDialog::show(this, language, QString(), t("no_data"));
        co_return;
    case SellerSignIn::Outcome::PushFailed:
    case SellerSignIn::Outcome::NoConnection:
        setBusy(false);
        co_await MessageDialog::show(this, language, QString(), t("no_conn"));
        co_return;
    // Leaves the switch for the shared end below, which frees the form and shows the message.
    case SellerSignIn::Outcome::WrongPassword:
        break;
    }
    setBusy(false);
    SnackBar bar;
    bar.message = t("wrong");
    showAppSnack(this, bar);
}

// Reads the brand once for each screen made. On a failure the shop icon and the hidden name stay
// as they were and brandLoaded is not sent, but signing in still works.
QCoro::Task<> SellerLoginScreen::loadBrand()
{
    QPointer<SellerLoginScreen> self(this);
    const auto read = co_await SellerSignIn::loginBrand();
    if (!self)
        co_return;
    if (!read.ok()) {
        showReadFailure(this, m_language, read.detail);
        co_return;
    }
    const SellerBrand& brand = *read.value;
    // A logo path comes with the synchronised data: only a file of the
    // documents folder is shown.
    if (isDocumentsFile(brand.logo)) {
        const QPixmap logo(brand.logo);
        // A file that is missing or is not a readable image gives a null pixmap, and the shop icon
        // then stays.
        if (!logo.isNull()) {
            // The logo gets the card colour behind it in place of the primary one, as it may be
            // transparent or leave part of the tile uncovered.
            LedgioTheme::setSheet(m_brandTile, QStringLiteral("QLabel#brandTile { background: @card; border-radius: 20px; }"));
            // Fits the logo inside the tile without distortion: one of 200 by 100 becomes 96 by
            // 48, centred by the label's alignment.
            m_brandTile->setPixmap(logo.scaled(kTileSize, kTileSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    m_brandText = brand.name;
    m_brandName->setText(isolatedText(brand.name));
    m_brandName->setVisible(!brand.name.isEmpty());
    // Sent after the text and the label are set, so a listener can call brandName() at once. It is
    // also sent when the name is empty.
    Q_EMIT brandLoaded();
}

}  // namespace ledgio
