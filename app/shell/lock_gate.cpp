/*
 * Stands between the window and the screen it guards, showing either a lock page or that screen,
 * which it builds the first time it may be seen. The state's lock setting, m_locked and
 * m_authenticating decide what shows: the event handlers and coroutines change the flags and then
 * call refresh(), which brings the widgets into line. Locking also covers the rest of the window,
 * its routes, dialogs and message bars, and opening undoes that in uncoverWindow(). Proof of the
 * user comes from proveUser(), and authenticate() turns it into a change of m_locked.
 */
#include "shell/lock_gate.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/platform/local_auth.h"
#include "core/app_state.h"
#include "core/ledgio_api.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ledgio {

// m_lastSeenLock starts with the current setting, so the first change signal is not mistaken for
// the lock being switched on. The lock page has to be built before retext() and refresh(), which
// write to its widgets.
LockGate::LockGate(AppState& state, Builder buildChild, QWidget* parent)
    : QWidget(parent), m_state(state), m_build(std::move(buildChild)), m_lastSeenLock(state.lockEnabled())
{
    setObjectName(QStringLiteral("LockGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lockScreen = buildLockScreen();
    layout->addWidget(m_lockScreen);
    retext();
    connect(&m_state, &AppState::changed, this, &LockGate::onStateChanged);
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &LockGate::onLifecycle);
    refresh();
    // Put off until the event loop runs, so the check starts after the constructor has finished.
    QTimer::singleShot(0, this, [this] { checkOnStart(); });
}

LockGate::~LockGate()
{
    // The window takes routes again once its gate has gone.
    if (m_blockedNavigator)
        m_blockedNavigator->setBlocked(false);
    if (m_coveredWindow)
        m_coveredWindow->removeEventFilter(this);
}

// Asks whether the page is shown within the gate, so the answer holds even while the window itself
// is hidden or not yet shown.
bool LockGate::showsLockScreen() const
{
    return m_lockScreen->isVisibleTo(const_cast<LockGate*>(this));
}

QWidget* LockGate::buildLockScreen()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("lockScreen"));
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    page->setPalette(colours);
    LedgioTheme::setPaletteRoles(page, {{QPalette::Window, ColourRole::Primary}});
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* lock = new QLabel(page);
    lock->setPixmap(GlyphIcon::make(QStringLiteral("🔒"), Qt::white, 96).pixmap(88, 88));
    lock->setAlignment(Qt::AlignCenter);
    column->addWidget(lock);
    m_title = new QLabel(page);
    m_title->setObjectName(QStringLiteral("lockTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont big = m_title->font();
    big.setPointSize(20);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_title);
    column->addSpacing(24);
    m_unlock = new QPushButton(page);
    m_unlock->setObjectName(QStringLiteral("lockUnlock"));
    m_unlock->setIcon(GlyphIcon::make(QStringLiteral("🖐️"), LedgioTheme::colour(ColourRole::Primary)));
    m_unlock->setCursor(Qt::PointingHandCursor);
    // The disabled colours matter because refresh() disables the button while a proof is under
    // way.
    LedgioTheme::setSheet(m_unlock, QStringLiteral("QPushButton#lockUnlock { background: white; color: @primaryDark; padding: 10px 28px;"
                                           " border-radius: 10px; }"
                                           "QPushButton#lockUnlock:disabled { background: @primaryTint; color: @primarySoft; }"));
    connect(m_unlock, &QPushButton::clicked, this, [this] { authenticate(); });
    column->addWidget(m_unlock, 0, Qt::AlignHCenter);
    m_busy = new QProgressBar(page);
    m_busy->setObjectName(QStringLiteral("lockBusy"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(120, 6);
    m_busy->hide();
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// Runs on each change of the state, so it returns early unless the language differs from the one
// the texts were last set in.
void LockGate::retext()
{
    const QString language = m_state.language();
    if (language == m_builtLanguage)
        return;
    m_builtLanguage = language;
    m_title->setText(LedgioLocalizations::t(language, QStringLiteral("lock_title")));
    m_unlock->setText(LedgioLocalizations::t(language, QStringLiteral("lock_unlock")));
}

// Can be called at any time and repeatedly: coverWindow() and uncoverWindow() do nothing when the
// window is already as wanted.
void LockGate::refresh()
{
    // Both are needed: m_locked can stay set after the setting is switched off, and the gate opens
    // all the same.
    const bool showLock = m_state.lockEnabled() && m_locked;
    m_lockScreen->setVisible(showLock);
    m_unlock->setEnabled(!m_authenticating);
    m_unlock->setIcon(m_authenticating ? QIcon() : GlyphIcon::make(QStringLiteral("🖐️"), LedgioTheme::colour(ColourRole::Primary)));
    m_busy->setVisible(m_authenticating);
    if (showLock) {
        coverWindow();
        // The guarded screen waits out of sight and out of reach, with
        // what is typed in it, until the user is back.
        if (m_child) {
            m_child->hide();
            m_child->setEnabled(false);
        }
        // The button is disabled during a proof; once that has failed, the next refresh() gives it
        // the keyboard again for another try.
        if (m_unlock->isEnabled())
            m_unlock->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_child) {
        m_child->setEnabled(true);
        m_child->show();
    } else if (m_build) {
        // Built late, so a gate that starts locked creates nothing of the guarded screen until it
        // opens.
        m_child = m_build(this);
        layout()->addWidget(m_child);
        m_child->show();
    }
    uncoverWindow();
}

// Hides what lies over the window and remembers what has to come back. The loop over open popups
// is limited to 16 rounds, so one that refuses to close cannot hold it forever.
void LockGate::coverWindow()
{
    if (m_covering)
        return;
    m_covering = true;
    QWidget* top = window();
    m_coveredWindow = top;
    // Popups, side panels, sheets and pages over the window are hidden with
    // their input, and routes pushed while locked wait until unlocking.
    m_blockedNavigator = Navigator::attach(top);
    m_blockedNavigator->setBlocked(true);
    // Menus and lists dropped open.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    // The window's dialogs and message boxes are hidden, not answered: the
    // lock makes no choice for the user, and they come back after unlocking.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        // A dialog owned by another window is left alone; one without a parent is hidden too.
        if (QWidget* owner = dialog->parentWidget(); owner && owner->window() != top)
            continue;
        // A hidden dialog may be destroyed before the lock opens, and the guard then turns null.
        QPointer<QDialog> guard(dialog);
        m_hiddenDialogs.append(guard);
        // One that finishes meanwhile stays closed.
        connect(dialog, &QDialog::finished, this, [this, guard] { m_hiddenDialogs.removeAll(guard); });
        dialog->hide();
    }
    removeMessageBars();
    // So do the message bars shown while locked.
    top->installEventFilter(this);
}

void LockGate::uncoverWindow()
{
    if (!m_covering)
        return;
    m_covering = false;
    if (m_coveredWindow)
        m_coveredWindow->removeEventFilter(this);
    // A message shown for a screen while it was hidden does not come back with it.
    removeMessageBars();
    // After the guarded screen shows again: the keyboard goes back to
    // where it was, in a route or in the screen.
    if (m_blockedNavigator)
        m_blockedNavigator->setBlocked(false);
    m_blockedNavigator = nullptr;
    // The member is emptied before any dialog is shown, so the loop runs over its own list
    // whatever happens to m_hiddenDialogs meanwhile.
    const QList<QPointer<QDialog>> dialogs = std::exchange(m_hiddenDialogs, {});
    for (const QPointer<QDialog>& dialog : dialogs) {
        if (dialog) {
            // Without this, each round of locking would leave one more connection on the same
            // dialog.
            disconnect(dialog, &QDialog::finished, this, nullptr);
            dialog->show();
        }
    }
}

// Finds the bars by their object name, so a bar named otherwise would stay.
void LockGate::removeMessageBars()
{
    if (!m_coveredWindow)
        return;
    // Those over the window and those in a screen's band alike.
    for (auto* bar : m_coveredWindow->findChildren<QFrame*>(QStringLiteral("appSnack"))) {
        // Hidden at once, because deleteLater() waits for the event loop.
        bar->hide();
        bar->deleteLater();
    }
}

// Watches the covered window for new children. Several added in a row share one sweep through
// m_sweepQueued, and the event itself is passed on.
bool LockGate::eventFilter(QObject* watched, QEvent* event)
{
    if (m_covering && watched == m_coveredWindow && event->type() == QEvent::ChildAdded && !m_sweepQueued) {
        // The new child is not built yet: look once the builder is done.
        m_sweepQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_sweepQueued = false;
            if (m_covering)
                removeMessageBars();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Decides the first state of the gate: a lock that was reset is switched off, one that stands asks
// for proof, and without a lock the gate opens.
QCoro::Task<> LockGate::checkOnStart()
{
    QPointer<LockGate> self(this);
    if (m_state.lockEnabled()) {
        bool reset = false;
        try {
            reset = co_await LedgioApi::checkAppLockReset(m_state.deviceId(), m_state.userHandle());
        } catch (...) {
            // A failed request counts as no reset, so the lock still stands without a connection.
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
            // Reached just when still locked: a return to the application during the request may
            // already have led to a proof.
            co_await authenticate();
        }
    } else {
        // Cleared even though the lock is off, because onStateChanged() locks on switching on just
        // when m_locked is false.
        m_locked = false;
        refresh();
    }
}

QCoro::Task<LockGate::Proof> LockGate::proveUser(QString reason)
{
    Proof proof;
    try {
        LocalAuth& auth = LocalAuth::get();
        const bool biometrics = auth.canCheckBiometrics();
        const bool supported = co_await auth.isDeviceSupported();
        if (!biometrics && !supported) {
            // A computer without any means of authentication is not locked out.
            proof.opens = true;
            co_return proof;
        }
        proof.outcome = co_await LocalAuth::get().authenticate(reason);
        switch (*proof.outcome) {
        case LocalAuthOutcome::Authenticated:
        case LocalAuthOutcome::NotAvailable:
        case LocalAuthOutcome::NotEnrolled:
        case LocalAuthOutcome::PasscodeNotSet:
            // The first outcome is a real proof; the other three mean there is nothing set up to
            // prove oneself with, and they open like the unsupported device above.
            proof.opens = true;
            break;
        case LocalAuthOutcome::Failed:
        case LocalAuthOutcome::Cancelled:
        case LocalAuthOutcome::LockedOut:
            proof.opens = false;
            break;
        }
    } catch (...) {
        // An error on the way is no proof, so the gate stays closed.
        proof.opens = false;
    }
    co_return proof;
}

// Started by the button, the start check, a return to the application and switching the lock on.
// The flag lets one proof run at a time; further calls end at once.
QCoro::Task<> LockGate::authenticate()
{
    if (m_authenticating)
        co_return;
    QPointer<LockGate> self(this);
    m_authenticating = true;
    refresh();
    const Proof proof = co_await proveUser(LedgioLocalizations::t(m_state.language(), QStringLiteral("lock_reason")));
    if (!self)
        co_return;
    // A proof that does not open leaves m_locked as it was.
    if (proof.opens)
        m_locked = false;
    // Cleared before refresh(), which reads it to enable the button and hide the progress bar.
    m_authenticating = false;
    refresh();
}

void LockGate::onStateChanged()
{
    retext();
    const bool on = m_state.lockEnabled();
    // Looks for the step from off to on by comparing with the last setting seen; other changes of
    // the state do not lock.
    if (on && !m_lastSeenLock && !m_locked) {
        m_locked = true;
        // Queued, so the refresh() below has covered the window before the user is asked.
        QTimer::singleShot(0, this, [this] { authenticate(); });
    }
    m_lastSeenLock = on;
    refresh();
}

// Pausing locks without asking; the question waits until the application is resumed, when the user
// is there to answer it.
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
