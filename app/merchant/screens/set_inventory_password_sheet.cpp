/*
 * Builds a modal form that gathers a recovery phone, its country code and a password typed twice.
 * The constructor creates the widgets in reading order and ends by drawing the current code on its
 * button. From then on the sheet is driven by clicks: the code button starts an asynchronous pick
 * that updates m_code, and the save button runs the static check over the three texts. A failed
 * check puts its message in the error line and leaves the sheet open, while a passed one sets
 * m_saved and accepts the dialog. The phone and password are read straight from their line edits,
 * so the dialog object must still exist when the caller asks for them.
 */
#include "merchant/screens/set_inventory_password_sheet.h"
#include "core/detached.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/country_codes.h"
#include "kit/country_code_picker.h"
#include "kit/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

SetInventoryPasswordSheet::SetInventoryPasswordSheet(const QString& lang, QWidget* parent)
    : QDialog(parent), m_lang(lang)
{
    setObjectName(QStringLiteral("setInventoryPasswordSheet"));
    setModal(true);
    // Set on the dialog so that its child widgets inherit it. Any language other than "ar" is laid
    // out left to right.
    setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    setMinimumWidth(420);
    setWindowTitle(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_set_dialog_title")));
    // Every label is a wrapping child of the dialog, so long translations grow downwards instead
    // of widening the sheet.
    auto plain = [this](const QString& text, bool centred, bool grey) {
        auto* label = plainLabel(text, this);
        label->setWordWrap(true);
        if (centred)
            label->setAlignment(Qt::AlignCenter);
        if (grey)
            label->setStyleSheet(QStringLiteral("color: grey;"));
        return label;
    };

    auto* layout = new QVBoxLayout(this);
    auto* title = plain(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_set_dialog_title")), true, false);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(plain(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_set_dialog_sub")), true, true));
    layout->addWidget(
            plain(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_phone_recovery_label")), false, false));

    auto* phoneRow = new QHBoxLayout;
    m_codeButton = new QToolButton(this);
    m_codeButton->setObjectName(QStringLiteral("countryCodeButton"));
    const QString pickText = LedgioLocalizations::t(lang, QStringLiteral("inventory_password.country_code"));
    m_codeButton->setToolTip(pickText);
    m_codeButton->setAccessibleName(pickText);
    connect(m_codeButton, &QToolButton::clicked, this, &SetInventoryPasswordSheet::pickCode);
    phoneRow->addWidget(m_codeButton);
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setPlaceholderText(QStringLiteral("12345678"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setAccessibleName(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_phone_label")));
    m_phone->setToolTip(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_phone_label")));
    // Overrides the inherited direction: digits and a leading plus are typed and read left to
    // right even when the sheet itself is laid out right to left.
    m_phone->setLayoutDirection(Qt::LeftToRight);
    phoneRow->addWidget(m_phone, 1);
    layout->addLayout(phoneRow);
    layout->addWidget(plain(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_phone_recovery_hint")), true, true));

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(divider, QStringLiteral("color: @border;"));
    layout->addWidget(divider);

    layout->addWidget(plain(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_label")), false, false));
    auto* passwordRow = new QHBoxLayout;
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_label")));
    passwordRow->addWidget(m_password, 1);
    auto* eye = new QToolButton(this);
    eye->setObjectName(QStringLiteral("showPassword"));
    eye->setCheckable(true);
    eye->setText(QStringLiteral("👁"));
    const QString showText = LedgioLocalizations::t(lang, QStringLiteral("password.show"));
    eye->setToolTip(showText);
    eye->setAccessibleName(showText);
    passwordRow->addWidget(eye);
    layout->addLayout(passwordRow);
    layout->addWidget(plain(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_confirm_label")), false, false));
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("confirmPasswordField"));
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_confirmation->setAccessibleName(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_confirm_label")));
    layout->addWidget(m_confirmation);
    // One button switches both fields together, so the password and its confirmation are either
    // both readable or both masked.
    connect(eye, &QToolButton::toggled, this, [this](bool shown) {
        const auto mode = shown ? QLineEdit::Normal : QLineEdit::Password;
        m_password->setEchoMode(mode);
        m_confirmation->setEchoMode(mode);
    });

    // Hidden while there is nothing to report, so the layout gives it no space until save() shows
    // it.
    m_error = plain(QString(), false, false);
    m_error->setObjectName(QStringLiteral("errorLine"));
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @danger;"));
    m_error->hide();
    layout->addWidget(m_error);

    auto* save = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_save")), this);
    save->setObjectName(QStringLiteral("savePasswordButton"));
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter in one of
    // the fields would then press it. With this off, saving takes a deliberate press of the
    // button.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &SetInventoryPasswordSheet::save);
    layout->addWidget(save);

    // Each call links a pair, and the next call starts from the second of that pair, which makes
    // one chain. The eye button sits between the password and its confirmation, as it does on
    // screen.
    setTabOrder(m_codeButton, m_phone);
    setTabOrder(m_phone, m_password);
    setTabOrder(m_password, eye);
    setTabOrder(eye, m_confirmation);
    setTabOrder(m_confirmation, save);
    refreshCode();
}

// Checks run in the order of the fields and stop at the first failure, so one message is shown at
// a time. The result is a localization key, not a text. Only the phone is trimmed: "  " fails as
// an empty phone, whereas a password of spaces counts as filled and must match its confirmation
// exactly, spaces included.
QString SetInventoryPasswordSheet::validate(const QString& phone, const QString& password, const QString& confirmation)
{
    if (phone.trimmed().isEmpty())
        return QStringLiteral("inv_pwd_err_phone_recovery");
    if (password.isEmpty())
        return QStringLiteral("inv_pwd_err_pwd");
    if (password != confirmation)
        return QStringLiteral("inv_pwd_no_match");
    return QString();
}

QString SetInventoryPasswordSheet::phone() const
{
    return m_phone->text().trimmed();
}

// Returned exactly as typed, since validate() compared the untrimmed text.
QString SetInventoryPasswordSheet::password() const
{
    return m_password->text();
}

// Must run after each change of m_code, because the button does not follow the field by itself.
// With the initial code the text is the flag, then "+222", then the arrow.
void SetInventoryPasswordSheet::refreshCode()
{
    m_codeButton->setText(CountryCodes::flagOf(CountryCodes::settings(), m_code) + QLatin1Char(' ') + m_code
                          + QStringLiteral(" ▾"));
}

void SetInventoryPasswordSheet::pickCode()
{
    // The lambda captures nothing and takes its data as parameters. Parameters are copied into the
    // coroutine frame, while captures would live in the temporary lambda object, which is gone by
    // the time the picker answers.
    detached([](QPointer<SetInventoryPasswordSheet> self, QString lang) -> QCoro::Task<> {
        const auto code = co_await CountryCodePicker::pick(self, lang, CountryCodes::settings());
        // The sheet may have been destroyed while the picker was open, which empties the QPointer,
        // so this test comes before any member is touched. Without a picked code the earlier one
        // stays.
        if (!self || !code)
            co_return;
        self->m_code = *code;
        self->refreshCode();
    }(QPointer<SetInventoryPasswordSheet>(this), m_lang));
}

void SetInventoryPasswordSheet::save()
{
    const QString key = validate(m_phone->text(), m_password->text(), m_confirmation->text());
    if (!key.isEmpty()) {
        // The translated text is kept in m_errorText as well as in the label, which is what
        // error() returns.
        m_errorText = LedgioLocalizations::t(m_lang, key);
        m_error->setText(m_errorText);
        m_error->show();
        return;
    }
    // Set before accept(), because accept() emits the dialog's closing signals and a handler of
    // those may already ask saved().
    m_saved = true;
    accept();
}

}  // namespace ledgio
