/*
 * Builds a supervisor's window, a title bar over a row that holds a sidebar and one module, and
 * keeps that module in step with the stored lists. A change signal from the module's lists sets
 * m_renewPending and queues renewWhenFree(), which swaps in a new module or starts m_retry to ask
 * again later. somethingOpen() decides between the two and also serves the silent sync as its
 * hold-back, so pulls and renewals wait for the same things. The brand's name comes later from a
 * coroutine and changes nothing but the title.
 */
#include "seller/screens/supervisor_home_screen.h"
#include "seller/screens/seller_read_failure.h"

#include "core/app_state.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/screens/inst_screen.h"
#include "kit/desktop_sidebar.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"
#include "merchant/screens/merchant_screen.h"
#include "seller/screens/staff_home_bar.h"
#include "seller/seller_source_choice.h"
#include "seller/staff_silent_sync.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ledgio {

namespace {

QString text(const AppState& state, const char* key)
{
    return LedgioLocalizations::t(state.language(), QStringLiteral("seller_home"), QString::fromLatin1(key));
}

// How often a renewal that waits for a popup to close looks again, besides
// the popup's own end.
constexpr int kRetryMs = 400;

}  // namespace

SupervisorHomeScreen::SupervisorHomeScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("SupervisorHomeScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar = new StaffHomeBar(state, QString(), this);
    m_bar->setSignOutQuestion(LedgioLocalizations::t(state.language(), QStringLiteral("supervisor_home"),
                                                     QStringLiteral("confirm_logout")),
                              LedgioLocalizations::t(state.language(), QStringLiteral("supervisor_home"),
                                                     QStringLiteral("cancel")));
    showTitle(QString());
    m_layout->addWidget(m_bar);
    // The module's own navigation, as the owner's sidebar shows it to a
    // role that is not the owner: every module of the section at every
    // window size, without the owner's audit log and trash.
    auto* row = new QWidget(this);
    m_row = new QHBoxLayout(row);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The sidebar goes in first and stays; makeBody() appends the module after it, now and at each
    // renewal.
    m_row->addWidget(makeSidebar());
    m_layout->addWidget(row, 1);
    makeBody();

    // renewWhenFree() uses m_retry without a null check, so the timer has to exist before the
    // event loop runs the first queued renewal.
    m_retry = new QTimer(this);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &SupervisorHomeScreen::renewWhenFree);
    // Nothing here sells: the pull keeps turns of its own.
    m_sync = new StaffSilentSync(nullptr, this);
    m_sync->setHeldBack([this] { return somethingOpen(); });
    loadBrand();
}

QString SupervisorHomeScreen::title() const
{
    return m_bar->title();
}

void SupervisorHomeScreen::showTitle(const QString& brandName)
{
    const QString role = text(m_state, "supervisor");
    const QString name = brandName.trimmed();
    // With a role text of "Supervisor", the brand " Nour " reads "Nour · Supervisor", and a name
    // of blanks gives "Supervisor".
    m_bar->setTitle(name.isEmpty() ? role : isolatedText(name) + QStringLiteral(" · ") + role, QStringLiteral("🛡"));
}

QCoro::Task<> SupervisorHomeScreen::loadBrand()
{
    // The window can be destroyed while the brand is awaited, so members are touched again only
    // after this pointer proves it still exists.
    QPointer<SupervisorHomeScreen> self(this);
    const auto source = resolveSellerDataSource(m_state);
    const auto brand = co_await source->brand();
    if (!self)
        co_return;
    if (!brand.ok()) {
        showReadFailure(self, m_state.language(), brand.detail);  // the title stays the role alone
        co_return;
    }
    self->showTitle(brand.value->name);
}

QWidget* SupervisorHomeScreen::makeSidebar()
{
    DesktopSidebar::Model model;
    model.language = m_state.language();
    model.tabs = {staffSectionIsMerchant(m_state) ? QStringLiteral("merchant") : QStringLiteral("institution")};
    model.isOwner = false;
    model.instHasInventory = m_state.instHasInventory();
    model.instHasProjects = m_state.instHasProjects();
    // The window pulls by itself: no sync action, no account switcher.
    model.showsSync = false;
    auto* sidebar = new DesktopSidebar(model, {}, {}, this);
    sidebar->setObjectName(QStringLiteral("supervisorSidebar"));
    return sidebar;
}

void SupervisorHomeScreen::makeBody()
{
    QWidget* body = nullptr;
    RecordLists* lists = nullptr;
    if (staffSectionIsMerchant(m_state)) {
        auto* merchant = new MerchantScreen(m_state, this);
        // A settled module may end the wait before the next timer tick; with no renewal pending
        // the call does nothing but stop the timer.
        connect(merchant, &MerchantScreen::settled, this, &SupervisorHomeScreen::renewWhenFree);
        body = merchant;
        lists = &merchant->lists();
    } else {
        auto* institution = new InstitutionScreen(m_state, this);
        connect(institution, &InstitutionScreen::settled, this, &SupervisorHomeScreen::renewWhenFree);
        body = institution;
        lists = &institution->lists();
    }
    // Any entry of the module a pull wrote (this window's pull or the
    // start-up one), or a restore, makes the module read afresh.
    const auto renewSoon = [this] {
        // Three signals in one turn queue three calls, but the first that finds nothing open
        // clears the flag and the others return, so the module is made once.
        m_renewPending = true;
        QTimer::singleShot(0, this, &SupervisorHomeScreen::renewWhenFree);
    };
    connect(lists, &RecordLists::changedElsewhere, this, renewSoon);
    connect(lists, &RecordLists::replacedElsewhere, this, renewSoon);
    body->setObjectName(QStringLiteral("supervisorBody"));
    m_row->addWidget(body, 1);
    m_body = body;
}

bool SupervisorHomeScreen::somethingOpen() const
{
    // These two see modal and popup widgets of the whole application, not just of this window.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    if (const Navigator* root = Navigator::rootOf(const_cast<SupervisorHomeScreen*>(this)); root && root->depth() > 0)
        return true;
    if (const Navigator* near = Navigator::of(const_cast<SupervisorHomeScreen*>(this)); near && near->depth() > 0)
        return true;
    if (const auto* merchant = qobject_cast<const MerchantScreen*>(m_body.data()))
        return merchant->openScreens() > 0;
    if (const auto* institution = qobject_cast<const InstitutionScreen*>(m_body.data()))
        return institution->openPopups() > 0;
    return false;
}

void SupervisorHomeScreen::renewWhenFree()
{
    if (!m_renewPending) {
        m_retry->stop();
        return;
    }
    if (somethingOpen()) {
        // Starting a running timer begins its 400 ms anew, so a call from settled() in between
        // pushes the next look back.
        m_retry->start();
        return;
    }
    m_retry->stop();
    // Cleared before makeBody(), so a change the new module's lists report counts as a fresh
    // request.
    m_renewPending = false;
    if (m_body) {
        QWidget* old = m_body;
        m_row->removeWidget(old);
        old->hide();
        // Deletion waits for the event loop because this method can be running inside the old
        // module's own settled signal.
        old->deleteLater();
    }
    makeBody();
    // Sent last, so that body() already returns the new module to a listener.
    Q_EMIT bodyRenewed();
}

}  // namespace ledgio
