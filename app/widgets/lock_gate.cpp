/*
 * Switches between a lock screen and a guarded screen made by a builder function. The state is
 * held in m_locked and m_authenticating; the handlers for start, state changes and lifecycle
 * events alter these flags and then call refresh(), which brings the widgets in line with them.
 * The lock screen is built once and only shown or hidden, while the guarded screen is deleted and
 * built again. The coroutines can outlive the gate, so after a wait they test a QPointer to it
 * before touching members.
 */
#include "widgets/lock_gate.h"

#include "l10n/app_localizations.h"
#include "platform/local_auth.h"
#include "providers/app_state.h"
#include "services/ledgio_api.h"
#include "utils/glyph_icon.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

// The gate keeps a reference to the state, which must outlive it. m_lastSeenLock starts from the
// current setting, so that the first change signal is not taken for the lock being switched on.
LockGate::LockGate(AppState& state, Builder buildChild, QWidget* parent)
    : QWidget(parent), m_state(state), m_build(std::move(buildChild)), m_lastSeenLock(state.lockEnabled())
{
    setObjectName(QStringLiteral("LockGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lockScreen = buildLockScreen();
    layout->addWidget(m_lockScreen);
    connect(&m_state, &AppState::changed, this, &LockGate::onStateChanged);
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &LockGate::onLifecycle);
    // m_locked starts as true, so with the lock on this shows the lock screen, and with it off the
    // guarded screen is built right here. The start check follows from the event loop, once the
    // constructor is done.
    refresh();
    QTimer::singleShot(0, this, [this] { checkOnStart(); });
}

bool LockGate::showsLockScreen() const
{
    // Asks whether the page would show if the gate did, so the answer also holds before the gate
    // itself is on screen.
    return m_lockScreen->isVisibleTo(const_cast<LockGate*>(this));
}

QWidget* LockGate::buildLockScreen()
{
    const QString language = m_state.language();
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("lockScreen"));
    // A plain child widget does not paint its palette's window colour unless this is set.
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, QColor(0x00, 0x89, 0x7B));
    colours.setColor(QPalette::WindowText, Qt::white);
    page->setPalette(colours);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* lock = new QLabel(page);
    lock->setPixmap(GlyphIcon::make(QStringLiteral("🔒"), Qt::white, 96).pixmap(88, 88));
    lock->setAlignment(Qt::AlignCenter);
    column->addWidget(lock);
    auto* title = new QLabel(LedgioLocalizations::t(language, QStringLiteral("lock_title")), page);
    title->setObjectName(QStringLiteral("lockTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(20);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(title);
    column->addSpacing(24);
    m_unlock = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("lock_unlock")), page);
    m_unlock->setObjectName(QStringLiteral("lockUnlock"));
    m_unlock->setIcon(GlyphIcon::make(QStringLiteral("🖐️"), QColor(0x00, 0x89, 0x7B)));
    m_unlock->setCursor(Qt::PointingHandCursor);
    m_unlock->setStyleSheet(QStringLiteral("QPushButton#lockUnlock { background: white; color: #00695C; padding: 10px 28px;"
                                           " border-radius: 10px; }"
                                           "QPushButton#lockUnlock:disabled { background: #E0F2F1; color: #80CBC4; }"));
    connect(m_unlock, &QPushButton::clicked, this, [this] { authenticate(); });
    column->addWidget(m_unlock, 0, Qt::AlignHCenter);
    m_busy = new QProgressBar(page);
    m_busy->setObjectName(QStringLiteral("lockBusy"));
    // An empty range makes the bar a busy indicator without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(120, 6);
    m_busy->hide();
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// Can be called at any time and repeatedly: it acts on the flags alone, and builds a guarded
// screen only when there is none.
void LockGate::refresh()
{
    const bool showLock = m_state.lockEnabled() && m_locked;
    m_lockScreen->setVisible(showLock);
    m_unlock->setEnabled(!m_authenticating);
    m_unlock->setIcon(m_authenticating ? QIcon() : GlyphIcon::make(QStringLiteral("🖐️"), QColor(0x00, 0x89, 0x7B)));
    m_busy->setVisible(m_authenticating);
    if (showLock) {
        // The guarded screen ends while the lock screen shows.
        if (m_child) {
            m_child->hide();
            // Deletion is deferred because this may run inside a call that the guarded screen
            // itself started. The pointer is cleared at once, so a refresh before the deletion
            // builds a new screen instead of reusing the old one.
            m_child->deleteLater();
            m_child = nullptr;
        }
        return;
    }
    // Without a builder the gate stays empty; a builder that is set must return a widget, since
    // the result is used directly.
    if (!m_child && m_build) {
        m_child = m_build(this);
        layout()->addWidget(m_child);
        m_child->show();
    }
}

QCoro::Task<> LockGate::checkOnStart()
{
    QPointer<LockGate> self(this);
    if (m_state.lockEnabled()) {
        bool reset = false;
        try {
            reset = co_await LedgioApi::checkAppLockReset(m_state.deviceId(), m_state.userHandle());
        } catch (...) {
            // A failed request counts as no reset, so being offline never opens the lock.
            reset = false;
        }
        if (!self)
            co_return;
        if (reset) {
            // Support has reset the lock: it is off from now on.
            co_await m_state.setLockEnabled(false);
            if (!self)
                co_return;
            m_locked = false;
            refresh();
        } else if (m_locked) {
            co_await authenticate();
        }
    } else {
        // With the lock off the flag must not stay true: onStateChanged() locks and asks only when
        // it finds m_locked false.
        m_locked = false;
        refresh();
    }
}

QCoro::Task<> LockGate::authenticate()
{
    if (m_authenticating)
        co_return;
    QPointer<LockGate> self(this);
    // Set before the first wait, so a second call, say from a resume while the prompt is open,
    // returns at the guard above.
    m_authenticating = true;
    refresh();
    const QString reason = LedgioLocalizations::t(m_state.language(), QStringLiteral("lock_reason"));
    bool unlock = false;
    try {
        LocalAuth& auth = LocalAuth::get();
        const bool biometrics = auth.canCheckBiometrics();
        const bool supported = co_await auth.isDeviceSupported();
        // Either answer is enough to ask: with biometrics but no device support the prompt still
        // opens.
        if (!biometrics && !supported) {
            // A computer without any means of authentication is not locked out.
            unlock = true;
        } else {
            const LocalAuthOutcome outcome = co_await LocalAuth::get().authenticate(reason);
            // The outcomes that mean there is nothing set up to authenticate with unlock, like the
            // case above; a failed, cancelled or locked out attempt leaves the lock screen with
            // its button.
            switch (outcome) {
            case LocalAuthOutcome::Authenticated:
            case LocalAuthOutcome::NotAvailable:
            case LocalAuthOutcome::NotEnrolled:
            case LocalAuthOutcome::PasscodeNotSet:
                unlock = true;
                break;
            case LocalAuthOutcome::Failed:
            case LocalAuthOutcome::Cancelled:
            case LocalAuthOutcome::LockedOut:
                unlock = false;
                break;
            }
        }
    } catch (...) {
        unlock = false;
    }
    if (!self)
        co_return;
    if (unlock)
        m_locked = false;
    // Exceptions are caught above, so while the gate lives this is reached however the request
    // ended, and the button works again.
    m_authenticating = false;
    refresh();
}

void LockGate::onStateChanged()
{
    const bool on = m_state.lockEnabled();
    // Only the step from off to on locks. With the lock on and already opened, a change of some
    // other setting finds m_lastSeenLock true and leaves the screen open. The request waits for
    // the event loop, so the refresh below shows the lock screen first.
    if (on && !m_lastSeenLock && !m_locked) {
        m_locked = true;
        QTimer::singleShot(0, this, [this] { authenticate(); });
    }
    m_lastSeenLock = on;
    refresh();
}

void LockGate::onLifecycle(AppLifecycle::State state)
{
    if (!m_state.lockEnabled())
        return;
    if (state == AppLifecycle::State::Paused) {
        if (!m_locked) {
            m_locked = true;
            refresh();
        }
    } else if (state == AppLifecycle::State::Resumed) {
        if (m_locked)
            authenticate();
    }
}

}  // namespace ledgio
