#include "merchant/screens/merchant_screen.h"

#include "core/next_signal.h"
#include "core/local_db.h"
#include "core/pulled_writes.h"
#include "core/detached.h"

#include "merchant/screens/cash_box_screen.h"
#include "merchant/screens/customers_screen.h"
#include "merchant/screens/expenses_screen.h"
#include "merchant/screens/invoices_screen.h"
#include "merchant/screens/merchant_dashboard_desktop.h"
#include "merchant/screens/reports_screen.h"
#include "merchant/screens/suppliers_screen.h"

#include "l10n/app_localizations.h"
#include "kit/block_meter.h"
#include "kit/desktop_layout.h"
#include "merchant/shop_info.h"
#include "core/app_state.h"
#include "merchant/screens/audit_log_screen.h"
#include "merchant/screens/customers_screen.h"
#include "kit/desktop_nav.h"
#include "kit/desktop_topbar.h"
#include "merchant/screens/purchases_screen.h"
#include "kit/shell_panels.h"
#include "merchant/screens/expenses_screen.h"
#include "merchant/screens/inventory_screen.h"
#include "merchant/screens/reports_screen.h"
#include "merchant/screens/suppliers_screen.h"
#include "merchant/screens/sales_screen.h"
#include "merchant/screens/trash_screen.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "kit/glyph_icon.h"
#include "kit/theme.h"
#include "kit/dashboard_header_banner.h"
#include "kit/navigator.h"
#include "kit/module_frame_pages.h"
#include "kit/open_screens.h"
#include "kit/placeholder_page.h"

#include <QApplication>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ledgio {

namespace {

struct ModuleScreen
{
    const char* key;
    const char* screen;  // the class that shows the module
    QStringList words;   // what its save callback writes, in order
    QStringList reads = {};  // what it shows besides what it writes
};

const QList<ModuleScreen>& moduleScreens()
{
    static const QList<ModuleScreen> screens = {
        {"inventory", "InventoryScreen", {"inventory"}},
        {"sales", "SalesScreen", {"sales", "inventory", "customers", "shop"}},
        {"customers", "CustomersScreen", {"customers", "cash"}},
        {"suppliers", "SuppliersScreen", {"suppliers", "purchases", "cash"}},
        {"purchases", "PurchasesScreen", {"purchases", "inventory", "suppliers"}},
        {"expenses", "ExpensesScreen", {"expenses"}},
        {"cashbox", "CashBoxScreen", {"cash"}, {"sales", "expenses"}},
        {"reports", "ReportsScreen", {}, {"sales", "expenses", "inventory"}},
        {"invoices", "InvoicesScreen", {"sales", "inventory", "customers", "shop"}},
        {"trash", "TrashScreen", {"sales", "inventory"}},
        {"audit_log", "AuditLogScreen", {}, {"sales", "inventory"}},
    };
    return screens;
}

const ModuleScreen* moduleScreen(const QString& key)
{
    for (const auto& screen : moduleScreens()) {
        if (key == QLatin1String(screen.key))
            return &screen;
    }
    return nullptr;
}

// Every list a module's screen shows or writes: it opens once they are read.
QStringList listsOf(const QString& key)
{
    const ModuleScreen* module = moduleScreen(key);
    if (!module)
        return MerchantLists::saveWords();
    return module->words + module->reads;
}

const QStringList kCardOrder = {"inventory", "sales",   "customers", "suppliers", "purchases", "expenses",
                                "cashbox",   "reports", "invoices",  "audit_log", "trash"};
const QStringList kOwnerOnlyCards = {"reports", "audit_log", "trash"};
const QStringList kOwnerOnlyScreens = {"audit_log", "trash"};

}  // namespace

MerchantScreen::MerchantScreen(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_lists(new MerchantLists(this)),
      m_screens(*m_lists)
{
    setObjectName(QStringLiteral("MerchantScreen"));
    const auto frame = ModuleFramePages::build(this, QStringLiteral("merchantLoading"), QStringLiteral("merchantCards"));
    m_pages = frame.pages;
    m_scroll = frame.home;
    m_scroll->setAccessibleName(LedgioLocalizations::t(m_state.language(), QStringLiteral("nav.section_main")));

    connect(&m_state, &AppState::changed, this, &MerchantScreen::rebuild);
    connect(m_lists, &MerchantLists::loaded, this, &MerchantScreen::onLoaded);
    connect(m_lists, &MerchantLists::listRead, this, &MerchantScreen::listsRead);
    connect(m_lists, &MerchantLists::listRead, this, &MerchantScreen::showGlanced);
    connect(m_lists, &MerchantLists::salesGlanced, this, &MerchantScreen::showGlanced);
    connect(m_lists, &MerchantLists::loadFailed, this, &MerchantScreen::settle);
    connect(m_lists, &MerchantLists::replacedElsewhere, this, &MerchantScreen::onStoreReplaced);
    connect(m_lists, &MerchantLists::changedElsewhere, this, &MerchantScreen::followPull);
    // Every save of the lists, whoever asked for it: the change shows at
    // once, and its failures once the lists tell the outcome.
    connect(m_lists, &MerchantLists::saveStarted, this, &MerchantScreen::showSaveStarting);
    connect(m_lists, &MerchantLists::saveFinished, this, &MerchantScreen::report);
    connect(&m_screens, &OpenScreens::closed, this, &MerchantScreen::settle);
    connect(&m_screens, &OpenScreens::uncovered, this, &MerchantScreen::rebuild);
    connect(&desktopMerchantModule(), &ValueNotifier::valueChanged, this,
            &MerchantScreen::onDesktopModuleSelected);
    detached(start());
}

MerchantScreen::~MerchantScreen() = default;

std::vector<std::string> MerchantScreen::storeKeys() const
{
    std::vector<std::string> keys;
    for (const QString& word : m_lists->words())
        keys.push_back(toStd(m_lists->keyOf(word)));
    return keys;
}

QCoro::Task<> MerchantScreen::start()
{
    QPointer<MerchantScreen> self(this);
    // Taken before the note is read: a pull that writes the lists once the
    // note was found current is among the writes told after this mark.
    m_following.emplace(m_lists->store().name());
    const Remembered before{PulledWrites::mark(), m_lists->store().changeCount()};
    // Without a note, nothing shows before the lists but the sales are
    // read, and a glance at the sales' text told their figures.
    std::optional<MerchantDashboardFacts> facts =
        co_await MerchantDashboardCache::read(m_lists->store(), storeKeys(), MerchantFigures::today());
    if (!self)
        co_return;
    if (facts)
        m_remembered = before;
    if (!facts) {
        m_following.reset();
        m_lists->glanceAtSales();
        detached(m_lists->load());
        co_return;
    }
    m_shownAhead = std::move(facts);
    rebuild();
    // Reading a long list keeps every core but one busy: it starts once the
    // dashboard is on screen.
    QTimer::singleShot(0, this, [this] { detached(m_lists->load()); });
}

void MerchantScreen::followPull()
{
    if (!m_remembered)
        return;
    // Read whole, the lists' own facts are followed until a pull's lists are
    // read again.
    if (!m_lists->loading() && !m_shownAhead)
        m_shownAhead = std::exchange(m_readFacts, std::nullopt);
    if (!m_shownAhead)
        return;
    // Every change of the store since the note was read must be a pull's
    // write told here: anything else leaves the remembered facts as they
    // are until the lists are read.
    const LocalDb& store = m_lists->store();
    const std::optional<std::vector<PulledWrite>> writes = PulledWrites::since(m_remembered->pulled, store.name());
    const std::uint64_t changes = store.changeCount();
    std::optional<MerchantDashboardFacts> followed;
    if (writes && changes - m_remembered->changes == writes->size())
        followed = m_shownAhead->afterPulls(*writes);
    if (!followed) {
        m_remembered.reset();
        m_following.reset();
        m_readFacts.reset();
        // The lists' own facts again, as the lists are read again.
        if (!m_lists->loading())
            m_shownAhead.reset();
        return;
    }
    m_shownAhead = std::move(followed);
    if (!writes->empty())
        m_remembered = Remembered{writes->back().number, changes};
    showFigures();
}

void MerchantScreen::showFigures()
{
    const MerchantDashboardFacts facts = shownFacts();
    if (m_desktop && pageStands() && noticeDue() == m_noticeShown
        && m_desktop->showFigures(ShopInfo::trimmed(facts.shop, "name"), ShopInfo::trimmed(facts.shop, "logo"),
                                  facts.todaySales, facts.lowStock, facts.recentSales, facts.cashBalance)) {
        m_screens.shown();
        markShown(facts);
        return;
    }
    rebuild();
}

MerchantDashboardFacts MerchantScreen::shownFacts() const
{
    if (m_shownAhead && (m_lists->loading() || !m_lists->outdatedKeys().isEmpty()))
        return *m_shownAhead;
    return MerchantDashboardFacts::of(*m_lists, MerchantFigures::today());
}

void MerchantScreen::rememberDashboardSoon()
{
    if (std::exchange(m_rememberDue, true))
        return;
    // At the next turn: the save that asked for it has ended by then.
    QTimer::singleShot(0, this, [this] {
        m_rememberDue = false;
        rememberDashboard();
    });
}

void MerchantScreen::rememberDashboard(std::optional<MerchantDashboardFacts> facts)
{
    // Only lists exactly as stored are remembered with the stamps of the
    // store: none being read, written or changed since their last save.
    const MerchantLists& lists = *m_lists;
    if (lists.loading() || lists.saving() || !lists.notLoadedKeys().isEmpty() || !lists.outdatedKeys().isEmpty())
        return;
    for (const QString& word : lists.words()) {
        if (lists.changedSinceTaken(word))
            return;
    }
    if (!facts)
        facts = MerchantDashboardFacts::of(*m_lists, MerchantFigures::today());
    detached(MerchantDashboardCache::write(m_lists->store(), storeKeys(), std::move(*facts)));
}

QString MerchantScreen::listNames(const QStringList& storeKeys) const
{
    QStringList names;
    for (const QString& word : MerchantLists::saveWords()) {
        if (storeKeys.contains(QString::fromStdString(MerchantLists::storeKeyOf(word))))
            names << LedgioLocalizations::t(m_state.language(),
                                            word == QLatin1String("cash")   ? QStringLiteral("cashbox")
                                            : word == QLatin1String("shop") ? QStringLiteral("shop_settings")
                                                                            : word);
    }
    return names.join(m_state.isRTL() ? QStringLiteral("، ") : QStringLiteral(", "));
}

void MerchantScreen::onLoaded()
{
    const std::optional<MerchantDashboardFacts> shown = std::exchange(m_shownAhead, std::nullopt);
    m_remembered.reset();
    m_following.reset();
    m_readFacts.reset();
    MerchantDashboardFacts facts = MerchantDashboardFacts::of(*m_lists, MerchantFigures::today());
    // A pull that writes the lists from now on is followed from these facts,
    // shown as soon as it is stored rather than once the lists are read
    // again; the lists must be exactly as stored, with nothing read since.
    if (m_lists->notLoadedKeys().isEmpty() && m_lists->outdatedKeys().isEmpty()) {
        m_following.emplace(m_lists->store().name());
        m_remembered = Remembered{PulledWrites::mark(), m_lists->store().changeCount()};
        m_readFacts = facts;
    }
    // Most starts read the lists the remembered figures came from: the
    // dashboard already shows them, and is not built again.
    if (shown && showsAlready(*shown, facts)) {
        m_screens.shown();
        markShown(facts);
    } else {
        rebuild();
    }
    rememberDashboard(std::move(facts));
    const auto& unreadable = m_lists->notLoadedKeys();
    if (!unreadable.isEmpty()) {
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::fill(LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant.lists_unreadable")),
                                                                {{QStringLiteral("{lists}"), listNames(unreadable.values())}}),
                                      6000));
    }
    settle();
}

void MerchantScreen::showGlanced()
{
    const MerchantSalesGlance* glance = m_lists->salesGlance();
    if (!glance || m_shownAhead || !m_lists->loading())
        return;
    QStringList others = m_lists->words();
    others.removeAll(QStringLiteral("sales"));
    if (!m_lists->readable(others))
        return;
    m_shownAhead = MerchantDashboardFacts::of(*m_lists, *glance);
    rebuild();
}

bool MerchantScreen::pageStands() const
{
    if (!m_content || m_pages->currentIndex() == 0)
        return false;
    const int columns = width() > kThreeColumnWidth ? 3 : 2;
    return columns == m_columns && wideWindow() == m_wide;
}

bool MerchantScreen::noticeDue() const
{
    return !m_lists->loading() && !m_lists->notLoadedKeys().isEmpty();
}

bool MerchantScreen::showsAlready(const MerchantDashboardFacts& shown, const MerchantDashboardFacts& facts) const
{
    if (!m_lists->notLoadedKeys().isEmpty() || !pageStands())
        return false;
    return shown.day == facts.day && shown.todaySales == facts.todaySales && shown.cashBalance == facts.cashBalance
           && shown.activeSales == facts.activeSales && shown.liveProducts == facts.liveProducts
           && shown.lowStock == facts.lowStock && shown.trash == facts.trash && shown.customers == facts.customers
           && shown.suppliers == facts.suppliers && shown.purchases == facts.purchases
           && shown.expenses == facts.expenses && shown.shop == facts.shop && shown.recentSales == facts.recentSales;
}

void MerchantScreen::settle()
{
    Q_EMIT listsRead();
    Q_EMIT settled();
}

QStringList MerchantScreen::cardKeys() const
{
    QStringList keys;
    const bool owner = m_state.role() == UserRole::Owner;
    for (const QString& key : kCardOrder) {
        if (owner || !kOwnerOnlyCards.contains(key))
            keys << key;
    }
    return keys;
}

QString MerchantScreen::countText(const QString& key) const
{
    return countText(key, shownFacts());
}

QString MerchantScreen::countText(const QString& key, const MerchantDashboardFacts& facts) const
{
    if (key == QLatin1String("inventory"))
        return QString::number(facts.liveProducts) + QStringLiteral(" items");
    if (key == QLatin1String("sales"))
        return QString::number(facts.activeSales);
    if (key == QLatin1String("customers"))
        return QString::number(facts.customers);
    if (key == QLatin1String("suppliers"))
        return QString::number(facts.suppliers);
    if (key == QLatin1String("purchases"))
        return QString::number(facts.purchases);
    if (key == QLatin1String("expenses"))
        return QString::number(facts.expenses);
    if (key == QLatin1String("cashbox"))
        return shownMoney(facts.cashBalance, m_state.currency());
    if (key == QLatin1String("trash"))
        return QString::number(facts.trash);
    return {};
}

bool MerchantScreen::ownerOnly(const QString& key) const
{
    return kOwnerOnlyScreens.contains(key) && m_state.role() != UserRole::Owner;
}

QWidget* MerchantScreen::screenFor(const QString& key, const QString& language, const QString& currency)
{
    const ModuleScreen* module = moduleScreen(key);
    if (!module)
        return new QWidget;
    MerchantLists& l = *m_lists;
    if (key == QLatin1String("customers"))
        return new CustomersScreen(m_state, l.customers, saveCallback(module->words), currency);
    if (key == QLatin1String("suppliers"))
        return new SuppliersScreen(m_state, l.suppliers, saveCallback(module->words), currency);
    if (key == QLatin1String("expenses"))
        return new ExpensesScreen(m_state, l.expenses, saveCallback(module->words));
    if (key == QLatin1String("cashbox"))
        return new CashBoxScreen(m_state, l.cash, l.sales, l.expenses, saveCallback(module->words), currency);
    if (key == QLatin1String("reports"))
        return new ReportsScreen(m_state, l.sales, l.expenses, l.inventory, language, currency);
    if (key == QLatin1String("sales"))
        return new SalesScreen(m_state, l);
    if (key == QLatin1String("invoices"))
        return new InvoicesScreen(m_state, l, language, currency);
    if (key == QLatin1String("trash"))
        return new TrashScreen(l.sales, l.inventory, saveCallback(module->words), language, currency);
    if (key == QLatin1String("audit_log"))
        return new AuditLogScreen(l.sales, l.inventory, language);
    if (key == QLatin1String("purchases"))
        return new PurchasesScreen(m_state, l);
    // The module screens take the frame's lists by reference and the callback.
    if (key == QLatin1String("inventory")) {
        // Opened from the dashboard's low-stock figure: start filtered, once.
        const bool lowStockOnly = desktopInventoryLowStockOnly().flag();
        if (lowStockOnly)
            desktopInventoryLowStockOnly().setValue(false);
        return new InventoryScreen(m_lists->inventory, saveCallback(module->words), m_state, lowStockOnly);
    }
    auto* screen = new PlaceholderPage(QString::fromLatin1(module->screen), key, m_state);
    if (!module->words.isEmpty())
        screen->setProperty("saveWords", module->words);
    return screen;
}

std::function<void()> MerchantScreen::saveCallback(QStringList words)
{
    QPointer<MerchantLists> lists(m_lists);
    return [lists, words]() {
        if (lists)
            detached(lists->saveKeys(words));
    };
}

void MerchantScreen::report(const MerchantSaveOutcome& outcome)
{
    if (!outcome.refused.isEmpty()) {
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::fill(LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant.save_refused")),
                                                                {{QStringLiteral("{lists}"), listNames(outcome.refused)}}),
                                      6000));
        rebuild();
    } else if (!outcome.outdated.isEmpty()) {
        // A pull changed these lists while a module screen held them: the
        // store keeps the pull. The module screens close so that the lists
        // are read again at once, and the user makes the change again on
        // what the other computer wrote.
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::fill(LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant.save_outdated")),
                                                                {{QStringLiteral("{lists}"), listNames(outcome.outdated)}}),
                                      8000));
        m_screens.closeAll();
    } else if (!outcome.failedKey.isEmpty()) {
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant.save_failed"))));
    }
    if (!outcome.written.isEmpty())
        rememberDashboardSoon();
    Q_EMIT saveFinished(outcome);
    settle();
}

void MerchantScreen::navigate(const QString& key)
{
    if (key == QLatin1String("inventory:low")) {
        desktopInventoryLowStockOnly().setValue(true);
        desktopMerchantModule().setValue(QStringLiteral("inventory"));
        return;
    }
    desktopMerchantModule().setValue(key);
}

void MerchantScreen::onDesktopModuleSelected(const QVariant& value)
{
    const QString key = value.toString();
    if (key == QLatin1String("home"))
        return;
    desktopMerchantModule().setValue(QStringLiteral("home"));
    openMerchantModulePopup(key);
}

void MerchantScreen::openMerchantModulePopup(const QString& key)
{
    if (ownerOnly(key)) {
        showAppSnack(this, SnackBar::failure(LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant.owner_only"))));
        return;
    }
    detached(showScreen(key, true));
}

QCoro::Task<> MerchantScreen::showScreen(QString key, bool asPopup)
{
    QPointer<MerchantScreen> self(this);
    // A screen opened over lists not read yet, or older than the store,
    // would save them over the stored ones: it waits until the lists it
    // shows and writes are read (the others may still be read meanwhile).
    const QStringList needs = listsOf(key);
    if (!m_lists->readable(needs)) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        while (!m_lists->readable(needs)) {
            co_await nextSignal(this, &MerchantScreen::listsRead);
            if (!self)
                co_return;
        }
    }
    QWidget* screen = screenFor(key, m_state.language(), m_state.currency());
    BlockMeter::markWhenPainted(screen, QStringLiteral("card shown ") + key);
    m_screens.hold(screen);
    if (screen->accessibleName().isEmpty())
        screen->setAccessibleName(LedgioLocalizations::t(m_state.language(), key));
    if (asPopup) {
        co_await DesktopLayout::showModulePopup(this, screen);
    } else {
        co_await DesktopLayout::showPage(this, screen,
                                         LedgioLocalizations::t(m_state.language(), QStringLiteral("nav.back")));
    }
    // The screen leaves: the dashboard it uncovers shows what was saved on it.
    if (self)
        m_screens.left();
}

void MerchantScreen::onStoreReplaced()
{
    // The open module screens hold lists the restore replaced: their next
    // save would write them back. They close, and the lists are read again
    // once they are gone.
    m_screens.closeAll();
}

void MerchantScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int columns = event->size().width() > kThreeColumnWidth ? 3 : 2;
    const bool wide = wideWindow();
    if ((columns != m_columns || wide != m_wide) && (!m_lists->loading() || m_shownAhead))
        rebuild();
}

bool MerchantScreen::wideWindow() const
{
    return window()->width() > kWideWidth;
}

void MerchantScreen::addCards(QVBoxLayout* column, QWidget* content, const MerchantDashboardFacts& facts)
{
    const Record& shop = facts.shop;
    column->addWidget(new DashboardHeaderBanner(ShopInfo::trimmed(shop, "name"), ShopInfo::trimmed(shop, "logo"),
                                                QColor(LedgioTheme::kSeed), content));

    const QStringList keys = cardKeys();
    for (qsizetype start = 0; start < keys.size(); start += m_columns) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        for (qsizetype i = start; i < qMin(start + m_columns, keys.size()); ++i) {
            const QString key = keys.at(i);
            const QString count = countText(key, facts);
            auto* card = new QPushButton(content);
            card->setObjectName(QStringLiteral("card_") + key);
            // Numbers with a Latin word or a currency code keep their own
            // left-to-right order inside an Arabic card.
            const QString shown = m_state.isRTL() && !count.isEmpty() ? isolatedLtr(count) : count;
            card->setText(count.isEmpty()
                                  ? LedgioLocalizations::t(m_state.language(), key)
                                  : LedgioLocalizations::t(m_state.language(), key) + QLatin1Char('\n') + shown);
            card->setAccessibleName(LedgioLocalizations::t(m_state.language(), key));
            card->setMinimumHeight(96);
            card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            LedgioTheme::setSheet(card, QStringLiteral("QPushButton { background: palette(base); color: palette(text); border: 1px solid "
                                               "rgba(0,137,123,0.25); border-radius: 14px; font-weight: bold; "
                                               "padding: 12px; } QPushButton:hover { border-color: @primary; }"));
            connect(card, &QPushButton::clicked, this, [this, key] { detached(showScreen(key, false)); });
            row->addWidget(card, 1);
        }
        column->addLayout(row);
    }
}

void MerchantScreen::showSaveStarting()
{
    // A module screen over the dashboard hides it: it is rebuilt once, as
    // the screen leaves, rather than at every save made on the screen.
    if (m_screens.holdBackWhileOpen())
        return;
    // The cards are rebuilt at once; the wide dashboard, which takes longer
    // to build, at the next turn, so that the turn in which a save compares
    // the lists is not made longer by it.
    if (m_wide)
        rebuildSoon();
    else
        rebuild();
}

void MerchantScreen::rebuildSoon()
{
    if (std::exchange(m_rebuildDue, true))
        return;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(m_rebuildDue, false))
            rebuild();
    });
}

void MerchantScreen::rebuild()
{
    m_rebuildDue = false;
    m_screens.shown();
    if (m_lists->loading() && !m_shownAhead) {
        m_pages->setCurrentIndex(0);
        return;
    }
    const MerchantDashboardFacts facts = shownFacts();
    m_columns = width() > kThreeColumnWidth ? 3 : 2;
    m_wide = wideWindow();
    const ModuleFramePages::Home home = ModuleFramePages::newHome(QStringLiteral("merchantContent"));
    QWidget* content = home.content;
    QVBoxLayout* column = home.column;

    m_noticeShown = noticeDue();
    if (m_noticeShown) {
        column->addWidget(ModuleFramePages::unreadableListsNotice(
                LedgioLocalizations::fill(
                        LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant.lists_unreadable")),
                        {{QStringLiteral("{lists}"), listNames(m_lists->notLoadedKeys().values())}}),
                content));
    }

    // Both layouts have the top bar's bell and settings button: at the
    // smallest window the frame is narrow, and nothing else opens them.
    const auto openNotifications = ShellPanels::notificationsOpener(this, m_state, QStringLiteral("merchant"));
    const auto openSettings = ShellPanels::settingsOpener(this, m_state);
    if (m_wide) {
        // The figures as the lists keep them: no pass over every sale.
        m_desktop = new MerchantDashboardDesktop(
            m_state.language(), m_state.currency(), ShopInfo::trimmed(facts.shop, "name"),
            ShopInfo::trimmed(facts.shop, "logo"), facts.todaySales, facts.lowStock, facts.recentSales,
            facts.cashBalance, &MerchantScreen::navigate, openNotifications, openSettings, content);
        column->addWidget(m_desktop);
    } else {
        m_desktop = nullptr;
        column->addWidget(
                new DesktopTopbar(GlyphIcon::make(QStringLiteral("🏪"), LedgioTheme::colour(ColourRole::Primary)),
                                  LedgioLocalizations::t(m_state.language(), QStringLiteral("merchant")),
                                  ShopInfo::trimmed(facts.shop, "name"), QDate::currentDate(), openNotifications,
                                  openSettings, ShopInfo::trimmed(facts.shop, "logo"), content));
        addCards(column, content, facts);
    }
    column->addStretch();

    ModuleFramePages{m_pages, m_scroll}.showHome(content);
    m_content = content;
    markShown(facts);
}

void MerchantScreen::markShown(const MerchantDashboardFacts& facts)
{
    if (!BlockMeter::on())
        return;
    // Figures shown ahead of the lists are the store's own while the note
    // they came from still holds (followed through the pulls since), or
    // while the glance at the sales read as the lists are read tells them.
    if (m_lists->loading())
        BlockMeter::markWhenPainted(m_content, QStringLiteral("dashboard with remembered figures"));
    if (!m_lists->loading() || (m_shownAhead && (m_remembered || m_lists->salesGlance())))
        BlockMeter::markWhenPainted(m_content, QStringLiteral("dashboard with figures"));
    // Which figures: a start that pulls another computer's sales shows them
    // in a later dashboard.
    BlockMeter::markWhenPainted(m_content, QStringLiteral("dashboard counts %1 sales").arg(facts.activeSales));
    m_content->update();
}

}  // namespace ledgio
