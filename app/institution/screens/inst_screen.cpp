#include "institution/screens/inst_screen.h"
#include "core/next_signal.h"

#include "core/app_state.h"
#include "core/detached.h"
#include "core/file_io.h"
#include "institution/inst_data_manager.h"
#include "core/platform/folders.h"
#include "core/platform/platform_registry.h"
#include "institution/screens/inst_dashboard.h"
#include "institution/screens/inst_assets_screen.h"
#include "institution/screens/inst_banks_screen.h"
#include "institution/screens/inst_contracts_screen.h"
#include "institution/screens/inst_employees_screen.h"
#include "institution/screens/inst_expenses_screen.h"
#include "institution/screens/inst_reports_screen.h"
#include "institution/screens/inst_modules.h"
#include "kit/block_meter.h"
#include "kit/desktop_layout.h"
#include "kit/desktop_nav.h"
#include "kit/module_frame_pages.h"
#include "kit/navigator.h"
#include "kit/placeholder_page.h"
#include "kit/plain_label.h"
#include "kit/shell_panels.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>


namespace ledgio {

namespace {


// A failure of the lists stays long enough to read which lists it names.
constexpr int kListsFailureMs = 6000;

// The screens of this folder, one line per module key. The screens of the
// modules built on the institution are provided by the shell
// (InstitutionModules::provide).
//   {QStringLiteral("employees"), [](const InstitutionModuleContext& c) -> QWidget* {
//        return new InstEmployeesScreen(c.state, c.lists.employees, c.refresh); }},
const QList<QPair<QString, InstitutionModuleMaker>>& ownModules()
{
    static const QList<QPair<QString, InstitutionModuleMaker>> modules = {
        {QStringLiteral("employees"), [](const InstitutionModuleContext& c) -> QWidget* {
             return new InstEmployeesScreen(c.lists, c.state.language(), c.state.currency(), c.refresh);
         }},
        {QStringLiteral("banks"), [](const InstitutionModuleContext& c) -> QWidget* {
             return new InstBanksScreen(c.lists, c.state.language(), c.state.currency(), c.refresh);
         }},
        {QStringLiteral("assets"), [](const InstitutionModuleContext& c) -> QWidget* {
             return new InstAssetsScreen(c.lists, c.state.language(), c.state.currency(), c.refresh);
         }},
        {QStringLiteral("expenses"), [](const InstitutionModuleContext& c) -> QWidget* {
             return new InstExpensesScreen(c.lists, c.state, c.refresh);
         }},
        {QStringLiteral("monthly_report"), [](const InstitutionModuleContext& c) -> QWidget* {
             return new InstReportsScreen(c.lists, c.state);
         }},
        {QStringLiteral("contracts"), [](const InstitutionModuleContext& c) -> QWidget* {
             return new InstContractsScreen(c.lists, c.state, c.refresh);
         }},
    };
    return modules;
}

// Every module the frame knows, with the screen that will show it.
const char* plannedScreen(const QString& key)
{
    static const QList<QPair<const char*, const char*>> planned = {
        {"employees", "InstEmployeesScreen"},
        {"expenses", "InstExpensesScreen"},
        {"contracts", "InstContractsScreen"},
        {"banks", "InstBanksScreen"},
        {"assets", "InstAssetsScreen"},
        {"monthly_report", "InstReportsScreen"},
        {"inst_inventory", "InstInventoryScreen"},
        {"inst_quotes", "InstDocumentsScreen"},
        {"inst_invoices", "InstDocumentsScreen"},
        {"invoice_settings", "InstitutionInvoiceSettingsScreen"},
    };
    for (const auto& [plannedKey, screen] : planned) {
        if (key == QLatin1String(plannedKey))
            return screen;
    }
    return nullptr;
}

// The logo is shown only from inside the documents folder: the path may
// have come from another computer.
QString shownLogo(const QString& path)
{
    const QString trimmed = path.trimmed();
    return isDocumentsFile(trimmed) ? trimmed : QString();
}

// Whether `widget` lies in a route that is closing, or in none.
bool inLeavingRoute(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* frame = qobject_cast<const RouteFrame*>(w))
            return frame->leaving();
    }
    return true;
}

}  // namespace

InstitutionScreen::InstitutionScreen(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_lists(new InstitutionLists(this)),
      m_popups(*m_lists)
{
    setObjectName(QStringLiteral("InstitutionScreen"));
    const auto frame = ModuleFramePages::build(this, QStringLiteral("institutionLoading"), QStringLiteral("institutionHome"));
    m_pages = frame.pages;
    m_scroll = frame.home;
    // The background by the palette: a style sheet here would be laid over
    // every widget of the dashboard each time it is built.
    LedgioTheme::setPaletteRoles(m_scroll, {{QPalette::Window, ColourRole::Page}});
    m_scroll->viewport()->setAutoFillBackground(true);

    connect(&m_state, &AppState::changed, this, &InstitutionScreen::rebuild);
    connect(m_lists, &RecordLists::loaded, this, &InstitutionScreen::onLoaded);
    connect(m_lists, &RecordLists::loadFailed, this, &InstitutionScreen::settled);
    connect(m_lists, &RecordLists::replacedElsewhere, this, &InstitutionScreen::onStoreReplaced);
    connect(m_lists, &InstitutionLists::changesSaved, this, &InstitutionScreen::report);
    connect(&m_popups, &OpenScreens::closed, this, &InstitutionScreen::settled);
    connect(&m_popups, &OpenScreens::uncovered, this, &InstitutionScreen::rebuild);
    connect(&desktopInstitutionModule(), &ValueNotifier::valueChanged, this,
            &InstitutionScreen::onDesktopModuleSelected);
    detached(m_lists->load());
}

InstitutionScreen::~InstitutionScreen() = default;

QString InstitutionScreen::listNames(const QStringList& storeKeys) const
{
    QStringList names;
    for (const QString& word : InstitutionDataManager::listWords()) {
        if (storeKeys.contains(m_lists->keyOf(word)))
            names << LedgioLocalizations::t(m_state.language(), word);
    }
    return names.join(m_state.isRTL() ? QStringLiteral("، ") : QStringLiteral(", "));
}

void InstitutionScreen::onLoaded()
{
    rebuild();
    const QStringList unreadable = m_lists->unreadableLists();
    if (!unreadable.isEmpty()) {
        showAppSnack(this, SnackBar::failure(
                               LedgioLocalizations::fill(
                                   LedgioLocalizations::t(m_state.language(), QStringLiteral("institution.lists_unreadable")),
                                   {{QStringLiteral("{lists}"), listNames(unreadable)}}),
                               kListsFailureMs));
    }
    Q_EMIT settled();
}

std::function<void()> InstitutionScreen::refreshCallback()
{
    QPointer<InstitutionScreen> self(this);
    return [self]() {
        if (self)
            self->refresh();
    };
}

void InstitutionScreen::refresh()
{
    // A popup over the dashboard hides it: it is rebuilt once, as the popup
    // leaves, rather than at every change made in the popup.
    if (!m_popups.holdBackWhileOpen())
        rebuild();
    m_lists->saveChanged();
}

void InstitutionScreen::report(const ListsSaveOutcome& outcome)
{
    const QString language = m_state.language();
    if (!outcome.refused.isEmpty()) {
        showAppSnack(this, SnackBar::failure(
                               LedgioLocalizations::fill(
                                   LedgioLocalizations::t(language, QStringLiteral("institution.save_refused")),
                                   {{QStringLiteral("{lists}"), listNames(outcome.refused)}}),
                               kListsFailureMs));
    } else if (!outcome.outdated.isEmpty()) {
        // Another computer changed these lists while a popup held them: the
        // store keeps its change, and the lists are read again once the
        // popups are closed.
        showAppSnack(this, SnackBar::failure(
                               LedgioLocalizations::fill(
                                   LedgioLocalizations::t(language, QStringLiteral("institution.save_outdated")),
                                   {{QStringLiteral("{lists}"), listNames(outcome.outdated)}}),
                               8000));
    } else if (!outcome.failedKey.isEmpty()) {
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(language, QStringLiteral("institution.save_failed")),
                                             kListsFailureMs));
    }
    Q_EMIT settled();
}

QWidget* InstitutionScreen::moduleWidget(const QString& key)
{
    const InstitutionModuleContext context{m_state, *m_lists, refreshCallback()};
    if (QWidget* provided = InstitutionModules::make(key, context))
        return provided;
    for (const auto& [ownKey, maker] : ownModules()) {
        if (ownKey == key)
            return maker(context);
    }
    if (const char* screen = plannedScreen(key))
        return new PlaceholderPage(QString::fromLatin1(screen), key, m_state);
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyModule"));
    return empty;
}

void InstitutionScreen::onDesktopModuleSelected(const QVariant& value)
{
    const QString key = value.toString();
    if (key == QLatin1String("home") || !isVisible())
        return;
    // Back to "home", so that selecting the same module again opens it again.
    desktopInstitutionModule().setValue(QStringLiteral("home"));
    detached(openModulePopup(key));
}

QCoro::Task<> InstitutionScreen::openModulePopup(QString key)
{
    QPointer<InstitutionScreen> self(this);
    // One module popup at a time: one left underneath would show figures
    // the one on top has changed. The open one closes first, asking about
    // what is typed in it; kept, the new one does not open.
    if (QPointer<QWidget> open = m_popupScreen) {
        co_await Navigator::dismissRoute(open);
        if (!self)
            co_return;
        if (open && !inLeavingRoute(open))
            co_return;
    }
    // A popup over lists not read yet, or older than the store, would save
    // them over the stored ones: it waits until they are read.
    while (m_lists->loading() || !m_lists->outdatedKeys().isEmpty()) {
        co_await nextSignal(this, &InstitutionScreen::settled);
        if (!self)
            co_return;
    }
    QWidget* screen = moduleWidget(key);
    BlockMeter::markWhenPainted(screen, QStringLiteral("card shown ") + key);
    m_popups.hold(screen);
    m_popupScreen = screen;
    if (screen->accessibleName().isEmpty())
        screen->setAccessibleName(LedgioLocalizations::t(m_state.language(), key));
    co_await DesktopLayout::showModulePopup(this, screen);
    // The popup leaves: the dashboard it uncovers shows what was changed in it.
    if (self)
        m_popups.left();
}

void InstitutionScreen::onStoreReplaced()
{
    // A restore replaced the lists the popups hold: their next save would
    // write them back. They close, and the lists are read again.
    m_popups.closeAll();
}

void InstitutionScreen::rebuild()
{
    m_popups.shown();
    if (m_lists->loading() && !m_scroll->widget()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (m_lists->loading())
        return;  // the lists are being read again: the dashboard follows when they are
    m_scroll->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("nav.home")));
    const ModuleFramePages::Home home = ModuleFramePages::newHome(QStringLiteral("institutionContent"));
    QWidget* content = home.content;
    QVBoxLayout* column = home.column;
    content->setAutoFillBackground(true);

    const QStringList unreadable = m_lists->unreadableLists();
    if (!unreadable.isEmpty()) {
        column->addWidget(ModuleFramePages::unreadableListsNotice(
                LedgioLocalizations::fill(
                        LedgioLocalizations::t(m_state.language(), QStringLiteral("institution.lists_unreadable")),
                        {{QStringLiteral("{lists}"), listNames(unreadable)}}),
                content));
    }

    const auto openNotifications = ShellPanels::notificationsOpener(this, m_state, QStringLiteral("institution"));
    const auto openSettings = ShellPanels::settingsOpener(this, m_state);
    const OrgInfo org = m_lists->orgInfo();
    column->addWidget(new InstitutionDashboard(
        m_state.language(), m_state.currency(), org.name(), shownLogo(org.logo()),
        {m_lists->employees, m_lists->expenses, m_lists->contracts, m_lists->banks}, m_state.instHasInventory(),
        m_state.instHasProjects(), [](const QString& key) { desktopInstitutionModule().setValue(key); },
        openNotifications, openSettings, content));
    column->addStretch();

    ModuleFramePages{m_pages, m_scroll}.showHome(content);
    BlockMeter::markWhenPainted(content, QStringLiteral("dashboard with figures"));
}

}  // namespace ledgio
