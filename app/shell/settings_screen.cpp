/*
 * Builds the settings page from the app state and carries out what its rows ask for. build() makes
 * the whole widget tree in the current language and ends with refresh(), which copies state values
 * into the existing widgets; the changed signal picks one of the two by comparing the language
 * with m_builtLanguage. The longer actions are coroutines that hold a QPointer to the page and
 * check it after a wait before they use its members again. Whether the inventory password is on is
 * kept apart from the app state, in m_inventoryOn and m_inventoryBusy, which
 * showInventoryPassword() puts on screen.
 */
#include "shell/settings_screen.h"
#include "shell/first_run_options.h"
#include "core/detached.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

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
#include "kit/choice_button.h"
#include "kit/app_dialog.h"
#include "kit/navigator.h"
#include "documents/screens/inst_invoice_settings_screen.h"
#include "merchant/inventory_password_service.h"
#include "l10n/inventory_password_texts.h"
#include "merchant/screens/inventory_password_settings.h"
#include "kit/settings_tile.h"

#include <QApplication>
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
#include <QStyleOptionButton>
#include <QStyle>
#include <QCoroSignal>

namespace ledgio {

namespace {


// fromRgba() keeps the alpha of the colour, which QColor's own QRgb constructor would drop.
// Without a duration the message stays for 4000 ms.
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
    // For example, "locked" looks up "settings.lock_locked". The callers pass "none", "locked" and
    // "enabled".
    return LedgioLocalizations::t(lang, QStringLiteral("settings.lock_") + QLatin1String(which));
}

// A dialog that only its own buttons close.
class BlockingDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    // QDialog answers Escape by rejecting the dialog, so the key is swallowed here; other keys,
    // such as Return on the default button, work as usual.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // The window's own close button ends up here and is refused until finish() has run.
        if (!m_closing)
            event->ignore();
    }

public:
    void finish(int result)
    {
        // Set before done(), because done() can itself send a close event, depending on the Qt
        // version, and closeEvent() would refuse it.
        m_closing = true;
        done(result);
    }

private:
    bool m_closing = false;
};

// Cuts the picture at path to a circle of the given diameter. A file that cannot be read as an
// image gives a null pixmap, for which refresh() shows the placeholder.
QPixmap roundAvatar(const QString& path, int size)
{
    QPixmap source(path);
    if (source.isNull())
        return {};
    // Expanding makes the shorter side exactly size and lets the longer one overhang, so the
    // circle is filled without distortion. A 200 by 100 picture at size 72 becomes 144 by 72.
    source = source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap round(size, size);
    // A new pixmap has undefined content; filling it keeps the corners outside the circle
    // transparent.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    painter.setClipPath(clip);
    // Centres the overhang: with a width of 144 and a size of 72 the picture starts at -36, so the
    // same amount is cut on the left and the right.
    painter.drawPixmap((size - source.width()) / 2, (size - source.height()) / 2, source);
    return round;
}

// A list of choices in a dialog sheet; a click closes it with the row's value.
// A switch with its title, and under it what it does, wrapped to the width
// of the panel: a switch's own text never wraps and would widen the panel.
ChoiceButton* switchRow(const QString& title, const QString& subtitle, QWidget* list, QVBoxLayout* rows)
{
    auto* row = new QWidget(list);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, subtitle.isEmpty() ? 0 : 8);
    column->setSpacing(0);
    auto* box = new ChoiceButton(title, row, ChoiceButton::Kind::Switch);
    // The padding rule comes after the role's sheet so that it wins over an equal rule there. The
    // bottom padding shrinks from 10 to 2 pixels when a note follows, which keeps the note close
    // to its title.
    LedgioTheme::setSheet(box, LedgioTheme::roleSheet(box)
                       + QStringLiteral("QPushButton { padding: 10px 16px %1px 16px; }").arg(subtitle.isEmpty() ? 10 : 2));
    // As wide as its mark and title, where a click turns it.
    column->addWidget(box, 0, Qt::AlignLeading);
    if (!subtitle.isEmpty()) {
        // The note is a separate label, so a screen reader on the switch would otherwise not
        // connect the two.
        box->setAccessibleDescription(subtitle);
        auto* note = plainLabel(subtitle, row, QStringLiteral("switchNote"));
        note->setWordWrap(true);
        // Under the title, past the switch's track.
        const int indent = 16 + box->iconSize().width() + 6;
        // The indent adds the switch's left padding of 16, the width of its mark and a gap of 6: a
        // mark 36 pixels wide gives 58.
        note->setContentsMargins(indent, 0, 16, 0);
        LedgioTheme::setSheet(note, QStringLiteral("color: @mutedText;"));
        column->addWidget(note);
    }
    rows->addWidget(row);
    // The caller gets the switch to connect and update; the row around it belongs to the list.
    return box;
}

// Each entry is a value, a label, a detail line and whether it is the current choice. A click
// closes the sheet's route with the value, which the waiting showAdaptiveSheet() call returns; the
// label and detail are only for show.
QWidget* choiceList(QWidget* sheet, const QString& heading, const QList<std::tuple<QString, QString, QString, bool>>& rows)
{
    auto* content = new QWidget(sheet);
    // Wide enough for its entries and their marks, never a narrow strip.
    content->setMinimumWidth(320);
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
        // The name carries the value, so a caller can find a row again, as showPhotoSheet() does
        // with "choice_remove".
        row->setObjectName(QStringLiteral("choice_") + value);
        row->setFlat(true);
        // The detail goes on a second line; without one no line break is added and the row stays
        // one line high.
        row->setText(label + (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail));
        // The current choice is ticked, the tick drawn: the bundled fonts have none.
        if (current)
            row->setIcon(GlyphIcon::make(QStringLiteral("✓"), LedgioTheme::colour(ColourRole::Primary)));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; }"));
        row->setProperty("current", current);
        // The value is copied into the handler, because the list of entries may be gone by the
        // time of the click. The row itself is enough for closeRoute() to find the sheet.
        QObject::connect(row, &QPushButton::clicked, row, [row, value] { Navigator::closeRoute(row, QVariant(value)); });
        listLayout->addWidget(row);
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    listLayout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return content;
}

}  // namespace

const QStringList& SettingsScreen::currencyCodes()
{
    // Collected on the first call and kept for the life of the program, so callers may hold the
    // reference. The order is that of FirstRunOptions::currencies().
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& currency : FirstRunOptions::currencies())
            list << currency.code;
        return list;
    }();
    return codes;
}

SettingsScreen::SettingsScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Needs the outer layout made above, since build() adds its content to this->layout().
    build();
    // Read once for the page and not in build(): a rebuild for another language shows the flag
    // already known. The switch starts from the value m_inventoryOn has until the answer arrives.
    detached(readInventoryPassword());
    connect(&m_state, &AppState::changed, this, [this] {
        // Texts are fixed when the widgets are made, so another language needs a new tree. For
        // other changes refresh() is enough and leaves the scroll position and the focus alone.
        if (m_state.language() != m_builtLanguage)
            build();
        else
            refresh();
    });
}

void SettingsScreen::build()
{
    // Recorded so that the next changed signal in the same language leads to refresh() and not to
    // another rebuild.
    m_builtLanguage = m_state.language();
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // Deleted later and not at once, because a rebuild can be set off while a handler of one of
    // the old widgets is still running.
    if (m_content)
        m_content->deleteLater();
    // These lists point into the old tree and refresh() walks them, so stale entries would dangle.
    // m_ownerRows needs it most, as it is only ever appended to below.
    m_invoiceRows.clear();
    m_staffRows.clear();
    m_ownerRows.clear();

    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.title")), m_content);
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
    // Has to be set before the first tile, divider or heading: addTile(), addDivider() and
    // addHeading() all add to it, and the last two take their parent widget from it.
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 16);
    m_list->setSpacing(0);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    m_list->addWidget(buildProfileCard());

    // The subtitle stays empty here and is filled by refresh(), as for the currency tile.
    m_languageTile = new SettingsTile(QStringLiteral("🌐"), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.language")), QString(), LedgioTheme::rgb(ColourRole::Primary), list);
    m_languageTile->setObjectName(QStringLiteral("languageTile"));
    connect(m_languageTile, &QAbstractButton::clicked, this, [this] { pickLanguageInline(); });
    addTile(m_languageTile);
    m_currencyTile = new SettingsTile(QStringLiteral("💱"), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.currency")), QString(), LedgioTheme::rgb(ColourRole::Primary), list);
    m_currencyTile->setObjectName(QStringLiteral("currencyTile"));
    connect(m_currencyTile, &QAbstractButton::clicked, this, [this] { pickCurrencyInline(); });
    addTile(m_currencyTile);

    m_darkSwitch = switchRow(LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.darkMode")), QString(),
                             list, m_list);
    m_darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    // toggled also fires when code sets the switch, so the comparison keeps a value that is
    // already stored from being written again.
    connect(m_darkSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != m_state.darkMode())
            m_state.setDarkMode(on);
    });
    m_lockSwitch = switchRow(LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.lock")),
                             LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.lockSub")), list, m_list);
    m_lockSwitch->setObjectName(QStringLiteral("lockSwitch"));
    // Turned only once the user has proved who they are and the setting is
    // stored: a click, Space, Return or a screen reader's press asks.
    m_lockSwitch->setAsksFirst(true);
    // asked carries the state the user wants, not one the switch already has; toggleLock() decides
    // whether it comes about.
    connect(m_lockSwitch, &ChoiceButton::asked, this, [this](bool on) { toggleLock(on); });

    // The inventory password: a switch that shows whether it is on, and,
    // while it is on, the tiles that change the password and the phone.
    addDivider();
    addHeading(LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_lock_title")));
    m_inventorySwitch = switchRow(LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_protect_title")),
                                  LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_protect_sub")), list,
                                  m_list);
    m_inventorySwitch->setObjectName(QStringLiteral("inventoryPasswordSwitch"));
    m_inventorySwitch->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_protect_title")));
    // Turned by a click, Space, Return or a screen reader's press alike,
    // and only once the password is stored or taken away.
    m_inventorySwitch->setAsksFirst(true);
    connect(m_inventorySwitch, &ChoiceButton::asked, this, [this](bool on) {
        // Ignored when the wish equals the known state or when an earlier change is still waiting
        // for its dialogs.
        if (on != m_inventoryOn && !m_inventoryBusy)
            detached(toggleInventoryPassword(on));
    });
    auto* changePassword = new SettingsTile(QStringLiteral("🔑"), LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_change_title")), QString(), LedgioTheme::rgb(ColourRole::Primary), list);
    changePassword->setObjectName(QStringLiteral("inventoryChangePasswordTile"));
    connect(changePassword, &QAbstractButton::clicked, this, [this, changePassword] {
        // The coroutine captures nothing and takes its pointers as arguments. Captures live in the
        // lambda object, which is gone after this statement, while arguments are copied into the
        // coroutine and last until it ends.
        detached([](QPointer<SettingsScreen> self, QPointer<SettingsTile> tile) -> QCoro::Task<> {
            tile->setEnabled(false);
            co_await InventoryPasswordSettings::showChangePasswordDialog(self, self->m_state);
            // A rebuild may have deleted the tile while the dialog was open, hence the second look
            // at the pointer before it is enabled again.
            if (tile)
                tile->setEnabled(true);
        }(this, changePassword));
    });
    addTile(changePassword);
    auto* changePhone = new SettingsTile(QStringLiteral("📱"), LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_change_phone_title")),
                                         LedgioLocalizations::t(m_state.language(), QStringLiteral("inv_pwd_change_phone_sub")), LedgioTheme::rgb(ColourRole::Primary), list);
    changePhone->setObjectName(QStringLiteral("inventoryChangePhoneTile"));
    connect(changePhone, &QAbstractButton::clicked, this, [this, changePhone] {
        detached([](QPointer<SettingsScreen> self, QPointer<SettingsTile> tile) -> QCoro::Task<> {
            // Disabled while the dialog is open, so that a second click cannot open another one.
            tile->setEnabled(false);
            co_await InventoryPasswordSettings::showChangePhoneDialog(self, self->m_state, self->m_state.userHandle());
            if (tile)
                tile->setEnabled(true);
        }(this, changePhone));
    });
    addTile(changePhone);
    // Assigned and not appended, so a rebuild drops the old tiles. These rows show only while the
    // password is on.
    m_inventoryRows = {changePassword, changePhone};
    // Puts the known flags on the new widgets. A rebuild in the middle of a change thus gets a
    // switch that is disabled, like the one it replaces.
    showInventoryPassword();

    QFrame* invoiceDivider = addDivider();
    auto* invoice = new SettingsTile(QStringLiteral("🧾"), LedgioLocalizations::t(m_state.language(), QStringLiteral("invoice_settings")), LedgioLocalizations::t(m_state.language(), QStringLiteral("invoice_settings_sub")),
                                     LedgioTheme::rgb(ColourRole::Primary), list);
    invoice->setObjectName(QStringLiteral("invoiceSettingsTile"));
    connect(invoice, &QAbstractButton::clicked, this, [this] {
        DesktopLayout::showPage(this, new InstitutionInvoiceSettingsScreen(m_state.language()),
                                LedgioLocalizations::t(m_state.language(), QStringLiteral("nav.back")));
    });
    addTile(invoice);
    // The divider is listed with its tile so that both hide together and no stray line is left.
    m_invoiceRows = {invoiceDivider, invoice};

    addDivider();
    auto* sync = new DriveSyncTile(m_state, m_state.language(), list);
    addTile(sync);
    auto* restore = new DriveRestoreTile(m_state.language(), list);
    addTile(restore);
    // The account's one backup is the owner's to write and to bring back.
    m_ownerRows << sync << restore;

    QFrame* backupDivider = addDivider();
    auto* heading = new QLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("backup_section")), list);
    // Disabled only to get the dimmed text colour; a heading takes no input.
    heading->setEnabled(false);
    heading->setContentsMargins(16, 8, 16, 2);
    m_list->addWidget(heading);
    auto* exportTile = new SettingsTile(QStringLiteral("💾"), LedgioLocalizations::t(m_state.language(), QStringLiteral("export_backup_title")),
                                        LedgioLocalizations::t(m_state.language(), QStringLiteral("export_backup_desc")), LedgioTheme::rgb(ColourRole::Primary), list);
    exportTile->setObjectName(QStringLiteral("exportTile"));
    connect(exportTile, &QAbstractButton::clicked, this, [this] { exportBackup(); });
    addTile(exportTile);
    // Divider and heading go with the export tile, so the whole section disappears for anyone but
    // the owner.
    m_ownerRows << backupDivider << heading << exportTile;

    auto* about = new SettingsTile(QStringLiteral("ℹ"), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.about")), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.about_sub")), LedgioTheme::rgb(ColourRole::Primary), list);
    about->setObjectName(QStringLiteral("aboutTile"));
    connect(about, &QAbstractButton::clicked, this, [this] {
        DesktopLayout::showModulePopup(this, new AboutScreen(m_state));
    });
    addTile(about);

    QFrame* devicesDivider = addDivider();
    auto* devices = new SettingsTile(QStringLiteral("🖥"), LedgioLocalizations::t(m_state.language(), QStringLiteral("my_devices")), LedgioLocalizations::t(m_state.language(), QStringLiteral("current_device")), LedgioTheme::rgb(ColourRole::Primary), list);
    devices->setObjectName(QStringLiteral("devicesTile"));
    connect(devices, &QAbstractButton::clicked, this, [this] {
        // Pushed on the root navigator as a page of its own, unlike the popups used for the about
        // and staff tiles. Without a navigator the click does nothing.
        if (Navigator* navigator = Navigator::rootOf(this))
            navigator->push(new LinkedDevicesScreen(m_state));
    });
    addTile(devices);
    m_ownerRows << devicesDivider << devices;

    QFrame* staffDivider = addDivider();
    auto* staff = new SettingsTile(QStringLiteral("👥"), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.manage_users")), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.manage_users_sub")), LedgioTheme::rgb(ColourRole::Primary), list);
    staff->setObjectName(QStringLiteral("staffTile"));
    connect(staff, &QAbstractButton::clicked, this, [this] {
        DesktopLayout::showModulePopup(this, new UserManagementScreen(m_state));
    });
    addTile(staff);
    m_staffRows = {staffDivider, staff};

    addDivider();
    auto* logoutTile = new SettingsTile(QStringLiteral("⎋"), LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.logout")), QString(), LedgioTheme::rgb(ColourRole::Danger), list);
    logoutTile->setObjectName(QStringLiteral("logoutTile"));
    connect(logoutTile, &QAbstractButton::clicked, this, [this] { logout(); });
    addTile(logoutTile);
    m_list->addStretch();

    this->layout()->addWidget(m_content);
    // Comes last because refresh() uses the tiles, switches and profile widgets without checking
    // that they exist.
    refresh();
}

// Asks the service whether the password is set and shows the answer. Runs detached from the
// constructor, so the page may be closed before the answer comes.
QCoro::Task<> SettingsScreen::readInventoryPassword()
{
    QPointer<SettingsScreen> self(this);
    const auto lock = co_await InventoryPasswordService::instance().lockState();
    // A change begun during the read knows more than this answer, which is then dropped;
    // toggleInventoryPassword() sets the flag itself.
    if (!self || m_inventoryBusy)
        co_return;
    // Any answer other than On, an unreadable lock included, shows as off. Turning the switch on
    // reads the state again before a password can be set.
    m_inventoryOn = lock == InventoryPasswordService::LockState::On;
    showInventoryPassword();
}

// Brings the switch and its two tiles in line with m_inventoryOn and m_inventoryBusy. Call it
// after changing either flag.
void SettingsScreen::showInventoryPassword()
{
    if (!m_inventorySwitch)
        return;
    // The page listens to asked and not to toggled on this switch, so setting it from code starts
    // no change.
    m_inventorySwitch->setChecked(m_inventoryOn);
    m_inventorySwitch->setEnabled(!m_inventoryBusy);
    for (QWidget* row : std::as_const(m_inventoryRows))
        row->setVisible(m_inventoryOn);
}

// Turns the inventory password on or off through its dialogs. m_inventoryOn changes only when the
// service reports it on or a dialog succeeds, so a cancelled dialog leaves the switch where it
// was.
QCoro::Task<> SettingsScreen::toggleInventoryPassword(bool on)
{
    QPointer<SettingsScreen> self(this);
    if (m_inventoryBusy)
        co_return;
    // Set before the first wait, so no second change can begin while this one is under way.
    m_inventoryBusy = true;
    showInventoryPassword();  // the switch keeps the stored state until the dialogs end
    if (on) {
        // Read afresh, because the flag may be old or may stand for a state that could not be
        // read.
        const auto lock = co_await InventoryPasswordService::instance().lockState();
        if (!self)
            co_return;
        if (lock == InventoryPasswordService::LockState::On) {
            // The password is already set, so the page only catches up with it and asks for no new
            // one.
            m_inventoryOn = true;
        } else if (lock == InventoryPasswordService::LockState::Unavailable) {
            // An unreadable lock is not taken for an open one: no dialog appears, so a password
            // that may exist is not replaced. The flag stays off.
            showAppSnack(this, SnackBar::failure(InventoryPasswordTexts::lockUnreadable(m_state.language())));
        } else if (co_await InventoryPasswordSettings::showSetPasswordDialog(this, m_state)) {
            if (!self)
                co_return;
            m_inventoryOn = true;
        }
    } else if (co_await InventoryPasswordSettings::turnOff(this, m_state)) {
        if (!self)
            co_return;
        m_inventoryOn = false;
    }
    // Needed besides the checks inside the branches: a cancelled dialog skips those, and the page
    // may have gone during that wait too.
    if (!self)
        co_return;
    // Every path on which the page still exists arrives here; the early returns after the first
    // wait are for a page that is gone, so the switch cannot stay disabled.
    m_inventoryBusy = false;
    showInventoryPassword();
}

// Makes the card with the picture, the account ID and the email, and keeps pointers to the parts
// that change. They stay empty until refresh() fills them.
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
    // The button is 76 pixels wide and the icon 72, which leaves 2 on each side. refresh() draws
    // the picture at the same 72, so it is not scaled a second time.
    m_avatar->setIconSize(QSize(72, 72));
    m_avatar->setAutoRaise(true);
    m_avatar->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("pick_from_gallery")));
    m_avatar->setToolTip(LedgioLocalizations::t(m_state.language(), QStringLiteral("pick_from_gallery")));
    connect(m_avatar, &QToolButton::clicked, this, [this] { showPhotoSheet(); });
    layout->addWidget(m_avatar, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* label = new QLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("your_id")), card);
    label->setEnabled(false);
    lines->addWidget(label);
    auto* idButton = new QPushButton(card);
    idButton->setObjectName(QStringLiteral("accountIdButton"));
    idButton->setFlat(true);
    idButton->setToolTip(LedgioLocalizations::t(m_state.language(), QStringLiteral("tap_to_copy")));
    auto* idLayout = new QHBoxLayout(idButton);
    // The ID keeps clear of the chip's rounded ends, at both sides.
    idLayout->setContentsMargins(12, 0, 12, 0);
    m_handle = plainLabel(QString(), idButton, QStringLiteral("accountId"));
    QFont big = m_handle->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    m_handle->setFont(big);
    idLayout->addWidget(m_handle);
    idLayout->addWidget(new QLabel(QStringLiteral("📋"), idButton));
    idLayout->addStretch();
    // Lets clicks and hovering over the ID and the clipboard icon reach the button beneath. The
    // loop follows both labels because findChildren() sees only those already made.
    for (auto* child : idButton->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size from its own text and icon, here none, and not from a layout
    // placed inside it; without this the ID would be cut off.
    idButton->setMinimumHeight(idLayout->sizeHint().height() + 4);
    connect(idButton, &QPushButton::clicked, this, &SettingsScreen::copyAccountId);
    idButton->setObjectName(QStringLiteral("copyAccountIdButton"));
    idButton->setAccessibleDescription(LedgioLocalizations::t(m_state.language(), QStringLiteral("tap_to_copy")));
    lines->addWidget(idButton);
    auto* hint = new QLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("tap_to_copy")), card);
    hint->setEnabled(false);
    lines->addWidget(hint);
    m_emailRow = new QWidget(card);
    auto* emailLayout = new QHBoxLayout(m_emailRow);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    emailLayout->addWidget(new QLabel(QStringLiteral("✉"), m_emailRow));
    auto* email = new ElidedLabel(QString(), m_emailRow);
    // refresh() finds the label by this name inside m_emailRow.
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

// Returns the line so that build() can list it with the rows it belongs to and hide them together.
QFrame* SettingsScreen::addDivider()
{
    auto* line = new QFrame(m_list->parentWidget());
    line->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(line, QStringLiteral("color: @border;"));
    m_list->addWidget(line);
    return line;
}

void SettingsScreen::addHeading(const QString& heading)
{
    auto* label = new QLabel(heading, m_list->parentWidget());
    label->setEnabled(false);
    label->setContentsMargins(16, 8, 16, 2);
    m_list->addWidget(label);
}

// Copies the state into widgets that build() has made and shows or hides the rows that depend on
// role and account type. It creates no widgets and can run any number of times.
void SettingsScreen::refresh()
{
    // The code serves as the subtitle, so "ar" shows as "AR".
    m_languageTile->setSubtitle(m_state.language().toUpper());
    m_currencyTile->setSubtitle(m_state.currency());
    {
        // The switch only reports what is stored; unblocked, the change would be signalled as if
        // the user had made it.
        const QSignalBlocker block(m_darkSwitch);
        m_darkSwitch->setChecked(m_state.darkMode());
    }
    {
        const QSignalBlocker block(m_lockSwitch);
        m_lockSwitch->setChecked(m_state.lockEnabled());
    }
    const QString avatar = m_state.avatarPath();
    // A stored path may name a file that has since been moved or is no image. Both cases end in a
    // null picture and the placeholder glyph.
    const QPixmap picture = !avatar.isEmpty() && QFileInfo::exists(avatar) ? roundAvatar(avatar, 72) : QPixmap();
    m_avatar->setIcon(picture.isNull() ? GlyphIcon::make(QStringLiteral("👤"), LedgioTheme::colour(ColourRole::Muted), 72)
                                       : QIcon(picture));
    m_avatar->setProperty("hasPicture", !picture.isNull());
    m_handle->setText(m_state.userHandle());
    // The ID label sits inside the copy button, which has no text of its own, so a screen reader
    // gets the word for copying followed by the ID.
    if (auto* copy = qobject_cast<QPushButton*>(m_handle->parentWidget()))
        copy->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("copy")) + QStringLiteral(" ") + m_state.userHandle());
    auto* email = m_emailRow->findChild<ElidedLabel*>(QStringLiteral("email"));
    email->setText(m_state.userEmail());
    m_emailRow->setVisible(!m_state.userEmail().isEmpty());

    const QStringList types = m_state.accountTypes();
    // The role decides which rows show: staff rows need the owner and an account the seller system
    // applies to, owner rows just the owner. The invoice rows depend on the account types and not
    // on the role.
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
    showAppSnack(this, coloured(LedgioLocalizations::t(m_state.language(), QStringLiteral("id_copied")),
                                SnackBar::kSuccess, 2000));
}

// Offers the three languages and stores the one picked. The tile and the texts are not touched
// here; that is left to the changed signal.
QCoro::Task<> SettingsScreen::pickLanguageInline()
{
    QPointer<SettingsScreen> self(this);
    const QString current = m_state.language();
    const QString heading = LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.language"));
    const auto chosen = co_await showAdaptiveSheet<QString>(this, [current, heading](QWidget* sheet) {
        return choiceList(sheet, heading,
                          {{QStringLiteral("ar"), QStringLiteral("🇸🇦  العربية"), QString(), current == QLatin1String("ar")},
                           {QStringLiteral("en"), QStringLiteral("🇬🇧  English"), QString(), current == QLatin1String("en")},
                           {QStringLiteral("fr"), QStringLiteral("🇫🇷  Français"), QString(), current == QLatin1String("fr")}});
    });
    // Dismissing the sheet gives no value. The comparison uses the language as it is now and not
    // as it was on opening, so choosing the current one stores nothing.
    if (!self || !chosen || *chosen == m_state.language())
        co_return;
    co_await m_state.setLanguage(*chosen);
}

QCoro::Task<> SettingsScreen::pickCurrencyInline()
{
    QPointer<SettingsScreen> self(this);
    const QString current = m_state.currency();
    const QString lang = m_state.language();
    const QString heading = LedgioLocalizations::t(m_state.language(), QStringLiteral("settings.currency"));
    const auto chosen = co_await showAdaptiveSheet<QString>(this, [current, lang, heading](QWidget* sheet) {
        QList<std::tuple<QString, QString, QString, bool>> rows;
        for (const auto& currency : FirstRunOptions::currencies()) {
            const QString& code = currency.code;
            // The value is the bare code, the label is the flag with the translated name, and the
            // code appears again as the detail line.
            rows.append({code,
                         currency.flag + QStringLiteral("  ")
                                 + LedgioLocalizations::t(lang, QStringLiteral("currency"), code),
                         code, code == current});
        }
        auto* content = choiceList(sheet, heading, rows);
        // The currency list is held at 70 percent of the window's height or more, with the rows
        // scrolling inside: a window 1000 pixels high gives 700.
        if (QWidget* window = sheet->window())
            content->setMinimumHeight(int(window->height() * 0.7));
        return content;
    });
    if (!self || !chosen || *chosen == m_state.currency())
        co_return;
    co_await m_state.setCurrency(*chosen);
}

// Turns the screen lock on or off after the user has proved who they are. Both ways end by storing
// the setting, or leave it as it was when the proof fails or is cancelled.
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
        const LockGate::Proof proof =
                co_await LockGate::proveUser(LedgioLocalizations::t(m_state.language(), QStringLiteral("lock_reason")));
        if (!self)
            co_return;
        // Only being locked out is explained. After any other refusal the switch just keeps
        // showing that the lock is on.
        if (!proof.opens) {
            if (proof.outcome == LocalAuthOutcome::LockedOut)
                showAppSnack(this, coloured(lockMessage(lang, "locked"), SnackBar::kFailure));
            co_return;
        }
        // No message and no call on the switch follow; refresh() shows whatever the state then
        // holds.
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
    // One of the two is enough: a device without biometrics that is otherwise supported still goes
    // on to the question.
    if (!biometrics && !supported) {
        failure = lockMessage(lang, "none");
    } else {
        // Three groups of answers: success sets proved, a failed or cancelled try stays silent,
        // and the rest leave a message. Nothing in the cases touches the page, so checking that it
        // still exists can wait until after the switch.
        switch (co_await auth.authenticate(LedgioLocalizations::t(m_state.language(), QStringLiteral("lock_reason")))) {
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
    // Reached without a message after a failed or cancelled try, which changes nothing.
    if (!proved)
        co_return;
    co_await m_state.setLockEnabled(true);
    if (!self)
        co_return;
    // The text uses the language copied at the start, so it stays the same even if the setting
    // changed during the waits.
    showAppSnack(this, coloured(lockMessage(lang, "enabled"), SnackBar::kSuccess, 2000));
}

// Offers the sources for a new profile picture and, when one is stored, its removal.
QCoro::Task<> SettingsScreen::showPhotoSheet()
{
    QPointer<SettingsScreen> self(this);
    // Goes by the stored path and not by the file, so a picture whose file has vanished can still
    // be removed.
    const bool hasPhoto = !m_state.avatarPath().isEmpty();
    const QString gallery = LedgioLocalizations::t(m_state.language(), QStringLiteral("pick_from_gallery"));
    const QString camera = LedgioLocalizations::t(m_state.language(), QStringLiteral("take_photo"));
    const QString remove = LedgioLocalizations::t(m_state.language(), QStringLiteral("remove_photo"));
    const auto chosen = co_await showAdaptiveSheet<QString>(this, [=](QWidget* sheet) {
        QList<std::tuple<QString, QString, QString, bool>> rows{
            {QStringLiteral("gallery"), QStringLiteral("🖼  ") + gallery, QString(), false},
            {QStringLiteral("camera"), QStringLiteral("📷  ") + camera, QString(), false}};
        if (hasPhoto)
            rows.append({QStringLiteral("remove"), QStringLiteral("🗑  ") + remove, QString(), false});
        auto* content = choiceList(sheet, QString(), rows);
        // Found by the name choiceList() gives its rows; without a stored picture there is no such
        // row. The sheet repeats the alignment and padding used there and adds the danger colour.
        if (auto* removeRow = content->findChild<QPushButton*>(QStringLiteral("choice_remove")))
            LedgioTheme::setSheet(removeRow, QStringLiteral("QPushButton { text-align: left; padding: 8px; color: @danger; }"));
        return content;
    });
    if (!self || !chosen)
        co_return;
    // An empty path stands for no picture, which refresh() answers with the placeholder.
    if (*chosen == QLatin1String("remove"))
        co_await m_state.setAvatarPath(QString());
    else
        co_await pickPhoto();  // the desktop has no camera: both pick a file
}

QCoro::Task<> SettingsScreen::pickPhoto()
{
    QPointer<SettingsScreen> self(this);
    const auto picked = co_await FileSelector::get().pickImage();
    // Closing the file dialog without a choice leaves the present picture in place.
    if (!self || !picked)
        co_return;
    const auto copy = co_await persistScaledImage(*picked, QStringLiteral("profile_avatar"), QSize(800, 0), 85,
                                                  m_state.avatarPath());
    // The state gets the path of the copy and not of the file the user picked. If no copy comes
    // back, the old picture stays.
    if (!self || !copy)
        co_return;
    co_await m_state.setAvatarPath(*copy);
}

QCoro::Task<> SettingsScreen::exportBackup()
{
    QPointer<SettingsScreen> self(this);
    // A failure inside the export is thrown again at the co_await, so it lands in the handler
    // below and its text is shown to the user.
    try {
        const QString path = co_await LogoutService::exportBackup();
        if (!self)
            co_return;
        // The path is isolated as left-to-right text, since its parts could otherwise appear in
        // the wrong order within an Arabic sentence.
        showAppSnack(this, coloured(LedgioLocalizations::t(m_state.language(), QStringLiteral("export_backup_saved")) + QStringLiteral(": ") + isolatedLtr(QDir::toNativeSeparators(path)), SnackBar::kSuccess, 5000));
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        showAppSnack(this, coloured(LedgioLocalizations::t(m_state.language(), QStringLiteral("export_backup_failed"))
                                            + QStringLiteral(": ") + QString::fromUtf8(error.what()),
                                    SnackBar::kFailure));
    }
}

// Signs the owner out with LogoutService in charge of the steps; this page supplies the dialogs as
// callbacks and clears the window at the end. Other roles take the shorter way through
// staffLogout().
QCoro::Task<> SettingsScreen::logout()
{
    QPointer<SettingsScreen> self(this);
    // The dialogs are parented to the window and not to this page, so they do not disappear with
    // it.
    QPointer<QWidget> host = window();
    if (m_state.role() != UserRole::Owner) {
        co_await staffLogout();
        co_return;
    }
    LogoutService::Asker asker;
    // Lets the service find out during its work whether the page that asked is still there.
    asker.present = [self] { return !self.isNull(); };
    // Shows the waiting dialog and returns the function that closes it again, so the service needs
    // to know nothing about the dialog itself.
    asker.showPushing = [this, host]() -> std::function<void()> {
        auto* progress = new BlockingDialog(host);
        progress->setObjectName(QStringLiteral("logoutProgress"));
        progress->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QHBoxLayout(progress);
        auto* spinner = new QProgressBar(progress);
        // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(60);
        layout->addWidget(spinner);
        layout->addWidget(new QLabel(
                LedgioLocalizations::t(m_state.language(), QStringLiteral("syncing_before_logout")), progress));
        QPointer<BlockingDialog> progressGuard(progress);
        // open() returns at once and the push can go on behind the dialog; exec() would hold this
        // function until the dialog closed.
        progress->open();
        return [progressGuard] {
            // The window can take the dialog with it before the closing function is called, so the
            // guard is checked first.
            if (progressGuard)
                progressGuard->finish(QDialog::Accepted);
        };
    };
    // Asks what to do after a failed push and answers true for another try, false for logging out
    // anyway.
    asker.retryAfterFailedPush = [this, host]() -> QCoro::Task<bool> {
        auto* failed = new BlockingDialog(host);
        failed->setObjectName(QStringLiteral("logoutFailed"));
        auto* column = new QVBoxLayout(failed);
        column->setContentsMargins(24, 20, 24, 16);
        auto* title = new QLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("logout_sync_failed_title")),
                                 failed);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        auto* body = new QLabel(LedgioLocalizations::t(m_state.language(), QStringLiteral("logout_sync_failed_body")),
                                failed);
        body->setWordWrap(true);
        column->addWidget(body);
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* anyway =
                new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("logout_anyway")), failed);
        anyway->setObjectName(QStringLiteral("logoutAnyway"));
        anyway->setFlat(true);
        LedgioTheme::setSheet(anyway, QStringLiteral("color: @danger;"));
        auto* retry = new QPushButton(LedgioLocalizations::t(m_state.language(), QStringLiteral("retry_sync")), failed);
        retry->setObjectName(QStringLiteral("retrySync"));
        retry->setDefault(true);
        row->addWidget(anyway);
        row->addWidget(retry);
        column->addLayout(row);
        failed->setMinimumWidth(400);
        // The two buttons finish with 0 and 1, and the comparison with 1 at the end reads them
        // back.
        connect(anyway, &QPushButton::clicked, failed, [failed] { failed->finish(0); });
        connect(retry, &QPushButton::clicked, failed, [failed] { failed->finish(1); });
        failed->open();
        // Waits without blocking the event loop. Since a BlockingDialog refuses Escape and its
        // close button, the wait ends with one of the two buttons.
        const int choice = co_await qCoro(static_cast<QDialog*>(failed), &QDialog::finished);
        // Unlike the progress dialog, this one does not delete itself on closing, so it is
        // released here once the answer is known.
        failed->deleteLater();
        co_return choice == 1;
    };
    const auto outcome = co_await LogoutService::logOut(QPointer<AppState>(&m_state), std::move(asker));
    // An abandoned logout leaves the page and its routes as they are, and loggedOut() is not
    // emitted.
    if (!self || outcome == LogoutService::Outcome::Abandoned)
        co_return;
    // Emitted while the page is still in place, since removing the routes below can take the page
    // with it.
    Q_EMIT loggedOut();
    // The language screen takes the whole window: every page over it goes.
    if (Navigator* navigator = Navigator::rootOf(this)) {
        for (RouteFrame* route : navigator->routes())
            navigator->remove(route);
    }
}

// A seller or a supervisor signs out as from their own home: asked first,
// nothing pushed and nothing erased. The owner's logout empties the
// computer's stores and forgets the owner's Google and Drive access, which
// is not the staff's to do.
QCoro::Task<> SettingsScreen::staffLogout()
{
    QPointer<SettingsScreen> self(this);
    // Copied before the first wait, so the message about a failed save needs no member of a page
    // that may have gone.
    const QString language = m_state.language();
    const bool yes = co_await AppDialog::confirm(this, QString(),
                                                 LedgioLocalizations::t(language, QStringLiteral("settings.staff_logout_question")),
                                                 LedgioLocalizations::t(language, QStringLiteral("cancel")),
                                                 LedgioLocalizations::t(language, QStringLiteral("settings.logout")), false);
    if (!self || !yes)
        co_return;
    // Taken while the page surely exists, so that a failed save can be reported on the window even
    // when the page has closed in the meantime.
    const QPointer<QWidget> host = window();
    // A false answer means the sign-out was not stored: the user is told, and neither the signal
    // nor the removal of the routes follows.
    if (!co_await m_state.setLoggedIn(false)) {
        if (host)
            showAppSnack(host, coloured(LedgioLocalizations::t(language, QStringLiteral("settings.staff_logout_not_saved")),
                                        SnackBar::kFailure));
        co_return;
    }
    if (!self)
        co_return;
    Q_EMIT loggedOut();
    // As at the end of logout(), the pages over the language screen are taken away.
    if (Navigator* navigator = Navigator::rootOf(this)) {
        for (RouteFrame* route : navigator->routes())
            navigator->remove(route);
    }
}

}  // namespace ledgio
