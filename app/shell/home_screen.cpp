/*
 * Builds the main page: a sidebar, the frame of the selected account type beside it, and a band
 * for short messages under the frame. A change of the application state goes through rebuild(),
 * which makes the sidebar anew but keeps the frame while its tab stays the same; sync news only
 * updates the sidebar's mark. Timers, the first turn of the event loop and a resume of the
 * application start the pulls, the online probe and the eviction check. These are coroutines that
 * can outlast the window, so they test QPointers after a wait before touching it.
 */
#include "shell/home_screen.h"
#include "merchant/screens/merchant_screen.h"
#include "institution/screens/inst_screen.h"
#include "shell/institution_module_screens.h"
#include "l10n/app_localizations.h"
#include "kit/theme.h"

#include "shell/ledgio_main.h"
#include "core/app_user.h"
#include "core/app_state.h"
#include "kit/desktop_nav.h"
#include "kit/desktop_sidebar.h"
#include "core/ledgio_api.h"
#include "core/ledgio_notification_service.h"
#include "core/server_sync_service.h"
#include "core/shown_dates.h"
#include "core/sync_progress.h"
#include "core/completer.h"
#include "kit/snack.h"
#include "core/value_notifier.h"
#include "kit/navigator.h"
#include "kit/placeholder_page.h"
#include "personal/screens/personal_screen.h"
#include "kit/shell_panels.h"
#include "shell/notifications_screen.h"
#include "shell/settings_screen.h"
#include "shell/update_checker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// The module frames open the shell's settings and notifications panels
// through the kit, and the institution frame the screens of the modules
// built on it: the shell provides them as soon as it is loaded.
[[maybe_unused]] const bool kPanelsProvided = [] {
    ShellPanels::provide([](AppState& state) -> QWidget* { return new SettingsScreen(state); },
                         [](AppState& state, const QString& category) -> QWidget* {
                             return new NotificationsScreen(state, category);
                         });
    provideInstitutionModuleScreens();
    return true;
}();

constexpr std::int64_t kMicrosPerHour = 3'600'000'000LL;
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
// In microseconds, like the two above: 30 seconds, the shortest time between two silent pulls.
constexpr std::int64_t kSilentGap = 30'000'000LL;

// Awaits a background task and drops whatever it throws, so a failed poll or update check goes no
// further. The callers here let the returned task go, and it runs to its end by itself.
QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Home windows open now. The alerts run while at least one is open, so a
// window closing after its successor opened leaves them running.
int& openHomeWindows()
{
    static int count = 0;
    return count;
}

// The frame of each account type; the module frames come with their own screens.
QWidget* buildFrame(const QString& key, AppState& state, QWidget* parent)
{
    if (key == QLatin1String("merchant"))
        return new MerchantScreen(state, parent);
    if (key == QLatin1String("institution"))
        return new InstitutionScreen(state, parent);
    // Also the answer for a key that is neither of the two above, so there is a frame in every
    // case.
    return new PersonalScreen(state, parent);
}

}  // namespace

// One set of values, open to change through the reference. The two timers read theirs when a
// window is built, so a later change reaches only windows made after it; the time-out is read anew
// for each probe.
HomeScreen::Intervals& HomeScreen::intervals()
{
    static Intervals values;
    return values;
}

QStringList HomeScreen::visibleTabs(const AppState& state)
{
    static const QStringList all{QStringLiteral("personal"), QStringLiteral("merchant"), QStringLiteral("institution")};
    // An active section narrows the window to its own tab, whatever the account types are. A
    // section outside the three is passed over.
    if (const auto& section = state.activeSection()) {
        if (all.contains(*section))
            return {*section};
    }
    const QStringList types = state.accountTypes();
    if (types.isEmpty())
        return all;
    // The order comes from `all`, not from the account: types institution and personal give
    // personal, institution. If no type is known the list is empty, which selectedIndex() and
    // selectedKey() allow for.
    QStringList visible;
    for (const QString& key : all) {
        if (types.contains(key))
            visible << key;
    }
    return visible;
}

HomeScreen::SyncStatus HomeScreen::syncStatus(const std::optional<DateTime>& lastSync, const DateTime& now)
{
    if (!lastSync)
        return SyncStatus::Red;
    // Whole hours, with the rest cut off: 23 h 59 min counts as 23 and is green, 24 to 71 is
    // orange, 72 and above red. A stamp later than `now` gives zero or less, so green.
    const std::int64_t hours = (now.microsSinceEpoch() - lastSync->microsSinceEpoch()) / kMicrosPerHour;
    if (hours >= 72)
        return SyncStatus::Red;
    if (hours < 24)
        return SyncStatus::Green;
    return SyncStatus::Orange;
}

QColor HomeScreen::colorOf(SyncStatus status)
{
    switch (status) {
    case SyncStatus::Green:
        return LedgioTheme::colour(ColourRole::Success);
    case SyncStatus::Orange:
        return LedgioTheme::colour(ColourRole::Warning);
    case SyncStatus::Red:
        break;
    }
    return LedgioTheme::colour(ColourRole::Danger);
}

QString HomeScreen::syncTooltip(const std::optional<DateTime>& lastSync, const DateTime& now, const QString& language)
{
    if (!lastSync)
        return LedgioLocalizations::t(language, QStringLiteral("home.neverSynced"));
    const std::int64_t elapsed = now.microsSinceEpoch() - lastSync->microsSinceEpoch();
    const std::int64_t days = elapsed / kMicrosPerDay;
    // The hours left over after whole days: 97 h 30 min gives 4 days, then 97 - 96 = 1, shown as
    // "(4d 1h)".
    const std::int64_t hours = elapsed / kMicrosPerHour - 24 * days;
    return LedgioLocalizations::t(language, QStringLiteral("home.lastSync")) + QStringLiteral(": ")
           + shownDayTime(*lastSync) + QStringLiteral(" (")
           + QString::number(days) + QStringLiteral("d ") + QString::number(hours) + QStringLiteral("h)");
}

HomeScreen::HomeScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("HomeScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    connect(&m_state, &AppState::changed, this, &HomeScreen::rebuild);
    // A sync stamp changes the sidebar's sync mark; the content stays as it is.
    connect(&m_state, &AppState::syncStamped, this, &HomeScreen::refreshSyncEntry);
    rebuild();

    // Start of the window's background work.
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &HomeScreen::onLifecycle);
    // The count is read before it is raised, so only the first window starts the alerts. When one
    // window replaces another it goes 1, 2, 1, and they are neither started again nor stopped.
    if (openHomeWindows()++ == 0)
        quietly(LedgioNotificationService::startMonitoring());
    connect(&SyncProgress::instance(), &SyncProgress::changed, this, &HomeScreen::refreshSyncEntry);
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(static_cast<int>(intervals().silentSync.count()));
    connect(m_syncTimer, &QTimer::timeout, this, [this] { silentSync(); });
    m_syncTimer->start();
    // Runs once the event loop turns, after the constructor has returned. The first silent pull
    // goes out from there instead of waiting a full timer interval.
    QTimer::singleShot(0, this, [this] { firstFrame(); });
    m_probeTimer = new QTimer(this);
    // The first probe comes after one whole interval; until then m_online keeps the value it
    // started with.
    m_probeTimer->setInterval(static_cast<int>(intervals().probe.count()));
    connect(m_probeTimer, &QTimer::timeout, this, [this] { probe(); });
    m_probeTimer->start();
    // The shortcuts arrive in keyPressEvent, which needs the focus to be here or in a child that
    // passes the key on.
    setFocus(Qt::OtherFocusReason);
}

HomeScreen::~HomeScreen()
{
    if (--openHomeWindows() == 0)
        LedgioNotificationService::stop();
}

int HomeScreen::selectedIndex() const
{
    const int count = static_cast<int>(tabs().size());
    // The stored choice is clamped only when read. With m_selected at 2 and one tab left this
    // gives 0, and the choice of 2 holds again once three tabs are back.
    return count == 0 ? 0 : qBound(0, m_selected, count - 1);
}

QString HomeScreen::selectedKey() const
{
    const QStringList visible = tabs();
    // With no tab at all the personal frame is shown, so the content area is not left empty.
    return visible.isEmpty() ? QStringLiteral("personal") : visible.at(selectedIndex());
}

void HomeScreen::selectTab(int index)
{
    m_selected = index;
    rebuild();
}

void HomeScreen::rebuild()
{
    rebuildSidebar();
    rebuildContent();
}

// Fills only the sync fields of the model. Both the full sidebar and the light refresh use it, so
// they show the same mark. The order of the steps matters: the age of the last sync sets the
// colour and tooltip, and what follows adds to them or overrides them.
void HomeScreen::syncEntry(DesktopSidebar::Model& model) const
{
    const QString language = m_state.language();
    const DateTime now = Clock::now();
    model.syncColor = colorOf(syncStatus(m_state.lastSyncAt(), now));
    model.syncTooltip = syncTooltip(m_state.lastSyncAt(), now, language);
    model.syncLabel = LedgioLocalizations::t(language, QStringLiteral("home.sync"));
    // Changes not sent yet, and why after repeated failures.
    const SyncProgress& progress = SyncProgress::instance();
    if (progress.waiting() > 0) {
        model.syncLabel += QStringLiteral(" · ")
                           + LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("home.syncWaiting")),
                                                     {{QStringLiteral("{count}"), QString::number(progress.waiting())}});
    }
    // A computer whose clock is off, and lists of the last pull that could
    // not be read and were left as they were here.
    if (progress.clockOff()) {
        // The offset is in microseconds and rounded to minutes. 300'000'000 gives 5 and the
        // "behind" text; -420'000'000 gives -7 and the "ahead" text with 7, as the sign only
        // chooses the wording.
        const qint64 minutes = qRound64(double(progress.clockOffset()) / 60'000'000.0);
        model.syncTooltip += QStringLiteral("\n")
                             + LedgioLocalizations::fill(
                                 LedgioLocalizations::t(language, minutes > 0 ? QStringLiteral("home.syncClockBehind")
                                                                              : QStringLiteral("home.syncClockAhead")),
                                 {{QStringLiteral("{minutes}"), QString::number(std::llabs(minutes))}});
    }
    if (!progress.refused().isEmpty()) {
        model.syncColor = colorOf(SyncStatus::Red);
        model.syncTooltip += QStringLiteral("\n")
                             + LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("home.syncRefused")),
                                                         {{QStringLiteral("{lists}"), progress.refused().join(QStringLiteral(", "))}});
    }
    // This has to stay last: it replaces the tooltip instead of adding to it, so the clock and
    // refused-list lines give way to the reason of the failure. The label keeps its waiting count.
    if (progress.failing()) {
        model.syncColor = colorOf(SyncStatus::Red);
        model.syncTooltip = LedgioLocalizations::fill(LedgioLocalizations::t(language, QStringLiteral("home.syncFailing")),
                                                       {{QStringLiteral("{reason}"), progress.reason()}});
    }
}

void HomeScreen::refreshSyncEntry()
{
    if (!m_sidebar) {
        rebuildSidebar();
        return;
    }
    // Only the sync fields are filled and handed over; the sidebar itself stays, and so do its
    // tabs and online mark.
    DesktopSidebar::Model model;
    syncEntry(model);
    m_sidebar->setSync(model.syncColor, model.syncTooltip, model.syncLabel);
}

void HomeScreen::rebuildSidebar()
{
    // Child widgets inherit the direction and the row is mirrored by it, so in a right-to-left
    // language the sidebar stands on the right.
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const QString language = m_state.language();
    const QStringList visible = tabs();
    DesktopSidebar::Model model;
    model.language = language;
    model.tabs = visible;
    for (const QString& key : visible)
        model.tabLabels << LedgioLocalizations::t(language, QStringLiteral("home"), key);
    model.selected = selectedIndex();
    model.isOwner = m_state.role() == UserRole::Owner;
    model.instHasInventory = m_state.instHasInventory();
    model.instHasProjects = m_state.instHasProjects();
    syncEntry(model);
    model.online = m_online;

    // The callbacks hold `this`, which is sound because the sidebar is a child of the window and
    // is deleted with it at the latest.
    auto* sidebar = new DesktopSidebar(model, [this](int tab) { selectTab(tab); }, [this] { doSync(); }, this);
    if (m_sidebar) {
        m_row->replaceWidget(m_sidebar, sidebar);
        m_sidebar->hide();
        // Not deleted at once: a click on a tab comes here through the old sidebar's own callback,
        // which still has to return. Hiding it takes it off the screen until then.
        m_sidebar->deleteLater();
    } else {
        m_row->addWidget(sidebar);
        // Made once, with the first sidebar; later sidebars take the place before it.
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("sidebarDivider"));
        line->setFixedWidth(1);
        LedgioTheme::setSheet(line, QStringLiteral("background: @rule; border: none;"));
        m_row->addWidget(line);
    }
    m_sidebar = sidebar;
}

void HomeScreen::rebuildContent()
{
    // The frame stays while the same tab is selected; a new tab gets a new
    // content area with a navigator of its own. The merchant and personal
    // frames re-text themselves in a new language, with the pages open over
    // them; the others are built again.
    const QString key = selectedKey();
    // Names what the content was built for, such as "1/merchant" or "2/institution/ar". The index
    // is part of it, so when merchant becomes the only tab, "0/merchant" differs and the frame is
    // built again.
    QString contentFor = QString::number(selectedIndex()) + QLatin1Char('/') + key;
    if (key != QLatin1String("merchant") && key != QLatin1String("personal"))
        contentFor += QLatin1Char('/') + m_state.language();
    if (m_content && contentFor == m_contentFor)
        return;
    m_contentFor = contentFor;
    if (!m_side) {
        // The frame, and under it the band of the window's short messages:
        // beside the sidebar, they cover neither its sync entry nor the
        // frame's last rows.
        m_side = new QWidget(this);
        m_side->setObjectName(QStringLiteral("homeSide"));
        auto* column = new QVBoxLayout(m_side);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* messages = new QWidget(m_side);
        messages->setObjectName(QStringLiteral("homeMessages"));
        keepSnacksIn(this, messages);
        messages->layout()->setContentsMargins(16, 8, 16, 16);
        column->addWidget(messages);
        m_row->addWidget(m_side, 1);
    }
    auto* content = new QWidget(m_side);
    content->setObjectName(QStringLiteral("homeContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = buildFrame(key, m_state, content);
    layout->addWidget(m_frame);
    Navigator::attach(content);
    // The cast holds because the layout of m_side is the QVBoxLayout made above; another layout
    // there would break it.
    auto* column = static_cast<QVBoxLayout*>(m_side->layout());
    if (m_content) {
        column->replaceWidget(m_content, content);
        m_content->hide();
        // Deleted later because the change may have been set off from within a page of the old
        // content, whose code is still running.
        m_content->deleteLater();
    } else {
        // Put in front of the message band, with all the stretch, so the band takes only the
        // height it needs.
        column->insertWidget(0, content, 1);
    }
    m_content = content;
}

void HomeScreen::setOnline(bool online)
{
    // The probe reports at each interval; without this test every report would make a new sidebar.
    if (online == m_online)
        return;
    m_online = online;
    rebuild();
}

void HomeScreen::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Keys without Ctrl or Meta, repeats of a held key and the number pad go to the base class. A
    // held Ctrl+R thus starts one sync, not a row of them.
    if (!command || event->isAutoRepeat() || (event->modifiers() & Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_R:
        doSync();
        event->accept();
        return;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3: {
        // The three key codes follow one another, so Ctrl+1 gives 0 and Ctrl+3 gives 2. With two
        // tabs shown, Ctrl+3 selects nothing but is still taken as handled.
        const int index = event->key() - Qt::Key_1;
        if (index < tabs().size())
            selectTab(index);  // the module values stay as they are
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

QCoro::Task<> HomeScreen::firstFrame()
{
    QPointer<HomeScreen> self(this);
    // The lambda captures nothing and takes its values as parameters: these are copied into the
    // coroutine and last through its waits, while captures would go with the temporary lambda.
    quietly([](QPointer<HomeScreen> screen, QString language) -> QCoro::Task<> {
        if (screen)
            co_await checkAndShowUpdate(screen, language);
    }(self, m_state.language()));
    silentSync();
    co_return;
}

QCoro::Task<> HomeScreen::silentSync()
{
    const DateTime now = Clock::now();
    if (m_lastSilentAttempt && now.microsSinceEpoch() - m_lastSilentAttempt->microsSinceEpoch() < kSilentGap)
        co_return;
    // Set before the wait, so a timer tick and a resume that fall close together make one pull. A
    // failed attempt counts too: the next silent one has to wait out the 30 seconds, while
    // doSync() does not look at this.
    m_lastSilentAttempt = now;
    QPointer<HomeScreen> self(this);
    bool pulled = false;
    try {
        pulled = co_await ServerSyncService::pullAndMerge();
    } catch (...) {
        pulled = false;
    }
    if (!pulled || !self)
        co_return;
    // Taken while the window, and so m_state, is known to be there; after the next wait only this
    // pointer may be used.
    QPointer<AppState> state(&m_state);
    co_await m_state.setLastSyncedNow();
    if (state)
        co_await state->syncAvatarFromBlob();
}

// The sync the user asks for, from the sidebar or with Ctrl+R. Unlike silentSync() it has no
// minimum gap and tells the result in a bar; a pull that throws is reported like one that failed.
QCoro::Task<bool> HomeScreen::doSync()
{
    QPointer<HomeScreen> self(this);
    QPointer<AppState> state(&m_state);
    bool pulled = false;
    try {
        pulled = co_await ServerSyncService::pullAndMerge();
    } catch (...) {
        pulled = false;
    }
    // Needs the state but not the window: a pull that succeeded is stamped even if the window has
    // closed meanwhile.
    if (pulled && state) {
        co_await state->setLastSyncedNow();
        if (state)
            co_await state->syncAvatarFromBlob();
    }
    if (self && state) {
        SnackBar bar;
        bar.message = LedgioLocalizations::t(state->language(), pulled ? QStringLiteral("home.syncDone")
                                                                       : QStringLiteral("home.syncFailed"));
        bar.background = QColor::fromRgba(pulled ? SnackBar::kSuccess : SnackBar::kFailure);
        bar.durationMs = 2000;
        showAppSnack(self, bar);
    }
    co_return pulled;
}

QCoro::Task<> HomeScreen::probe()
{
    QPointer<HomeScreen> self(this);
    // A probe that has not answered within the time-out counts as offline;
    // its late answer is dropped.
    Completer<bool> answer;
    // Completes the same answer as the request below, so the first of the two decides what the
    // wait returns.
    QTimer::singleShot(intervals().probeTimeout, [answer] { answer.complete(false); });
    [](Completer<bool> into) -> QCoro::Task<> {
        bool online = false;
        try {
            // Only whether a reply came matters here; its content is not used. A request that
            // throws counts as offline.
            online = (co_await LedgioApi::checkForUpdate()).has_value();
        } catch (...) {
            online = false;
        }
        into.complete(online);
    }(answer);
    const bool online = co_await answer.future();
    if (self)
        self->setOnline(online);
}

void HomeScreen::onLifecycle(AppLifecycle::State state)
{
    if (state != AppLifecycle::State::Resumed)
        return;
    // All three are started without waiting for one another. The pull may do nothing, if the last
    // silent attempt was under 30 seconds ago.
    checkEviction();
    silentSync();
    quietly(LedgioNotificationService::pollServerNow());
}

QCoro::Task<> HomeScreen::checkEviction()
{
    QPointer<HomeScreen> self(this);
    QPointer<AppState> state(&m_state);
    LinkOutcome outcome = LinkOutcome::Failed;
    try {
        outcome = co_await ServerSyncService::linkDevice(false);
    } catch (...) {
        // A failed request says nothing about the device, so it must not sign the user out.
        co_return;
    }
    // No outcome but Evicted leads to a sign-out, and only while both the window and the state are
    // still there.
    if (outcome == LinkOutcome::Evicted && self && state)
        co_await forceLogoutEvicted(*state);
}

}  // namespace ledgio
