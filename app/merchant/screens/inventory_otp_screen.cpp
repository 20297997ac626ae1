/*
 * Runs a three-page stack: the phone number, the six-digit code, then a new password or the saving
 * of a new phone. sendOtp and verifyCode each await the OtpService and, on success, call goToStep,
 * which turns the page; saveNewPassword and saveNewPhone write through InventoryPasswordService
 * and end in finish. The two refresh methods redraw from m_sending, m_verifying and m_secondsLeft,
 * so those must be set before the call. The waiting work runs in detached coroutines that hold the
 * screen by QPointer and test it before touching it after a wait, since the page can be closed
 * meanwhile.
 */
#include "merchant/screens/inventory_otp_screen.h"
#include "core/detached.h"
#include "kit/glyph_icon.h"
#include "kit/plain_label.h"

#include "l10n/app_localizations.h"
#include "l10n/inventory_password_texts.h"
#include "core/country_codes.h"
#include "core/app_state.h"
#include "merchant/inventory_password_service.h"
#include "merchant/otp_service.h"
#include "kit/snack.h"
#include "kit/country_code_picker.h"
#include "kit/message_dialog.h"
#include "core/number_text.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {
// A wrapped line of the page, centred unless told otherwise.
QLabel* pageText(const QString& text, QWidget* parent, bool centred = true)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

// The size is relative to the label's own font, so the sign grows with it: at 9 points it is drawn
// at 27.
QLabel* signLabel(const QString& sign, QWidget* parent)
{
    auto* label = new QLabel(sign, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont big = label->font();
    big.setPointSizeF(big.pointSizeF() * 3);
    label->setFont(big);
    return label;
}

// A range of 0 to 0 puts QProgressBar in its busy state, which shows that work goes on but not how
// much is done, so nobody has to feed it values.
QProgressBar* spinner(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    return bar;
}

// A flat button styled as a link, muted when `grey` is set and in the theme's main colour
// otherwise. The sheet goes through LedgioTheme::setSheet because @primary is not a colour that Qt
// style sheets know by themselves.
QPushButton* linkButton(const QString& text, QWidget* parent, bool grey)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(button, grey ? QStringLiteral("color: grey; text-decoration: underline; border: none;")
                               : QStringLiteral("color: @primary; text-decoration: underline; border: none;"));
    return button;
}
}  // namespace

// Builds all three steps at once, so the widgets of a later step exist before goToStep or a
// refresh method reaches for them. The language is copied here, and a later change of the state
// does not reach a wizard that is already open. `sender` is not owned: it has to outlive the
// screen and any request still waiting on it.
InventoryOtpScreen::InventoryOtpScreen(OtpFlowType flow, std::optional<QString> phone,
                                       std::optional<QString> countryCode, QString accountId, AppState& state,
                                       OtpService* sender, QWidget* parent)
    : QWidget(parent),
      m_flow(flow),
      m_accountId(std::move(accountId)),
      m_state(state),
      m_sender(sender ? sender : &OtpService::instance()),
      m_lang(state.language()),
      m_selectedCode(countryCode ? *countryCode : QStringLiteral("+966"))
{
    setObjectName(QStringLiteral("inventoryOtpScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new PageTitleBar(LedgioLocalizations::t(m_lang, m_flow == OtpFlowType::recoverPassword
                                                                 ? "inv_pwd_title_recover"
                                                                 : "inv_pwd_title_change_phone"),
                                 [this] { Navigator::closeRoute(this); },
                                 LedgioLocalizations::t(m_lang, QStringLiteral("nav.back")), this);
    layout->addWidget(bar);

    m_steps = new QStackedWidget(this);
    m_steps->setMaximumWidth(520);
    // The order of these additions fixes the stack index, and goToStep passes its step number
    // straight on as that index: 0 for the phone, 1 for the code, 2 for the last step.
    m_steps->addWidget(buildPhoneStep());
    m_steps->addWidget(buildOtpStep());
    m_stepTwo = buildNewPasswordStep();
    m_steps->addWidget(m_stepTwo);
    auto* centre = new QHBoxLayout;
    // The stretches share the width 1 : 4 : 1, so a 600 pixel page gives the steps about 400; the
    // maximum width of 520 caps them on wider pages.
    centre->addStretch(1);
    centre->addWidget(m_steps, 4);
    centre->addStretch(1);
    layout->addLayout(centre, 1);

    // The number has to be in the field before refreshPhoneStep runs, because that call reads it
    // for the line saying where the code will go, and no text signal redraws the line later.
    if (phone)
        m_phoneC->setText(*phone);
    refreshPhoneStep();
}

// The timer is a child of the screen and is deleted only when the base class goes. Stopping it
// here ends the ticks before the members they use are gone.
InventoryOtpScreen::~InventoryOtpScreen()
{
    if (m_countdown)
        m_countdown->stop();
}

void InventoryOtpScreen::snack(const QString& text, bool success)
{
    showAppSnack(this, SnackBar::coloured(text, success ? SnackBar::kSuccess : SnackBar::kFailure));
}

// Creates step 0 but leaves the code button, the destination line and the send button without
// text: those depend on the state, and refreshPhoneStep fills them at the end of the constructor.
// It must run before anything reads m_phoneC.
QWidget* InventoryOtpScreen::buildPhoneStep()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(signLabel(QStringLiteral("📱"), page));
    layout->addWidget(pageText(LedgioLocalizations::t(m_lang, m_flow == OtpFlowType::recoverPassword
                                                                        ? "inv_pwd_enter_phone_hint"
                                                                        : "inv_pwd_enter_new_phone_hint"), page));
    auto* row = new QHBoxLayout;
    m_codeButton = new QToolButton(page);
    m_codeButton->setObjectName(QStringLiteral("countryCodeButton"));
    const QString pickText = LedgioLocalizations::t(m_lang, QStringLiteral("inventory_password.country_code"));
    m_codeButton->setToolTip(pickText);
    m_codeButton->setAccessibleName(pickText);
    m_codeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_codeButton, &QToolButton::clicked, this, &InventoryOtpScreen::pickCountryCode);
    row->addWidget(m_codeButton);
    m_phoneC = new QLineEdit(page);
    m_phoneC->setObjectName(QStringLiteral("phoneField"));
    m_phoneC->setPlaceholderText(QStringLiteral("12345678"));
    // This only asks an on-screen keyboard for its dialling keys; it does not filter what a
    // hardware keyboard types.
    m_phoneC->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phoneC->setAccessibleName(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_phone_label")));
    // Set on the field itself, so the number keeps its order when the page around it runs from
    // right to left.
    m_phoneC->setLayoutDirection(Qt::LeftToRight);
    auto* phoneColumn = new QVBoxLayout;
    phoneColumn->addWidget(
            pageText(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_phone_label")), page, false));
    phoneColumn->addWidget(m_phoneC);
    row->addLayout(phoneColumn, 1);
    layout->addLayout(row);
    m_willSendTo = pageText(QString(), page);
    m_willSendTo->setObjectName(QStringLiteral("willSendTo"));
    m_willSendTo->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(m_willSendTo);
    m_sendButton = new QPushButton(page);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    connect(m_sendButton, &QPushButton::clicked, this, &InventoryOtpScreen::sendOtp);
    layout->addWidget(m_sendButton);
    layout->addStretch(2);
    return page;
}

// Redraws everything on step 0 that can change, from m_selectedCode, the phone field and
// m_sending. Callers change those first and then call this.
void InventoryOtpScreen::refreshPhoneStep()
{
    // Phone numbers and dialling codes read left to right in Arabic too.
    m_codeButton->setText(CountryCodes::flagOf(CountryCodes::recovery(), m_selectedCode) + QLatin1Char(' ')
                          + isolatedLtr(m_selectedCode) + QStringLiteral(" ▾"));
    // The number shown is the one of the last redraw; typing alone does not redraw.
    m_willSendTo->setText(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_will_send_to")) + QLatin1Char(' ')
                          + isolatedText(m_selectedCode + m_phoneC->text()));
    // While a request is out the button is disabled, so a second click cannot ask for a second
    // code.
    m_sendButton->setEnabled(!m_sending);
    // The sign is a picture beside the words: a reader hears the words only.
    m_sendButton->setIcon(GlyphIcon::make(m_sending ? QStringLiteral("⏳") : QStringLiteral("➤"), Qt::white));
    m_sendButton->setText(LedgioLocalizations::t(m_lang, m_sending ? QStringLiteral("inv_pwd_sending")
                                                                   : QStringLiteral("inv_pwd_send_code")));
}

// Opens the country picker and applies the choice when it comes back. Closing the picker without a
// choice gives no value, and the earlier code then stays.
void InventoryOtpScreen::pickCountryCode()
{
    QPointer<InventoryOtpScreen> self(this);
    // The lambda captures nothing and takes its data as parameters, because a coroutine copies its
    // parameters into its own frame, while captures would die with the temporary lambda at the
    // first wait. The other detached lambdas here follow the same rule.
    detached([](QPointer<InventoryOtpScreen> self, QString lang) -> QCoro::Task<> {
        const auto code = co_await CountryCodePicker::pick(self, lang, CountryCodes::recovery());
        if (!self || !code)
            co_return;
        self->m_selectedCode = *code;
        self->refreshPhoneStep();
    }(self, m_lang));
}

// Asks for a code and moves to step 1 only when the service reports success. The dialling code and
// the trimmed number are joined without a separator: "+966" and "512345678" are sent as
// "+966512345678". Blank input is refused before any state changes.
void InventoryOtpScreen::sendOtp()
{
    const QString phone = m_phoneC->text().trimmed();
    if (phone.isEmpty()) {
        snack(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_err_phone")), false);
        return;
    }
    m_sending = true;
    refreshPhoneStep();
    detached([](QPointer<InventoryOtpScreen> self, OtpService* sender, QString number) -> QCoro::Task<> {
        const ServiceOutcome<> sent = co_await sender->sendOtp(number);
        if (!self)
            co_return;
        // Cleared before the outcome is looked at, so the button works again after a failure as
        // well.
        self->m_sending = false;
        self->refreshPhoneStep();
        // A failed send stays on step 0 and starts no countdown, so the user can correct the
        // number and try again at once.
        if (!sent.ok()) {
            self->snack(self->notSentText(sent), false);
            co_return;
        }
        self->goToStep(1);
        self->m_secondsLeft = 60;
        self->startCountdown();
    }(QPointer<InventoryOtpScreen>(this), m_sender, m_selectedCode + phone));
}

// Tells one reason apart by its code, kNotSupported, which has a sentence of its own. For the
// other failures the service's detail text takes the place of {reason} in the general sentence.
QString InventoryOtpScreen::notSentText(const ServiceOutcome<>& sent) const
{
    if (sent.reason == QLatin1String(OtpService::kNotSupported))
        return LedgioLocalizations::t(m_lang, QStringLiteral("inventory_otp.not_supported"));
    return LedgioLocalizations::fill(LedgioLocalizations::t(m_lang, QStringLiteral("inventory_otp.not_sent")),
                                     {{QStringLiteral("{reason}"), sent.detail}});
}

// Creates step 1 with six one-character boxes that act together as one field. The hint and the
// countdown line stay empty until goToStep(1) fills them, because they need the phone number and
// the remaining seconds.
QWidget* InventoryOtpScreen::buildOtpStep()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(signLabel(QStringLiteral("💬"), page));
    m_otpHint = pageText(QString(), page);
    m_otpHint->setObjectName(QStringLiteral("otpHint"));
    layout->addWidget(m_otpHint);
    auto* boxes = new QHBoxLayout;
    boxes->addStretch(1);
    // Accepts one digit or nothing; the empty case must be valid so that a box can be cleared. One
    // validator, owned by the page, serves all six boxes.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), page);
    for (int i = 0; i < 6; ++i) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QStringLiteral("codeBox%1").arg(i));
        box->setMaxLength(1);
        box->setValidator(digits);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(44);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setAccessibleName(LedgioLocalizations::fill(
                LedgioLocalizations::t(m_lang, QStringLiteral("inventory_password.code_digit")),
                {{QStringLiteral("{digit}"), QString::number(i + 1)}}));
        // Moves the focus along with the typing: a digit in box 2 goes on to box 3, and clearing
        // box 3 goes back to box 2. The first and last boxes have no neighbour on one side, hence
        // the bounds on i. The list is indexed only when text changes, by which time all six boxes
        // are in it.
        connect(box, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (text.size() == 1 && i < 5)
                m_codeBoxes[i + 1]->setFocus();
            else if (text.isEmpty() && i > 0)
                m_codeBoxes[i - 1]->setFocus();
            // The first box that is not filled ends the handler, so the check starts by itself
            // only when all six hold a digit, in whatever order they were filled.
            for (QLineEdit* b : std::as_const(m_codeBoxes)) {
                if (b->text().size() != 1)
                    return;
            }
            verifyCode();
        });
        m_codeBoxes << box;
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    // The digits of a code read from left to right in every language.
    auto* boxRow = new QWidget(page);
    boxRow->setLayoutDirection(Qt::LeftToRight);
    // setLayout also makes boxRow the parent of the boxes, which were created on the page, so they
    // follow the row's direction and not the page's.
    boxRow->setLayout(boxes);
    layout->addWidget(boxRow);
    m_verifyButton = new QPushButton(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_verify_btn")), page);
    m_verifyButton->setObjectName(QStringLiteral("verifyButton"));
    connect(m_verifyButton, &QPushButton::clicked, this, &InventoryOtpScreen::verifyCode);
    layout->addWidget(m_verifyButton);
    m_verifySpinner = spinner(page);
    m_verifySpinner->hide();
    layout->addWidget(m_verifySpinner, 0, Qt::AlignHCenter);
    m_resendLink = linkButton(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_resend")), page, false);
    m_resendLink->setObjectName(QStringLiteral("resendLink"));
    connect(m_resendLink, &QPushButton::clicked, this, &InventoryOtpScreen::resendOtp);
    layout->addWidget(m_resendLink, 0, Qt::AlignHCenter);
    m_resendAfter = pageText(QString(), page);
    m_resendAfter->setObjectName(QStringLiteral("resendAfter"));
    m_resendAfter->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(m_resendAfter);
    auto* notReceived = linkButton(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_not_received")), page, true);
    notReceived->setObjectName(QStringLiteral("notReceivedLink"));
    connect(notReceived, &QPushButton::clicked, this, &InventoryOtpScreen::showSupportMessage);
    layout->addWidget(notReceived, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

// Shows either the resend link or the waiting line, never both: at 1 second the line is still
// there, at 0 the link replaces it. In the same way the spinner stands in for the verify button
// while a check runs, so this is also called when only m_verifying has changed.
void InventoryOtpScreen::refreshCountdown()
{
    m_resendLink->setVisible(m_secondsLeft < 1);
    m_resendAfter->setVisible(m_secondsLeft >= 1);
    m_resendAfter->setText(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_resend_after")) + QLatin1Char(' ')
                           + QString::number(m_secondsLeft) + QLatin1Char(' ')
                           + LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_seconds")));
    m_verifyButton->setVisible(!m_verifying);
    m_verifySpinner->setVisible(m_verifying);
}

// Turns the page and does the entry work of the new step. Step 1 gets its hint and the focus in
// the first box; step 2 of the phone change has nothing to ask and starts saving by itself.
void InventoryOtpScreen::goToStep(int step)
{
    m_step = step;
    m_steps->setCurrentIndex(step);
    if (step == 1) {
        m_otpHint->setText(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_otp_hint")) + QLatin1Char(' ')
                           + isolatedText(m_selectedCode + m_phoneC->text()));
        refreshCountdown();
        m_codeBoxes.first()->setFocus();
    } else if (step == 2 && m_flow == OtpFlowType::changePhone && !m_savingStarted) {
        // Set before the save is queued, so that entering step 2 again cannot store the phone a
        // second time.
        m_savingStarted = true;
        // A zero delay lets control return to the event loop before the save starts, instead of
        // running it inside the page change. With `this` as context the call is dropped if the
        // screen is destroyed first.
        QTimer::singleShot(0, this, &InventoryOtpScreen::saveNewPhone);
    }
}

// Reached from the button and from the boxes once they are full. It joins the digits from left to
// right and lets one check run at a time; a code shorter than six digits gets a message and never
// reaches the service or the count of wrong codes.
void InventoryOtpScreen::verifyCode()
{
    // Editing a box during a check can fill the row again and call this a second time; that call
    // ends here.
    if (m_verifying)
        return;
    QString code;
    for (QLineEdit* box : std::as_const(m_codeBoxes))
        code += box->text();
    if (code.size() < 6) {
        snack(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_err_code")), false);
        return;
    }
    m_verifying = true;
    refreshCountdown();
    detached([](QPointer<InventoryOtpScreen> self, OtpService* sender, QString code) -> QCoro::Task<> {
        // Any failure of the check counts as a wrong code.
        const ServiceOutcome<> checked = co_await sender->verifyCode(code);
        if (checked.ok()) {
            if (!self)
                co_return;
            self->m_verifying = false;
            self->refreshCountdown();
            self->goToStep(2);
            co_return;
        }
        if (!self)
            co_return;
        ++self->m_wrongCodes;
        // The flag and the spinner are reset before the message appears, so the verify button is
        // back for the next try.
        self->m_verifying = false;
        self->refreshCountdown();
        // The first two failures show a short message such as "1" or "2" between the translated
        // words; the third and any later one open the support message instead. The count covers
        // the whole life of the screen, and resending a code does not reset it.
        if (self->m_wrongCodes < 3) {
            self->snack(LedgioLocalizations::t(self->m_lang, QStringLiteral("inv_pwd_wrong_code")) + QLatin1Char(' ')
                                + QString::number(self->m_wrongCodes) + QLatin1Char(' ')
                                + LedgioLocalizations::t(self->m_lang, QStringLiteral("inv_pwd_of_3")),
                        false);
        } else {
            self->showSupportMessage();
        }
    }(QPointer<InventoryOtpScreen>(this), m_sender, code));
}

// Sends another code to the number in the field and restarts the wait at 60. The countdown begins
// before the service answers, which hides the resend link at once and so prevents repeated clicks;
// if the send fails, a message appears and the wait goes on.
void InventoryOtpScreen::resendOtp()
{
    m_secondsLeft = 60;
    refreshCountdown();
    startCountdown();
    detached([](QPointer<InventoryOtpScreen> self, OtpService* sender, QString number) -> QCoro::Task<> {
        const ServiceOutcome<> sent = co_await sender->sendOtp(number);
        if (self && !sent.ok())
            self->snack(self->notSentText(sent), false);
    }(QPointer<InventoryOtpScreen>(this), m_sender, m_selectedCode + m_phoneC->text().trimmed()));
}

// Replaces any earlier timer, since two running together would take two seconds off per tick. It
// does not set m_secondsLeft, which the caller does. The interval is read here, so
// setCountdownInterval takes effect from the next start.
void InventoryOtpScreen::startCountdown()
{
    if (m_countdown) {
        m_countdown->stop();
        m_countdown->deleteLater();
    }
    m_countdown = new QTimer(this);
    m_countdown->setInterval(m_tickMs);
    connect(m_countdown, &QTimer::timeout, this, [this] {
        // From 60, the 59th tick leaves 1 and the 60th takes the other branch: it stops the timer
        // and sets 0, the value at which refreshCountdown brings back the resend link.
        if (m_secondsLeft > 1) {
            --m_secondsLeft;
        } else {
            m_countdown->stop();
            m_secondsLeft = 0;
        }
        refreshCountdown();
    });
    m_countdown->start();
}

// Opened by the third wrong code and by the link for a code that did not arrive, so the number of
// attempts in the text can be 0. It includes the account id for the user to pass on to support.
// The dialog is detached, so this returns without waiting for it to close.
void InventoryOtpScreen::showSupportMessage()
{
    const QString text = LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_support_not_received"))
                         + QLatin1Char(' ') + QString::number(m_wrongCodes) + QLatin1Char(' ')
                         + LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_support_attempts"))
                         + QStringLiteral(".\n\n")
                         + LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_support_send_id")) + QLatin1Char('\n')
                         + m_accountId + QStringLiteral("\n\n") + InventoryPasswordTexts::supportContactLines();
    detached(MessageDialog::show(this, m_lang, LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_support_title")),
                                 text, QStringLiteral("🎧")));
}

// What step 2 holds depends on the flow, which is fixed at construction.
QWidget* InventoryOtpScreen::buildNewPasswordStep()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    // The phone change needs only a spinner here. m_newPassword and m_confirmation stay null in
    // this flow, so saveNewPassword must not be called in it.
    if (m_flow == OtpFlowType::changePhone) {
        layout->addWidget(spinner(page), 0, Qt::AlignHCenter);
        layout->addStretch(2);
        return page;
    }
    layout->addWidget(signLabel(QStringLiteral("🔐"), page));
    auto* heading = pageText(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_set_new")), page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto addField = [&](const char* key, const char* name) {
        layout->addWidget(pageText(LedgioLocalizations::t(m_lang, key), page, false));
        auto* field = new QLineEdit(page);
        field->setObjectName(QLatin1String(name));
        field->setEchoMode(QLineEdit::Password);
        field->setAccessibleName(LedgioLocalizations::t(m_lang, key));
        return field;
    };
    auto* row = new QHBoxLayout;
    m_newPassword = addField("inv_pwd_new_label", "newPasswordField");
    layout->removeWidget(m_newPassword);
    row->addWidget(m_newPassword, 1);
    auto* eye = new QToolButton(page);
    eye->setObjectName(QStringLiteral("showPassword"));
    eye->setCheckable(true);
    eye->setText(QStringLiteral("👁"));
    const QString showText = LedgioLocalizations::t(m_lang, QStringLiteral("password.show"));
    eye->setToolTip(showText);
    eye->setAccessibleName(showText);
    row->addWidget(eye);
    layout->addLayout(row);
    m_confirmation = addField("inv_pwd_confirm_label", "confirmPasswordField");
    // One switch drives both fields, so the password and its repetition are shown or masked
    // together.
    connect(eye, &QToolButton::toggled, this, [this](bool shown) {
        const auto mode = shown ? QLineEdit::Normal : QLineEdit::Password;
        m_newPassword->setEchoMode(mode);
        m_confirmation->setEchoMode(mode);
    });
    auto* save = new QPushButton(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_save")), page);
    save->setObjectName(QStringLiteral("savePasswordButton"));
    connect(save, &QPushButton::clicked, this, &InventoryOtpScreen::saveNewPassword);
    layout->addWidget(save);
    layout->addStretch(2);
    return page;
}

// Refuses an empty password and then one that differs from its repetition; neither case touches
// the store. The text is compared exactly as typed, without trimming, so a space at the end
// counts.
void InventoryOtpScreen::saveNewPassword()
{
    const QString password = m_newPassword->text();
    if (password.isEmpty()) {
        snack(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_err_pwd")), false);
        return;
    }
    if (password != m_confirmation->text()) {
        snack(LedgioLocalizations::t(m_lang, QStringLiteral("inv_pwd_no_match")), false);
        return;
    }
    detached([](QPointer<InventoryOtpScreen> self, QString password, QString lang) -> QCoro::Task<> {
        auto& service = InventoryPasswordService::instance();
        // The password is stored before the protection is switched on, so a failure here cannot
        // leave the lock enabled by this call without its new password.
        if (!(co_await service.setPassword(password)).ok()) {
            if (self)
                self->snack(InventoryPasswordTexts::passwordNotStored(lang), false);
            co_return;
        }
        // If this second write fails, the new password is already stored, which is why the message
        // speaks of the protection and not of the password. The wizard stays open in both failure
        // cases.
        if (!(co_await service.setEnabled(true)).ok()) {
            if (self)
                self->snack(InventoryPasswordTexts::protectionNotSwitchedOn(lang), false);
            co_return;
        }
        if (!self)
            co_return;
        self->snack(LedgioLocalizations::t(self->m_lang, QStringLiteral("inv_pwd_set_success")), true);
        self->finish();
    }(QPointer<InventoryOtpScreen>(this), password, m_lang));
}

// Stores the number and its dialling code as two separate values, which the recovery in the
// password gate reads back separately. Both are copied when the coroutine starts, so the writes go
// on with the same values even if the screen closes.
void InventoryOtpScreen::saveNewPhone()
{
    detached([](QPointer<InventoryOtpScreen> self, QString phone, QString code, QString lang) -> QCoro::Task<> {
        auto& service = InventoryPasswordService::instance();
        if (!(co_await service.setPhone(phone)).ok()) {
            if (self)
                self->snack(InventoryPasswordTexts::phoneNotStored(lang), false);
            co_return;
        }
        // Reached only after the number was stored, so a failure here concerns the dialling code
        // alone and has a message of its own.
        if (!(co_await service.setPhoneCode(code)).ok()) {
            if (self)
                self->snack(InventoryPasswordTexts::phoneCodeNotStored(lang), false);
            co_return;
        }
        if (!self)
            co_return;
        self->snack(LedgioLocalizations::t(self->m_lang, QStringLiteral("inv_pwd_phone_updated")), true);
        self->finish();
    }(QPointer<InventoryOtpScreen>(this), m_phoneC->text().trimmed(), m_selectedCode, m_lang));
}

// The signal goes out before the route closes, so directly connected listeners run while the
// screen still exists. The true value is what tells the opener that something was stored.
void InventoryOtpScreen::finish()
{
    Q_EMIT completed();
    Navigator::closeRoute(this, QVariant(true));
}

}  // namespace ledgio
