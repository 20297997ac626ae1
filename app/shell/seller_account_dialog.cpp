/*
 * Builds the form for a staff account and hands its values back as the result of a coroutine.
 * open() creates the dialog, shows it and waits; save() has the fields checked and closes the
 * route with a map of name, password and role, which open() turns into a DialogResult. Closing
 * without that map gives the caller nothing. The role is held in m_role, and setRole() keeps the
 * two chips and the hint in step with it.
 */
#include "shell/seller_account_dialog.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "seller/seller_service.h"
#include "l10n/app_localizations.h"
#include "kit/glyph_icon.h"
#include "kit/app_dialog.h"
#include "kit/unsaved_input.h"

#include "kit/choice_button.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

}  // namespace

// The editing flag picks the title and the password label and later goes to the check in save().
// The name passed in is the starting text of its field. Texts are looked up once, in the language
// given, and do not follow a later change.
SellerAccountDialog::SellerAccountDialog(QString language, bool editing, const QString& fixedName,
                                         const QString& initialRole, QWidget* parent)
    : QWidget(parent), m_language(std::move(language)), m_editing(editing)
{
    setObjectName(QStringLiteral("sellerAccountDialog"));
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* title = plainLabel(
            LedgioLocalizations::t(m_language, QStringLiteral("staff"), editing ? "edit_title" : "add_title"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // For example, a 10 point font becomes 12 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* roleHeading = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.role")), this);
    QFont bold = roleHeading->font();
    bold.setBold(true);
    roleHeading->setFont(bold);
    layout->addWidget(roleHeading);
    auto* chips = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const QString chipStyle = LedgioTheme::choiceChipSheet(5);
    auto* seller = new ChoiceButton(LedgioLocalizations::t(m_language, QStringLiteral("staff.role_seller")), this);
    seller->setObjectName(QStringLiteral("roleSeller"));
    auto* supervisor =
            new ChoiceButton(LedgioLocalizations::t(m_language, QStringLiteral("staff.role_supervisor")), this);
    supervisor->setObjectName(QStringLiteral("roleSupervisor"));
    for (ChoiceButton* chip : {seller, supervisor}) {
        LedgioTheme::setSheet(chip, chipStyle);
        group->addButton(chip);
        chips->addWidget(chip, 1);
    }
    // Exclusive, so turning one role on turns the other off.
    group->setExclusive(true);
    // Kept before the first setRole(), which reads both pointers.
    m_sellerChip = seller;
    m_supervisorChip = supervisor;
    layout->addLayout(chips);
    m_roleHint = plainLabel(QString(), this);
    m_roleHint->setObjectName(QStringLiteral("roleHint"));
    m_roleHint->setWordWrap(true);
    LedgioTheme::setSheet(m_roleHint, QStringLiteral("color: @mutedText;"));
    layout->addWidget(m_roleHint);
    // Chosen by a click, a key or a screen reader's toggle alike.
    connect(seller, &QPushButton::toggled, this, [this](bool on) {
        // Changing the role toggles both chips, one off and one on; only the one turned on sets
        // the role.
        if (on)
            setRole(QString::fromLatin1(SellerAccount::kSeller));
    });
    connect(supervisor, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            setRole(QString::fromLatin1(SellerAccount::kSupervisor));
    });
    // Called once chips, hint and handlers exist. An initial role that is not the supervisor's
    // ends as the seller's: setRole() checks the seller chip, and its toggled handler calls
    // setRole() again with kSeller. That inner call ends the chain, since checking a chip already
    // checked emits nothing.
    setRole(initialRole);

    auto* nameLabel = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.name")), this);
    layout->addWidget(nameLabel);
    m_name = new QLineEdit(fixedName, this);
    m_name->setObjectName(QStringLiteral("name"));
    // The visible label is a separate widget, so the field gets the same text as its own
    // accessible name.
    m_name->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("staff.name")));
    nameLabel->setBuddy(m_name);
    layout->addWidget(m_name);

    auto* passwordLabel = plainLabel(
            LedgioLocalizations::t(m_language, QStringLiteral("staff"), editing ? "new_password" : "password"), this);
    layout->addWidget(passwordLabel);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setAccessibleName(passwordLabel->text());
    m_password->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(m_password);
    auto* eye = m_password->addAction(GlyphIcon::make(QStringLiteral("👁")), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("togglePassword"));
    eye->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("staff.show_password")));
    eye->setText(LedgioLocalizations::t(m_language, QStringLiteral("staff.show_password")));
    connect(eye, &QAction::triggered, this, [this, eye] {
        // The mode is read before it is switched, so the text names the next action: once the
        // password is visible, the tip offers to hide it.
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        const QString text =
                LedgioLocalizations::t(m_language, QStringLiteral("staff"), hidden ? "hide_password" : "show_password");
        eye->setToolTip(text);
        eye->setText(text);
    });
    layout->addWidget(m_password);

    // One message serves every refusal, so its text is set here and save() only has to show it.
    m_error = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("staff.empty")), this);
    m_error->setObjectName(QStringLiteral("error"));
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @danger;"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("staff.cancel")), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* save = new QPushButton(LedgioLocalizations::t(m_language, QStringLiteral("staff.save")), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Closing without a value makes open() return nullopt.
    connect(cancel, &QPushButton::clicked, this, [this] { Navigator::closeRoute(this); });
    connect(save, &QPushButton::clicked, this, &SellerAccountDialog::save);
    // Return in either field goes through the same check as the save button.
    connect(m_name, &QLineEdit::returnPressed, this, &SellerAccountDialog::save);
    connect(m_password, &QLineEdit::returnPressed, this, &SellerAccountDialog::save);

    // Reading order: role, name, password, then the buttons.
    setTabOrder(seller, supervisor);
    // Each call begins with the widget the call before ended on. Qt builds the chain link by link,
    // so calls in another order could undo an earlier link.
    setTabOrder(supervisor, m_name);
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, cancel);
    setTabOrder(cancel, save);
    m_name->setFocus();
    // A name, password or role changed and not saved is not lost by a stray
    // Escape or click beside the dialog.
    UnsavedInput::watchFields(this, UnsavedInput::discardQuestion(m_language));
}

// Sets the role from code or from a chip. Checking a chip can call this again through its toggled
// handler, but with the role already shown, so it settles at once.
void SellerAccountDialog::setRole(const QString& role)
{
    m_role = role;
    const bool supervisor = role == QLatin1String(SellerAccount::kSupervisor);
    // Qt refuses to uncheck the checked button of an exclusive group. Going from supervisor to
    // seller, this call therefore changes nothing, and checking the seller chip in the next one
    // releases the supervisor.
    m_supervisorChip->setChecked(supervisor);
    m_sellerChip->setChecked(!supervisor);
    m_roleHint->setText(LedgioLocalizations::t(m_language, QStringLiteral("staff"),
                                               supervisor ? "role_supervisor_sub" : "role_seller_sub"));
}

void SellerAccountDialog::save()
{
    // The editing flag goes along because a missing password is refused only when an account is
    // added.
    const auto result = UserManagement::checkDialog(m_name->text(), m_password->text(), m_role, m_editing);
    if (!result) {
        // The route stays open, so what was typed is kept for another try.
        m_error->show();
        return;
    }
    // The keys have to match the ones open() reads; a misspelt key would come back as an empty
    // string.
    QVariantMap values;
    values.insert(QStringLiteral("name"), result->name);
    values.insert(QStringLiteral("password"), result->password);
    values.insert(QStringLiteral("role"), result->role);
    Navigator::closeRoute(this, QVariant(values));
}

// The strings are taken by value, so they live in the coroutine for as long as the dialog is open.
QCoro::Task<std::optional<UserManagement::DialogResult>> SellerAccountDialog::open(QWidget* context, QString language,
                                                                                   bool editing, QString fixedName,
                                                                                   QString initialRole)
{
    auto* dialog = new SellerAccountDialog(language, editing, fixedName, initialRole);
    const Navigator::Result result = co_await AppDialog::show(context, dialog);
    // Cancelling and dismissing leave no map here. The values come from the result and not from
    // the dialog, which is not touched again after the wait.
    if (!result || !result->canConvert<QVariantMap>())
        co_return std::nullopt;
    const QVariantMap values = result->toMap();
    co_return UserManagement::DialogResult{values.value(QStringLiteral("name")).toString(),
                                           values.value(QStringLiteral("password")).toString(),
                                           values.value(QStringLiteral("role")).toString()};
}

}  // namespace ledgio
