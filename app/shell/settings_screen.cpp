#include "shell/settings_screen.h"
#include "core/detached.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "core/platform/file_selector.h"
#include "core/platform/local_auth.h"
#include "core/app_state.h"
#include "shell/about_screen.h"
#include "shell/linked_devices_screen.h"
#include "shell/user_management_screen.h"
#include "core/logout_service.h"
#include "core/number_text.h"
#include "kit/glyph_icon.h"
#include "core/image_store.h"
#include "kit/snack.h"
#include "shell/drive_restore_tile.h"
#include "shell/drive_sync_tile.h"
#include "kit/elided_label.h"
#include "shell/lock_gate.h"
#include "kit/navigator.h"
#include "kit/placeholder_page.h"
#include "merchant/inventory_password_service.h"
#include "l10n/inventory_password_texts.h"
#include "merchant/screens/inventory_password_settings.h"
#include "kit/settings_tile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoroSignal>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QMenu>
#include <QCoroSignal>

namespace ledgio {

namespace {

const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kRed(0xF4, 0x43, 0x36);


// What the inventory password tile offers: the set-password sheet while the
// protection is off; otherwise a menu to change the password, change the
// recovery phone, or switch the protection off (behind the password).
QCoro::Task<> inventoryPasswordChoices(QPointer<QWidget> page, QPointer<QWidget> tile, AppState& state)
{
    const auto lock = co_await InventoryPasswordService::instance().lockState();
    if (!page || !tile)
        co_return;
    const QString lang = state.language();
    if (lock != InventoryPasswordService::LockState::On) {
        if (lock == InventoryPasswordService::LockState::Unavailable) {
            SnackBar bar;
            bar.message = InventoryPasswordTexts::lockUnreadable(lang);
            bar.background = QColor::fromRgba(SnackBar::kFailure);
            showAppSnack(page, bar);
            co_return;
        }
        co_await InventoryPasswordSettings::showSetPasswordDialog(page, state);
        co_return;
    }
    auto* menu = new QMenu(page);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* change = menu->addAction(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_change_title")));
    QAction* phone = menu->addAction(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_change_phone_title")));
    QAction* protect = menu->addAction(LedgioLocalizations::t(lang, QStringLiteral("inv_pwd_protect_title")));
    protect->setCheckable(true);
    protect->setChecked(true);
    menu->setObjectName(QStringLiteral("inventoryPasswordMenu"));
    menu->popup(tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() / 2)));
    const auto chosen = co_await qCoro(menu, &QMenu::triggered);
    if (!page)
        co_return;
    if (chosen == change)
        co_await InventoryPasswordSettings::showChangePasswordDialog(page, state);
    else if (chosen == phone)
        co_await InventoryPasswordSettings::showChangePhoneDialog(page, state, state.userHandle());
    else if (chosen == protect)
        co_await InventoryPasswordSettings::turnOff(page, state);
}

struct Currency
{
    const char* code;
    const char* flag;
    const char* ar;
    const char* en;
    const char* fr;
};

const Currency kCurrencies[] = {
    {"USD", "🇺🇸", "دولار أمريكي", "US Dollar", "Dollar américain"},
    {"SAR", "🇸🇦", "ريال سعودي", "Saudi Riyal", "Riyal saoudien"},
    {"AED", "🇦🇪", "درهم إماراتي", "UAE Dirham", "Dirham émirati"},
    {"MRU", "🇲🇷", "أوقية موريتانية", "Mauritanian Ouguiya", "Ouguiya mauritanienne"},
    {"EGP", "🇪🇬", "جنيه مصري", "Egyptian Pound", "Livre égyptienne"},
    {"DZD", "🇩🇿", "دينار جزائري", "Algerian Dinar", "Dinar algérien"},
    {"MAD", "🇲🇦", "درهم مغربي", "Moroccan Dirham", "Dirham marocain"},
    {"TND", "🇹🇳", "دينار تونسي", "Tunisian Dinar", "Dinar tunisien"},
    {"EUR", "🇪🇺", "يورو", "Euro", "Euro"},
    {"GBP", "🇬🇧", "جنيه إسترليني", "British Pound", "Livre sterling"},
    {"QAR", "🇶🇦", "ريال قطري", "Qatari Riyal", "Riyal qatari"},
    {"KWD", "🇰🇼", "دينار كويتي", "Kuwaiti Dinar", "Dinar koweïtien"},
};

SnackBar coloured(const QString& message, QRgb colour, int durationMs = 4000)
{
    SnackBar bar;
    bar.message = message;
    bar.background = QColor::fromRgba(colour);
    bar.durationMs = durationMs;
    return bar;
}

// The lock messages, chosen by the language code.
QString lockMessage(const QString& lang, const char* which)
{
    return LedgioLocalizations::t(lang, QStringLiteral("settings.lock_") + QLatin1String(which));
}

// A dialog that only its own buttons close.
class BlockingDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_closing)
            event->ignore();
    }

public:
    void finish(int result)
    {
        m_closing = true;
        done(result);
    }

private:
    bool m_closing = false;
};

QPixmap roundAvatar(const QString& path, int size)
{
    QPixmap source(path);
    if (source.isNull())
        return {};
    source = source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap round(size, size);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    painter.setClipPath(clip);
    painter.drawPixmap((size - source.width()) / 2, (size - source.height()) / 2, source);
    return round;
}

// A list of choices in a dialog sheet; a click closes it with the row's value.
QWidget* choiceList(QWidget* sheet, const QString& heading, const QList<std::tuple<QString, QString, QString, bool>>& rows)
{
    auto* content = new QWidget(sheet);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 16);
    auto* title = new QLabel(heading, content);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (const auto& entry : rows) {
        const QString value = std::get<0>(entry);
        const QString label = std::get<1>(entry);
        const QString detail = std::get<2>(entry);
        const bool current = std::get<3>(entry);
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("choice_") + value);
        row->setFlat(true);
        row->setText(label + (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail)
                     + (current ? QStringLiteral("   ✓") : QString()));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; }"));
        row->setProperty("current", current);
        QObject::connect(row, &QPushButton::clicked, row, [row, value] { Navigator::closeRoute(row, QVariant(value)); });
        listLayout->addWidget(row);
    }
    listLayout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return content;
}

}  // namespace

QString SettingsScreen::t(const QString& lang, const QString& key)
{
    return LedgioLocalizations::t(lang, QStringLiteral("settings"), key);
}

const QStringList& SettingsScreen::currencyCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const Currency& c : kCurrencies)
            list << QString::fromLatin1(c.code);
        return list;
    }();
    return codes;
}

QString SettingsScreen::currencyName(const QString& code, const QString& lang)
{
    for (const Currency& c : kCurrencies) {
        if (code == QLatin1String(c.code)) {
            if (lang == QLatin1String("ar"))
                return QString::fromUtf8(c.ar);
            if (lang == QLatin1String("fr"))
                return QString::fromUtf8(c.fr);
            return QString::fromUtf8(c.en);
        }
    }
    return code;
}

SettingsScreen::SettingsScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    connect(&m_state, &AppState::changed, this, [this] {
        if (m_state.language() != m_builtLanguage)
            build();
        else
            refresh();
    });
}

QString SettingsScreen::text(const char* key) const
{
    return LedgioLocalizations::t(m_state.language(), QString::fromLatin1(key));
}

QString SettingsScreen::own(const char* key) const
{
    return t(m_state.language(), QString::fromLatin1(key));
}

void SettingsScreen::build()
{
    m_builtLanguage = m_state.language();
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    if (m_content)
        m_content->deleteLater();
    m_invoiceRows.clear();
    m_staffRows.clear();
    m_ownerRows.clear();

    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(own("title"), m_content);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);
    title->setContentsMargins(20, 14, 20, 10);
    layout->addWidget(title);

    auto* scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 16);
    m_list->setSpacing(0);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    m_list->addWidget(buildProfileCard());

    m_languageTile = new SettingsTile(QStringLiteral("🌐"), own("language"), QString(), kTeal, list);
    m_languageTile->setObjectName(QStringLiteral("languageTile"));
    connect(m_languageTile, &QAbstractButton::clicked, this, [this] { pickLanguageInline(); });
    addTile(m_languageTile);
    m_currencyTile = new SettingsTile(QStringLiteral("💱"), own("currency"), QString(), kTeal, list);
    m_currencyTile->setObjectName(QStringLiteral("currencyTile"));
    connect(m_currencyTile, &QAbstractButton::clicked, this, [this] { pickCurrencyInline(); });
    addTile(m_currencyTile);

    m_darkSwitch = new QCheckBox(own("darkMode"), list);
    m_darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    m_darkSwitch->setContentsMargins(16, 8, 16, 8);
    connect(m_darkSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_state.darkMode())
            m_state.setDarkMode(on);
    });
    m_list->addWidget(m_darkSwitch);
    m_lockSwitch = new QCheckBox(own("lock") + QStringLiteral("\n") + own("lockSub"), list);
    m_lockSwitch->setObjectName(QStringLiteral("lockSwitch"));
    connect(m_lockSwitch, &QCheckBox::clicked, this, [this](bool on) { toggleLock(on); });
    m_list->addWidget(m_lockSwitch);
    for (QCheckBox* box : {m_darkSwitch, m_lockSwitch})
        box->setStyleSheet(QStringLiteral("QCheckBox { padding: 10px 16px; }"));

    // The inventory password: set it when off; change it, change the
    // recovery phone or switch it off when on.
    addDivider();
    addHeading(text("inv_pwd_lock_title"));
    auto* inventory = new SettingsTile(QStringLiteral("🔒"), text("inv_pwd_protect_title"),
                                       text("inv_pwd_protect_sub"), kTeal, list);
    inventory->setObjectName(QStringLiteral("inventoryPasswordTile"));
    connect(inventory, &QAbstractButton::clicked, this, [this, inventory] {
        detached(inventoryPasswordChoices(this, inventory, m_state));
    });
    addTile(inventory);

    auto* invoiceDivider = new QFrame(list);
    invoiceDivider->setFrameShape(QFrame::HLine);
    m_list->addWidget(invoiceDivider);
    auto* invoice = new SettingsTile(QStringLiteral("🧾"), text("invoice_settings"), text("invoice_settings_sub"),
                                     kTeal, list);
    invoice->setObjectName(QStringLiteral("invoiceSettingsTile"));
    connect(invoice, &QAbstractButton::clicked, this, [this] {
        openPlaceholder(QStringLiteral("InstitutionInvoiceSettingsScreen"), QStringLiteral("invoice_settings"), false);
    });
    addTile(invoice);
    m_invoiceRows = {invoiceDivider, invoice};

    addDivider();
    auto* sync = new DriveSyncTile(m_state, m_state.language(), list);
    addTile(sync);
    auto* restore = new DriveRestoreTile(m_state.language(), list);
    addTile(restore);
    m_ownerRows << restore;

    auto* backupDivider = new QFrame(list);
    backupDivider->setFrameShape(QFrame::HLine);
    m_list->addWidget(backupDivider);
    auto* heading = new QLabel(text("backup_section"), list);
    heading->setEnabled(false);
    heading->setContentsMargins(16, 8, 16, 2);
    m_list->addWidget(heading);
    auto* exportTile = new SettingsTile(QStringLiteral("💾"), text("export_backup_title"),
                                        text("export_backup_desc"), kTeal, list);
    exportTile->setObjectName(QStringLiteral("exportTile"));
    connect(exportTile, &QAbstractButton::clicked, this, [this] { exportBackup(); });
    addTile(exportTile);
    m_ownerRows << backupDivider << heading << exportTile;

    auto* about = new SettingsTile(QStringLiteral("ℹ"), own("about"), own("about_sub"), kTeal, list);
    about->setObjectName(QStringLiteral("aboutTile"));
    connect(about, &QAbstractButton::clicked, this, [this] {
        DesktopLayout::showModulePopup(this, new AboutScreen(m_state));
    });
    addTile(about);

    auto* devicesDivider = new QFrame(list);
    devicesDivider->setFrameShape(QFrame::HLine);
    m_list->addWidget(devicesDivider);
    auto* devices = new SettingsTile(QStringLiteral("🖥"), text("my_devices"), text("current_device"), kTeal, list);
    devices->setObjectName(QStringLiteral("devicesTile"));
    connect(devices, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::rootOf(this))
            navigator->push(new LinkedDevicesScreen(m_state));
    });
    addTile(devices);
    m_ownerRows << devicesDivider << devices;

    auto* staffDivider = new QFrame(list);
    staffDivider->setFrameShape(QFrame::HLine);
    m_list->addWidget(staffDivider);
    auto* staff = new SettingsTile(QStringLiteral("👥"), own("manage_users"), own("manage_users_sub"), kTeal, list);
    staff->setObjectName(QStringLiteral("staffTile"));
    connect(staff, &QAbstractButton::clicked, this, [this] {
        DesktopLayout::showModulePopup(this, new UserManagementScreen(m_state));
    });
    addTile(staff);
    m_staffRows = {staffDivider, staff};

    addDivider();
    auto* logoutTile = new SettingsTile(QStringLiteral("⎋"), own("logout"), QString(), kRed, list);
    logoutTile->setObjectName(QStringLiteral("logoutTile"));
    connect(logoutTile, &QAbstractButton::clicked, this, [this] { logout(); });
    addTile(logoutTile);
    m_list->addStretch();

    this->layout()->addWidget(m_content);
    refresh();
}

QWidget* SettingsScreen::buildProfileCard()
{
    auto* card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("profileCard"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(14);

    m_avatar = new QToolButton(card);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(76, 76);
    m_avatar->setIconSize(QSize(72, 72));
    m_avatar->setAutoRaise(true);
    m_avatar->setAccessibleName(text("pick_from_gallery"));
    m_avatar->setToolTip(text("pick_from_gallery"));
    connect(m_avatar, &QToolButton::clicked, this, [this] { showPhotoSheet(); });
    layout->addWidget(m_avatar, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* label = new QLabel(text("your_id"), card);
    label->setEnabled(false);
    lines->addWidget(label);
    auto* idButton = new QPushButton(card);
    idButton->setObjectName(QStringLiteral("accountIdButton"));
    idButton->setFlat(true);
    idButton->setToolTip(text("tap_to_copy"));
    auto* idLayout = new QHBoxLayout(idButton);
    idLayout->setContentsMargins(0, 0, 0, 0);
    m_handle = new QLabel(idButton);
    m_handle->setObjectName(QStringLiteral("accountId"));
    m_handle->setTextFormat(Qt::PlainText);
    QFont big = m_handle->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    m_handle->setFont(big);
    idLayout->addWidget(m_handle);
    idLayout->addWidget(new QLabel(QStringLiteral("📋"), idButton));
    idLayout->addStretch();
    for (auto* child : idButton->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    idButton->setMinimumHeight(idLayout->sizeHint().height() + 4);
    connect(idButton, &QPushButton::clicked, this, &SettingsScreen::copyAccountId);
    lines->addWidget(idButton);
    auto* hint = new QLabel(text("tap_to_copy"), card);
    hint->setEnabled(false);
    lines->addWidget(hint);
    m_emailRow = new QWidget(card);
    auto* emailLayout = new QHBoxLayout(m_emailRow);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    emailLayout->addWidget(new QLabel(QStringLiteral("✉"), m_emailRow));
    auto* email = new ElidedLabel(QString(), m_emailRow);
    email->setObjectName(QStringLiteral("email"));
    emailLayout->addWidget(email, 1);
    lines->addWidget(m_emailRow);
    layout->addLayout(lines, 1);
    return card;
}

void SettingsScreen::addTile(SettingsTile* tile)
{
    m_list->addWidget(tile);
}

void SettingsScreen::addDivider()
{
    auto* line = new QFrame(m_list->parentWidget());
    line->setFrameShape(QFrame::HLine);
    m_list->addWidget(line);
}

void SettingsScreen::addHeading(const QString& heading)
{
    auto* label = new QLabel(heading, m_list->parentWidget());
    label->setEnabled(false);
    label->setContentsMargins(16, 8, 16, 2);
    m_list->addWidget(label);
}

void SettingsScreen::refresh()
{
    m_languageTile->setSubtitle(m_state.language().toUpper());
    m_currencyTile->setSubtitle(m_state.currency());
    {
        const QSignalBlocker block(m_darkSwitch);
        m_darkSwitch->setChecked(m_state.darkMode());
    }
    {
        const QSignalBlocker block(m_lockSwitch);
        m_lockSwitch->setChecked(m_state.lockEnabled());
    }
    const QString avatar = m_state.avatarPath();
    const QPixmap picture = !avatar.isEmpty() && QFileInfo::exists(avatar) ? roundAvatar(avatar, 72) : QPixmap();
    m_avatar->setIcon(picture.isNull() ? GlyphIcon::make(QStringLiteral("👤"), QColor(0x9E, 0x9E, 0x9E), 72)
                                       : QIcon(picture));
    m_avatar->setProperty("hasPicture", !picture.isNull());
    m_handle->setText(m_state.userHandle());
    auto* email = m_emailRow->findChild<ElidedLabel*>(QStringLiteral("email"));
    email->setText(m_state.userEmail());
    m_emailRow->setVisible(!m_state.userEmail().isEmpty());

    const QStringList types = m_state.accountTypes();
    const bool owner = m_state.role() == UserRole::Owner;
    for (QWidget* row : m_invoiceRows)
        row->setVisible(types.contains(QStringLiteral("institution")));
    for (QWidget* row : m_staffRows)
        row->setVisible(owner && m_state.sellerSystemApplies());
    // Replacing, exporting or unlinking the account's data is the owner's.
    for (QWidget* row : m_ownerRows)
        row->setVisible(owner);
}

void SettingsScreen::copyAccountId()
{
    QApplication::clipboard()->setText(m_state.userHandle());
    showAppSnack(this, coloured(text("id_copied"), SnackBar::kSuccess, 2000));
}

void SettingsScreen::openPlaceholder(const QString& screen, const QString& titleKey, bool asPopup)
{
    auto* page = new PlaceholderPage(screen, titleKey, m_state);
    if (asPopup) {
        DesktopLayout::showModulePopup(this, page);
    } else if (Navigator* navigator = Navigator::rootOf(this)) {
        navigator->push(page);
    } else {
        delete page;
    }
}

QCoro::Task<> SettingsScreen::pickLanguageInline()
{
    QPointer<SettingsScreen> self(this);
    const QString current = m_state.language();
    const QString heading = own("language");
    const auto chosen = co_await showAdaptiveSheet<QString>(this, [current, heading](QWidget* sheet) {
        return choiceList(sheet, heading,
                          {{QStringLiteral("ar"), QStringLiteral("🇸🇦  العربية"), QString(), current == QLatin1String("ar")},
                           {QStringLiteral("en"), QStringLiteral("🇬🇧  English"), QString(), current == QLatin1String("en")},
                           {QStringLiteral("fr"), QStringLiteral("🇫🇷  Français"), QString(), current == QLatin1String("fr")}});
    });
    if (!self || !chosen || *chosen == m_state.language())
        co_return;
    co_await m_state.setLanguage(*chosen);
}

QCoro::Task<> SettingsScreen::pickCurrencyInline()
{
    QPointer<SettingsScreen> self(this);
    const QString current = m_state.currency();
    const QString lang = m_state.language();
    const QString heading = own("currency");
    const auto chosen = co_await showAdaptiveSheet<QString>(this, [current, lang, heading](QWidget* sheet) {
        QList<std::tuple<QString, QString, QString, bool>> rows;
        for (const Currency& c : kCurrencies) {
            const QString code = QString::fromLatin1(c.code);
            rows.append({code, QString::fromUtf8(c.flag) + QStringLiteral("  ") + currencyName(code, lang), code,
                         code == current});
        }
        auto* content = choiceList(sheet, heading, rows);
        if (QWidget* window = sheet->window())
            content->setMinimumHeight(int(window->height() * 0.7));
        return content;
    });
    if (!self || !chosen || *chosen == m_state.currency())
        co_return;
    co_await m_state.setCurrency(*chosen);
}

QCoro::Task<> SettingsScreen::toggleLock(bool on)
{
    QPointer<SettingsScreen> self(this);
    const QString lang = m_state.language();
    // The switch shows the stored state until the user has proved it.
    if (m_lockSwitch) {
        const QSignalBlocker block(m_lockSwitch);
        m_lockSwitch->setChecked(m_state.lockEnabled());
    }
    if (!on) {
        // Only the user the lock guards may take it away: asked as the lock
        // screen asks, so whoever can open the lock can switch it off.
        const LockGate::Proof proof = co_await LockGate::proveUser(text("lock_reason"));
        if (!self)
            co_return;
        if (!proof.opens) {
            if (proof.outcome == LocalAuthOutcome::LockedOut)
                showAppSnack(this, coloured(lockMessage(lang, "locked"), SnackBar::kFailure));
            co_return;
        }
        co_await m_state.setLockEnabled(false);
        co_return;
    }
    QString failure;
    bool proved = false;
    LocalAuth& auth = LocalAuth::get();
    const bool biometrics = auth.canCheckBiometrics();
    const bool supported = co_await auth.isDeviceSupported();
    if (!self)
        co_return;
    if (!biometrics && !supported) {
        failure = lockMessage(lang, "none");
    } else {
        switch (co_await auth.authenticate(text("lock_reason"))) {
        case LocalAuthOutcome::Authenticated:
            proved = true;
            break;
        case LocalAuthOutcome::Failed:
        case LocalAuthOutcome::Cancelled:
            break;
        case LocalAuthOutcome::NotAvailable:
        case LocalAuthOutcome::NotEnrolled:
        case LocalAuthOutcome::PasscodeNotSet:
            failure = lockMessage(lang, "none");
            break;
        case LocalAuthOutcome::LockedOut:
            failure = lockMessage(lang, "locked");
            break;
        }
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showAppSnack(this, coloured(failure, SnackBar::kFailure));
        co_return;
    }
    if (!proved)
        co_return;
    co_await m_state.setLockEnabled(true);
    if (!self)
        co_return;
    showAppSnack(this, coloured(lockMessage(lang, "enabled"), SnackBar::kSuccess, 2000));
}

QCoro::Task<> SettingsScreen::showPhotoSheet()
{
    QPointer<SettingsScreen> self(this);
    const bool hasPhoto = !m_state.avatarPath().isEmpty();
    const QString gallery = text("pick_from_gallery");
    const QString camera = text("take_photo");
    const QString remove = text("remove_photo");
    const auto chosen = co_await showAdaptiveSheet<QString>(this, [=](QWidget* sheet) {
        QList<std::tuple<QString, QString, QString, bool>> rows{
            {QStringLiteral("gallery"), QStringLiteral("🖼  ") + gallery, QString(), false},
            {QStringLiteral("camera"), QStringLiteral("📷  ") + camera, QString(), false}};
        if (hasPhoto)
            rows.append({QStringLiteral("remove"), QStringLiteral("🗑  ") + remove, QString(), false});
        auto* content = choiceList(sheet, QString(), rows);
        if (auto* removeRow = content->findChild<QPushButton*>(QStringLiteral("choice_remove")))
            removeRow->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; color: #F44336; }"));
        return content;
    });
    if (!self || !chosen)
        co_return;
    if (*chosen == QLatin1String("remove"))
        co_await m_state.setAvatarPath(QString());
    else
        co_await pickPhoto();  // the desktop has no camera: both pick a file
}

QCoro::Task<> SettingsScreen::pickPhoto()
{
    QPointer<SettingsScreen> self(this);
    const auto picked = co_await FileSelector::get().pickImage();
    if (!self || !picked)
        co_return;
    const auto copy = co_await persistScaledImage(*picked, QStringLiteral("profile_avatar"), 800, 85,
                                                  m_state.avatarPath());
    if (!self || !copy)
        co_return;
    co_await m_state.setAvatarPath(*copy);
}

QCoro::Task<> SettingsScreen::exportBackup()
{
    QPointer<SettingsScreen> self(this);
    try {
        const QString path = co_await LogoutService::exportBackup();
        if (!self)
            co_return;
        showAppSnack(this, coloured(text("export_backup_saved") + QStringLiteral(": ") + isolatedLtr(QDir::toNativeSeparators(path)), SnackBar::kSuccess, 5000));
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showAppSnack(this, coloured(text("export_backup_failed") + QStringLiteral(": ") + QString::fromUtf8(error.what()),
                                    SnackBar::kFailure));
    }
}

QCoro::Task<> SettingsScreen::logout()
{
    QPointer<SettingsScreen> self(this);
    QPointer<QWidget> host = window();
    LogoutService::Asker asker;
    asker.present = [self] { return !self.isNull(); };
    asker.showPushing = [this, host]() -> std::function<void()> {
        auto* progress = new BlockingDialog(host);
        progress->setObjectName(QStringLiteral("logoutProgress"));
        progress->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QHBoxLayout(progress);
        auto* spinner = new QProgressBar(progress);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(60);
        layout->addWidget(spinner);
        layout->addWidget(new QLabel(text("syncing_before_logout"), progress));
        QPointer<BlockingDialog> progressGuard(progress);
        progress->open();
        return [progressGuard] {
            if (progressGuard)
                progressGuard->finish(QDialog::Accepted);
        };
    };
    asker.retryAfterFailedPush = [this, host]() -> QCoro::Task<bool> {
        auto* failed = new BlockingDialog(host);
        failed->setObjectName(QStringLiteral("logoutFailed"));
        auto* column = new QVBoxLayout(failed);
        column->setContentsMargins(24, 20, 24, 16);
        auto* title = new QLabel(text("logout_sync_failed_title"), failed);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        auto* body = new QLabel(text("logout_sync_failed_body"), failed);
        body->setWordWrap(true);
        column->addWidget(body);
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* anyway = new QPushButton(text("logout_anyway"), failed);
        anyway->setObjectName(QStringLiteral("logoutAnyway"));
        anyway->setFlat(true);
        anyway->setStyleSheet(QStringLiteral("color: #F44336;"));
        auto* retry = new QPushButton(text("retry_sync"), failed);
        retry->setObjectName(QStringLiteral("retrySync"));
        retry->setDefault(true);
        row->addWidget(anyway);
        row->addWidget(retry);
        column->addLayout(row);
        failed->setMinimumWidth(400);
        connect(anyway, &QPushButton::clicked, failed, [failed] { failed->finish(0); });
        connect(retry, &QPushButton::clicked, failed, [failed] { failed->finish(1); });
        failed->open();
        const int choice = co_await qCoro(static_cast<QDialog*>(failed), &QDialog::finished);
        failed->deleteLater();
        co_return choice == 1;
    };
    const auto outcome = co_await LogoutService::logOut(QPointer<AppState>(&m_state), std::move(asker));
    if (!self || outcome == LogoutService::Outcome::Abandoned)
        co_return;
    Q_EMIT loggedOut();
    // The language screen takes the whole window: every page over it goes.
    if (Navigator* navigator = Navigator::rootOf(this)) {
        for (RouteFrame* route : navigator->routes())
            navigator->remove(route);
    }
}

}  // namespace ledgio
