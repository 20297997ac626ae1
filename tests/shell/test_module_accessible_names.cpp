// Every control of the personal, institution, documents and cash-register
// screens that a keyboard reaches or a screen reader can press has a name:
// the personal portal, debts pages and dashboard, the institution dashboard
// and each module popup over a seeded store, the document editor and its
// line sheet, and the seller's pages and sale dialog, walked the way a
// screen reader walks the accessibility tree.
#include "core/app_state.h"
#include "core/local_db.h"
#include "documents/screens/inst_document_editor.h"
#include "documents/screens/inst_invoice_settings_screen.h"
#include "kit/desktop_layout.h"
#include "kit/desktop_nav.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "institution/screens/inst_screen.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/debts_trash_screen.h"
#include "personal/screens/person_profile_screen.h"
#include "personal/screens/personal_dashboard.h"
#include "personal/screens/personal_screen.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "seller/screens/seller_tiers_screen.h"
#include "shell/institution_module_screens.h"
#include "shell/notifications_screen.h"
#include "shell/settings_screen.h"
#include "kit/shell_panels.h"
#include "support/form_debt.h"
#include "support/accessible_walk.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QListView>
#include <QFile>
#include <QTextStream>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QTextDocument>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include <tuple>
#include <QTest>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Blocks until the text is stored, so a screen built on the next line already reads it. `text` is
// the whole JSON value of `key`: a second call with the same key replaces the records init() put
// there instead of adding to them.
void putInstitution(const char* key, const char* text)
{
    await(LocalDb::named(LocalDb::kInstitutionStore).setString(key, text));
}

// The counterpart for the default store, LocalDb::instance(), which holds the `ledgio_` keys. A
// key written with the wrong one of the two helpers lands in another store than the one its screen
// reads.
void putMain(const char* key, const char* text)
{
    await(LocalDb::instance().setString(key, text));
}

// The nameless controls under `top` once it shows controls at all.
QStringList namelessUnder(QWidget* top)
{
    // Declared outside the lambda because the count of the last attempt is needed again after the
    // wait, to tell a screen without faults from a screen where nothing was walked.
    int checked = 0;
    QStringList nameless;
    (void)QTest::qWaitFor([&] {
        // Reset on each attempt, so that the count and the list both describe the same single walk
        // and not a sum over several.
        checked = 0;
        nameless = namelessControls(QAccessible::queryAccessibleInterface(top), checked);
        return checked > 0;
    });
    // An empty list means "no fault" to the callers, so a walk that met no control must not return
    // one. The placeholder entry makes such a screen fail with a readable reason.
    if (checked == 0)
        return {QStringLiteral("<no control reached>")};
    return nameless;
}

// The newest route of the innermost navigator that shows one, from the
// window's own navigator in.
QWidget* deepestRoute(Navigator* root)
{
    // With no route open this is null, the loop below is skipped and null is returned. Callers
    // that compare two results rely on this: a closed last route shows up as a change to null.
    QWidget* top = root->top();
    // Each pass goes down one level. With a module popup on the window's navigator and a contract
    // page on a navigator inside that popup, the first pass moves from the popup to the page, and
    // the second finds nothing further in and ends the loop.
    for (bool deeper = top != nullptr; deeper;) {
        deeper = false;
        for (QWidget* host : top->findChildren<QWidget*>()) {
            Navigator* inner = Navigator::find(host);
            // A navigator may exist without a route, or keep one that is not on screen. Neither is
            // what the user is looking at, so neither counts as deeper.
            if (inner && inner->top() && inner->top()->isVisible()) {
                top = inner->top();
                deeper = true;
                // The list being walked belongs to the former `top`. Once `top` has moved, the
                // search has to start again from the new route's own children.
                break;
            }
        }
    }
    return top;
}

// The one-line labels of a right-to-left screen whose text lies at the left
// of a room wider than it: a text that begins with a figure or a Latin name
// takes the left side of its label unless the label keeps it at the start.
// A label placed at a side on purpose says so with an absolute alignment.
QStringList labelsAtTheWrongSide(QWidget* top)
{
    // Measures each label instead of reading pixels: it works out the side Qt will draw the text
    // on, then the side the alignment asks for, and reports the labels where the two differ. It is
    // meaningful for right-to-left screens only, which faultsUnder() checks before calling.
    QStringList wrong;
    for (QLabel* label : top->findChildren<QLabel*>()) {
        // Hidden labels cannot mislead anyone. Wrapped labels have no single line whose width
        // could be measured, and in rich text the markup would be counted as if it were drawn, so
        // both are left out as well.
        if (!label->isVisibleTo(top->window()) || label->layoutDirection() != Qt::RightToLeft || label->wordWrap()
            || label->text().isEmpty() || (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText))
            continue;
        const Qt::Alignment align = label->alignment();
        // Centred and justified texts have no start side to keep, and an absolute alignment means
        // the same side in both directions.
        if (align & (Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignJustify))
            continue;
        // The width left for the text. A label's indent is negative while none is set, and qMax()
        // keeps that from widening the room: a contents width of 200 with margin 4 and indent -1
        // gives 200 - 8 - 0 = 192.
        const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
        // With less than 12 pixels to spare, left and right look alike. In a room of 192, a text
        // 185 wide leaves 7 and is skipped, while one 100 wide leaves 92 and is judged.
        if (room - label->fontMetrics().horizontalAdvance(label->text()) < 12)
            continue;
        // A plain label lays its text out in the direction of the text itself.
        const bool towardsEnd = align & Qt::AlignTrailing;
        // In these labels the start is the right side and the end the left. A start-aligned
        // "12.50" is not right-to-left text, so it is drawn left although its start is right: a
        // fault. A start-aligned Arabic word is drawn right, as wanted. An end-aligned "12.50" is
        // drawn right where left was asked for, again a fault.
        const bool drawnLeft = label->text().isRightToLeft() ? towardsEnd : !towardsEnd;
        // `towardsEnd` serves here as "should be at the left", since the end of a right-to-left
        // label is its left side. Equal values therefore mean that the text lies where its
        // alignment puts it.
        if (drawnLeft == towardsEnd)
            continue;
        // A copy is cleaned for the message. The characters removed are the invisible Unicode
        // direction marks (isolates, embeddings and overrides), which would reorder the line of
        // the report they are printed in.
        QString shown = label->text();
        shown.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}\\x{202A}-\\x{202E}]")));
        wrong << QStringLiteral("label %1 '%2' at the %3").arg(label->objectName(), shown,
                                                            drawnLeft ? QStringLiteral("left") : QStringLiteral("right"));
    }
    return wrong;
}

// What a user misses on `top`: a control without a name, a wrapped text
// cut off and, in Arabic, a label whose text sits at the wrong side.
QStringList faultsUnder(QWidget* top)
{
    // The name check comes with its own wait for the first control, and its placeholder for an
    // unreached screen counts as a fault here too.
    QStringList faults = namelessUnder(top) + textsCutOff(top);
    // The side check is skipped for left-to-right screens, where every label would be passed over
    // anyway.
    if (top && top->layoutDirection() == Qt::RightToLeft)
        faults += labelsAtTheWrongSide(top);
    return faults;
}

// Puts each fault on an indented line of its own, so that a screen with several of them stays
// readable in the test log.
QString report(const QStringList& nameless)
{
    return QLatin1String("\n  ") + nameless.join(QLatin1String("\n  "));
}

// The walk runs in English at 1280 × 800 unless LEDGIO_TEST_LANGUAGE and
// LEDGIO_TEST_SIZE ("1000x640") say otherwise; with LEDGIO_SHOTS_DIR set (and
// LEDGIO_SHOTS_DARK for the dark look),
// each screen walked is also saved there as a picture to look at.
QString language()
{
    // An unset variable and an empty one both read as an empty string, so both mean English. The
    // value also ends up in the picture names and in QLocale, so it has to be a plain language
    // code such as "ar".
    const QString asked = qEnvironmentVariable("LEDGIO_TEST_LANGUAGE");
    return asked.isEmpty() ? QStringLiteral("en") : asked;
}

QSize windowSize()
{
    // "1000x640" splits into two parts and gives 1000 × 640. "1000" gives one part, and in
    // "widex640" the first part converts to 0; both fall back to the default size, as does an
    // unset variable.
    const QStringList parts = qEnvironmentVariable("LEDGIO_TEST_SIZE").split(QLatin1Char('x'));
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return {parts[0].toInt(), parts[1].toInt()};
    return {1280, 800};
}

// The direction is set on the bare window, before any screen is in it. Widgets added later inherit
// it unless they set their own, so screens need no direction of their own in these tests. Only
// "ar" mirrors the window; other languages run left to right.
std::unique_ptr<QWidget> languageWindow()
{
    std::unique_ptr<QWidget> window = screenWindow(windowSize());
    window->setLayoutDirection(language() == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    return window;
}

// What faultsUnder() finds once the page is laid out: asked again until it
// finds nothing or a few seconds have passed, since a busy machine lays a
// page out late; a fault that stays is reported as found last.
QStringList faultsOnceLaidOut(const std::function<QWidget*()>& top)
{
    // `top` is a function and not a pointer because the route on top can change between attempts.
    // Asking again each time judges the route that is there now and avoids holding on to one that
    // has been closed.
    QStringList faults;
    // Waited for until none is left or the limit passes; what stays is told.
    (void)QTest::qWaitFor(
        [&] {
            // Overwritten on each attempt, so a fault seen only while the page was still being
            // laid out is forgotten once a later attempt comes back empty.
            faults = faultsUnder(top());
            return faults.isEmpty();
        },
        5000);
    return faults;
}

// Callers take the picture before they check the faults, so a screen that fails still leaves one
// behind. A second call with the same name, language and size overwrites the first file.
void keepShot(QWidget* window, const QString& name)
{
    // Without the folder the function ends here, so an ordinary run pays neither for the drawing
    // nor for the wait below.
    const QString folder = qEnvironmentVariable("LEDGIO_SHOTS_DIR");
    if (folder.isEmpty() || !window)
        return;
    QTest::qWait(300);  // transitions played
    const QSize size = windowSize();
    // Saved as, for example, personal_portal_en_1280x800.png. Language and size are part of the
    // name so that runs with different settings can share one folder.
    window->grab().save(QStringLiteral("%1/%2_%3_%4x%5.png")
                            .arg(folder, name, language())
                            .arg(size.width())
                            .arg(size.height()));
}

// With LEDGIO_SHOTS_DIR set, the order Tab goes through `top`'s controls
// is kept beside its picture: each control's name and where it lies.
void keepTabOrder(QWidget* top, const QString& name)
{
    const QString folder = qEnvironmentVariable("LEDGIO_SHOTS_DIR");
    if (folder.isEmpty() || !top)
        return;
    QFile file(QStringLiteral("%1/%2_%3_%4x%5_tabs.txt")
                   .arg(folder, name, language())
                   .arg(windowSize().width())
                   .arg(windowSize().height()));
    // A file that cannot be opened is passed over in silence, because the list is an aid beside
    // the test and not part of its verdict.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    // Qt's focus chain is a ring, so the walk is complete when it comes back to `top`. The null
    // test ends it early if the chain gives no next widget.
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        // The ring runs through the whole window, including screens beneath a popup, so widgets
        // outside `top` are dropped here. The other conditions leave just the stops that the Tab
        // key makes.
        if (!top->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        // The position is relative to the window and not to `top`, so it can be found again on the
        // picture of the whole window. A line reads like: QPushButton 'Save' 40,600 120x32.
        const QRect at(w->mapTo(top->window(), QPoint(0, 0)), w->size());
        out << w->metaObject()->className() << " '" << (face ? face->text(QAccessible::Name) : QString()) << "' "
            << at.x() << ',' << at.y() << ' ' << at.width() << 'x' << at.height() << '\n';
    }
}

}  // namespace

// One platform and one application state serve the whole run, while the stores are seeded before
// and wiped after each test row. A test builds its screens in `m_window`, waits until they have
// read the stores, then collects faults, keeps a picture and checks, in that order. Most pages are
// reached as routes on the window's Navigator, and the institution's modules are opened by setting
// the shared value desktopInstitutionModule(). A test may replace `m_window` several times, and
// any Navigator pointer has to be fetched again after that.
class ModuleAccessibleNamesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Screens are given a reference to this state, so it has to outlive every window that holds
    // one of them.
    std::unique_ptr<AppState> m_state;
    // Owns the window and, through Qt's parent links, the screens inside it. Assigning a new
    // window destroys the previous one with all its widgets, and pointers into it end there.
    std::unique_ptr<QWidget> m_window;
    // Handed by reference to the cash box and customers pages, which makes it one of the objects
    // that must outlive their window. The sale dialog is given a shared source of its own.
    MerchantSellerDataSource m_source;

private Q_SLOTS:
    void initTestCase()
    {
        // The platform comes first and the state second; cleanupTestCase() takes them down in the
        // opposite order.
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
        // The state starts in English and is switched afterwards, so the language asked for is in
        // place before any screen is built.
        await(m_state->setLanguage(language()));
        // Numbers and dates that Qt formats with the default locale follow this setting and not
        // the state's language, so the two are set together.
        QLocale::setDefault(QLocale(language()));
        provideInstitutionModuleScreens();
        // Pictures to look at are drawn as the program draws its screens.
        if (!qEnvironmentVariable("LEDGIO_SHOTS_DIR").isEmpty())
            LedgioTheme::apply(qEnvironmentVariableIsSet("LEDGIO_SHOTS_DARK"), language());
    }
    void cleanupTestCase()
    {
        // Screens refer to the state, and the state was started on the platform, so they go in
        // that order: window, state, platform.
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts from the same records whatever the row before it wrote.
    void init()
    {
        await(m_state->setOwnerSession());
        // Each module gets one record, so its list has a row with controls of its own to be
        // walked. The tests that open a detail page click row 0 and would wait in vain on an empty
        // list.
        putInstitution("employees",
                       R"([{"id":"e1","name":"Sami","role":"Driver","salary":500.0,"paymentDay":5,)"
                       R"("hireDate":"2024-01-10T00:00:00.000"}])");
        putInstitution("expenses",
                       R"([{"id":"x1","title":"Rent","amount":80.0,"category":"rent","date":"2025-05-10T00:00:00.000"}])");
        // The contract holds a paid invoice of 400 out of a value of 1000, so its page has an
        // invoice to show and is not yet settled in full.
        putInstitution("contracts",
                       R"([{"id":"c1","title":"Roof","client":"Omar","value":1000.0,)"
                       R"("startDate":"2025-01-01T00:00:00.000","endDate":"2026-01-01T00:00:00.000",)"
                       R"("invoices":[{"amount":400.0,"paid":true}]}])");
        putInstitution("banks", R"([{"id":"b1","name":"Main","bankName":"BNA","balance":250.0}])");
        putInstitution("assets", R"([{"id":"a1","name":"Van","value":9000.0,"category":"vehicle"}])");
        putInstitution("inst_products",
                       R"([{"id":"p1","name":"Sand","unit":"t","price":150.0,"quantity":9.0,"active":true}])");
        // "Tea" is the single product of this store. The cash-register test types "t", expects
        // exactly one result and later looks for "Tea" in a button's name, so a change here has to
        // be carried over there.
        putMain("ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"buyPrice":1,"sellPrice":2,"barcode":"123"}])");
        putMain("ledgio_customers", R"([{"id":"c1","name":"Sara","phone":"0550","debt":5.0}])");
    }
    void cleanup()
    {
        // The window goes first, so that no live screen reacts while the module is reset and the
        // stores are emptied below.
        m_window.reset();
        // This value belongs to the process and not to the window, so it would carry over into the
        // next row. Back at "home", the next row's setValue() is a real change, even when it asks
        // for the same module again.
        desktopInstitutionModule().setValue(QStringLiteral("home"));
        wipeStores();
    }

    // The institution's frame of that type in a shown window of the chosen
    // language, its lists read; nullptr when they are not.
    InstitutionScreen* openInstitution(const QString& type)
    {
        // Stored before the screen is built, because the type decides which modules the
        // institution offers: the inventory rows ask for "commercial", the others for "services".
        await(m_state->setInstitutionType(type));
        m_window = languageWindow();
        auto* screen = new InstitutionScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        // A timeout is reported as nullptr and checked by the caller. QVERIFY cannot be used here,
        // since it leaves its function with a bare return and this one has to return a pointer.
        return QTest::qWaitFor([screen] { return !screen->lists().loading(); }, LEDGIO_TEST_WAIT_MS) ? screen : nullptr;
    }

    void everyControlOfTheInstitutionScreensHasAName_data()
    {
        // An empty `module` stands for the dashboard itself, with no popup opened over it. Every
        // other row names the module to open, and the row carries the module's name so that a
        // failure says which one it was.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("module");
        QTest::newRow("dashboard") << "services" << QString();
        for (const char* module : {"employees", "expenses", "contracts", "banks", "assets", "monthly_report",
                                   "inst_quotes", "inst_invoices"})
            QTest::newRow(module) << "services" << QString::fromLatin1(module);
        // Kept apart from the loop because it needs the other institution type.
        QTest::newRow("inst_inventory") << "commercial" << "inst_inventory";
    }
    void everyControlOfTheInstitutionScreensHasAName()
    {
        QFETCH(QString, type);
        QFETCH(QString, module);
        InstitutionScreen* screen = openInstitution(type);
        QVERIFY2(screen, "the institution's lists were not read");
        // The dashboard is walked as the screen widget itself; a module is walked as the route
        // that opens over it.
        QWidget* top = screen;
        if (!module.isEmpty()) {
            // Setting the shared value is all it takes to open a module: the screen answers by
            // putting the popup on the window's navigator, which is what the wait below looks for.
            desktopInstitutionModule().setValue(module);
            Navigator* navigator = Navigator::find(m_window.get());
            QTRY_VERIFY(navigator && navigator->top());
            top = navigator->top();
        }
        const QStringList nameless = faultsOnceLaidOut([&] { return top; });
        keepShot(m_window.get(), QStringLiteral("institution_") + (module.isEmpty() ? QStringLiteral("home") : module));
        keepTabOrder(top, QStringLiteral("institution_") + (module.isEmpty() ? QStringLiteral("home") : module));
        QVERIFY2(nameless.isEmpty(), qPrintable(report(nameless)));
    }

    void everyControlOfThePersonalScreensHasAName()
    {
        // Two persons, one for each direction of debt: p1 gets the debt that is owed, p2 the ones
        // that are lent.
        await(LocalDb::named(LocalDb::kPersonalStore)
                  .setString("persons", R"([{"id":"p1","name":"Nadia"},{"id":"p2","name":"Karim"}])"));
        DebtsService& book = DebtsService::instance();
        const DateTime now = Clock::now();
        // One day in microseconds, the unit addMicros() takes: 24 × 3600 × 1,000,000 =
        // 86,400,000,000. Twice this puts the first debt's due date two days ahead.
        constexpr std::int64_t kDay = 86'400'000'000;
        // The id is kept because the debt's own page is opened by it further down.
        const std::string debtId =
            succeeded(await(book.addDebtFor(formDebt("owe", "p1", 300.0, now, now.addMicros(2 * kDay), "1d", std::string("Rent"), std::nullopt)))).id;
        succeeded(await(book.addDebtFor(formDebt("lend", "p2", 120.0, now, now.addMicros(30 * kDay), "1w", std::nullopt, std::nullopt))));
        // This debt exists only to be trashed two lines on, so that the trash page has an entry
        // whose controls can be walked.
        const std::string trashed =
            succeeded(await(book.addDebtFor(formDebt("lend", "p2", 40.0, now, now.addMicros(30 * kDay), "1w", std::nullopt, std::nullopt)))).id;
        succeeded(await(book.trashDebt(trashed)));

        m_window = languageWindow();
        auto* portal = new PersonalScreen(*m_state);
        // The spy is set up before the window is shown. The signal tells that the portal has read
        // its badge, and one sent before the spy listened would leave the wait below without an
        // end but its timeout.
        QSignalSpy badge(portal, &PersonalScreen::badgeLoaded);
        m_window->layout()->addWidget(portal);
        // The pages below are pushed on this navigator, while the portal stays in the window's
        // layout. No route on top therefore means that the portal is bare again.
        Navigator* navigator = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QTRY_VERIFY(!badge.isEmpty());
        QStringList nameless = faultsUnder(portal);
        keepShot(m_window.get(), QStringLiteral("personal_portal"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("portal:") + report(nameless)));

        // Each page pushed over the portal, walked once it has read the book.
        const auto walk = [&](QWidget* page, const char* shot, const std::function<bool()>& ready) {
            std::ignore = navigator->push(page);
            QTRY_VERIFY(navigator->top());
            // Walking a page too early would check a loading state with few or none of its
            // controls. Each caller says what "ready" means for its page, and the shot's name is
            // the message if it never is.
            QTRY_VERIFY2_WITH_TIMEOUT(ready(), shot, 20000);
            // The route on top is walked rather than `page`, so whatever the navigator puts around
            // the page is checked along with it.
            const QStringList missing = faultsOnceLaidOut([&] { return navigator->top(); });
            keepShot(m_window.get(), QString::fromLatin1(shot));
            QVERIFY2(missing.isEmpty(), qPrintable(QString::fromLatin1(shot) + QLatin1Char(':') + report(missing)));
            Navigator::closeRoute(page);
            // The next page is pushed only after this one is gone; otherwise top() could still be
            // the old route and be walked a second time under the new name.
            QTRY_VERIFY(!navigator->top());
        };
        auto* list = new DebtsListScreen(*m_state);
        walk(list, "debts_list", [list] { return list->snapshot().has_value(); });
        auto* add = new AddDebtScreen(*m_state, std::nullopt);
        walk(add, "add_debt", [add] { return !add->loading(); });
        auto* person = new PersonProfileScreen(*m_state, "p1");
        // This page is judged by its content: its list exists once the person's history has been
        // read, and a null pointer counts as not ready.
        walk(person, "person_profile", [person] { return person->findChild<QWidget*>(QStringLiteral("timelineList")); });
        auto* detail = new DebtDetailScreen(*m_state, debtId);
        walk(detail, "debt_detail", [detail] {
            // Finding the button is not enough, since it can exist while still hidden. It has to
            // be visible before the page counts as ready.
            auto* record = detail->findChild<QWidget*>(QStringLiteral("recordButton"));
            return record && record->isVisible();
        });
        auto* trash = new DebtsTrashScreen(*m_state);
        walk(trash, "debts_trash", [trash] { return trash->snapshot().has_value(); });
        // The dashboard starts reading as it is made, and the read can end
        // before a spy could listen: its state is what is waited for.
        auto* dashboard = new PersonalDashboard(*m_state);
        walk(dashboard, "personal_dashboard", [dashboard] { return dashboard->hasLoaded(); });
    }

    void everyControlOfTheDocumentEditorHasAName()
    {
        m_window = languageWindow();
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("invoice"), std::nullopt, false, true);
        m_window->layout()->addWidget(editor);
        Navigator::attach(m_window.get());
        showExposed(m_window.get());
        // The editor loads its reference data after it is built, so the fields are used only once
        // that is done.
        QTRY_VERIFY(editor->refsLoaded());
        editor->clientField()->setText(QStringLiteral("Omar"));
        // Opens the line sheet as a route over the editor instead of adding a line at once. The
        // document gains its line when the sheet is confirmed below.
        editor->addServiceLine();
        Navigator* navigator = Navigator::find(m_window.get());
        QTRY_VERIFY(navigator->top());
        QStringList nameless = faultsUnder(navigator->top());
        keepShot(m_window.get(), QStringLiteral("line_sheet"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("line sheet:") + report(nameless)));
        auto* description = navigator->top()->findChild<QLineEdit*>(QStringLiteral("lineDescription"));
        QVERIFY(description);
        description->setText(QStringLiteral("Work"));
        // Return confirms the sheet from the keyboard, the path someone without a mouse takes. Two
        // effects are waited for: the document has one line, and the sheet has closed.
        QTest::keyClick(description, Qt::Key_Return);
        QTRY_COMPARE(editor->document().lines.size(), std::size_t(1));
        QTRY_VERIFY(!navigator->top());
        // The editor is walked only now, with a line in it, so that the controls belonging to a
        // line are checked as well.
        nameless = faultsUnder(editor);
        keepShot(m_window.get(), QStringLiteral("document_editor"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("editor:") + report(nameless)));
    }

    // The pages a module popup opens over itself: a contract's page and the
    // official invoice's questions, an invoice's page from the invoices
    // list, and the notifications panel of the personal dashboard.
    void everyPageOpenedInsideTheModulesHasAName()
    {
        // Hands the shell the builders for its settings and notifications panels. The bell at the
        // end of this test opens the second one, so this has to come before that click.
        ShellPanels::provide([](AppState& state) -> QWidget* { return new SettingsScreen(state); },
                             [](AppState& state, const QString& category) -> QWidget* {
                                 return new NotificationsScreen(state, category);
                             });
        // One invoice with a line and a paid payment. It gives the invoices list a first row to
        // click and the invoice's page something to show in each of those parts.
        putInstitution("inst_documents",
                       R"([{"id":"d1","docType":"invoice","serial":"FA-2026-0012","clientName":"ACME",)"
                       R"("clientPhone":"0550 12 34 56","projectName":"Villa B","status":"sent",)"
                       R"("issueDate":"2026-03-05T00:00:00.000","dueDate":"2026-04-05T00:00:00.000","taxRate":19.0,)"
                       R"("lines":[{"kind":"service","description":"Audit","qty":3.0,"unit":"hour","unitPrice":1500.0}],)"
                       R"("payments":[{"id":"p1","label":"Advance","amount":1000.0,"paid":true,)"
                       R"("paidDate":"2026-03-06T00:00:00.000"}]}])");
        InstitutionScreen* screen = openInstitution(QStringLiteral("services"));
        QVERIFY2(screen, "the institution's lists were not read");
        Navigator* root = Navigator::attach(m_window.get());
        // `root` is captured by reference, so the same helper keeps working after the test has
        // moved to another window and stored that window's navigator in it.
        const auto walkTop = [&](const QString& shot) {
            QVERIFY(waitForOpenedRoutes(m_window.get()));
            // The pages here open inside a module's popup, on a navigator further in. The window's
            // own top route would still be the popup, hence the search for the deepest one.
            const QStringList nameless = faultsOnceLaidOut([&] { return deepestRoute(root); });
            keepShot(m_window.get(), shot);
            QVERIFY2(nameless.isEmpty(), qPrintable(shot + QLatin1Char(':') + report(nameless)));
        };
        // Opens a record the way a user does, with a click on its row. Both waits matter: first
        // for the table to appear in the popup, then for its rows to be read, since a click on an
        // empty table opens nothing.
        const auto openFirstRow = [&](const char* viewName) {
            QTableView* view = nullptr;
            QTRY_VERIFY((view = root->top()->findChild<QTableView*>(QString::fromLatin1(viewName))) != nullptr);
            QTRY_VERIFY(view->model()->rowCount() > 0);
            // visualRect() answers in the viewport's coordinates, and the viewport is also the
            // widget that receives a table's mouse events, so the click goes there and not to the
            // view.
            const QRect row = view->visualRect(view->model()->index(0, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        };

        // A contract's page, then its official invoice asked for with no
        // letterhead, then with one.
        desktopInstitutionModule().setValue(QStringLiteral("contracts"));
        QTRY_VERIFY(root->top());
        openFirstRow("contractRows");
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("instContractDetailScreen")));
        walkTop(QStringLiteral("contract_detail"));
        // The pointer is used for two clicks. That holds because the contract's page stays open
        // beneath the question and is not rebuilt between them.
        auto* official = m_window->findChild<QAbstractButton*>(QStringLiteral("officialInvoiceButton"));
        QVERIFY(official);
        // init() stores no "org_info", so this first click leads to the question about the missing
        // letterhead instead of the invoice's output choice.
        QTest::mouseClick(official, Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")));
        walkTop(QStringLiteral("official_invoice_letterhead"));
        // Answering no closes the question and leaves the contract's page as it was. The
        // letterhead is then written straight to the store, and the same button takes the other
        // path.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        putInstitution("org_info", R"({"name":"Atlas Works"})");
        QTest::mouseClick(official, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QWidget*>(QStringLiteral("printEntry")), 20000);
        walkTop(QStringLiteral("official_invoice_output"));
        // closeRoute() is given the content of a route, found here by its object name. The wait
        // after it keeps the next opener from being clicked beneath a dialog that is still
        // closing.
        Navigator::closeRoute(m_window->findChild<QWidget*>(QStringLiteral("printEntry")));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("printEntry")));
        // Each entry holds the button on the contract's page, the object name of the page it
        // opens, and the picture's name. All three pages open over the same contract, so each is
        // closed before the next button is pressed.
        for (const auto& [button, page, shot] :
             {std::tuple{"customerBoxButton", "contractCustomerBoxScreen", "customer_box"},
              std::tuple{"dealExpensesButton", "contractDealExpensesScreen", "deal_expenses"},
              std::tuple{"dealReportAction", "contractDealReportScreen", "deal_report"}}) {
            auto* opener = m_window->findChild<QAbstractButton*>(QString::fromLatin1(button));
            QVERIFY2(opener, button);
            QTest::mouseClick(opener, Qt::LeftButton);
            QWidget* opened = nullptr;
            QTRY_VERIFY((opened = m_window->findChild<QWidget*>(QString::fromLatin1(page))) != nullptr);
            walkTop(QString::fromLatin1(shot));
            Navigator::closeRoute(opened);
            QTRY_VERIFY(!m_window->findChild<QWidget*>(QString::fromLatin1(page)));
        }
        // The module value and the route are put back separately: removing the popup clears the
        // navigator, and "home" makes the next setValue() a change of module. With either one left
        // out, the next module would not start from a bare dashboard.
        desktopInstitutionModule().setValue(QStringLiteral("home"));
        root->remove(root->top());
        QTRY_VERIFY(!root->top());

        // An invoice's page from the invoices list.
        desktopInstitutionModule().setValue(QStringLiteral("inst_invoices"));
        QTRY_VERIFY(root->top());
        QTest::qWait(50);
        walkTop(QStringLiteral("invoices_list"));
        openFirstRow("documentRows");
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("headerBlock")));
        walkTop(QStringLiteral("document_detail"));
        desktopInstitutionModule().setValue(QStringLiteral("home"));
        root->remove(root->top());
        QTRY_VERIFY(!root->top());

        // The notifications panel over the personal dashboard.
        m_window = languageWindow();
        m_window->layout()->addWidget(new PersonalDashboard(*m_state));
        root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QAbstractButton* bell = nullptr;
        // The bell belongs to the dashboard's top bar and is polled for. Its panel then opens as a
        // route on the navigator attached above.
        QTRY_VERIFY((bell = m_window->findChild<QAbstractButton*>(QStringLiteral("topbarBell"))) != nullptr);
        QTest::mouseClick(bell, Qt::LeftButton);
        QTRY_VERIFY(root->top());
        walkTop(QStringLiteral("notifications_panel"));
    }


    // The sheet each institution module opens to add a record.
    void everySheetOfTheInstitutionModulesHasAName_data()
    {
        // `add` is the object name of the button that opens the module's sheet. The product row is
        // the one that needs a "commercial" institution.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("add");
        QTest::newRow("employee") << "services" << "employees" << "addEmployeeButton";
        QTest::newRow("expense") << "services" << "expenses" << "addExpenseButton";
        QTest::newRow("contract") << "services" << "contracts" << "addContractButton";
        QTest::newRow("bank account") << "services" << "banks" << "addAccountButton";
        QTest::newRow("asset") << "services" << "assets" << "addAssetButton";
        QTest::newRow("product") << "commercial" << "inst_inventory" << "addProductButton";
    }
    void everySheetOfTheInstitutionModulesHasAName()
    {
        QFETCH(QString, type);
        QFETCH(QString, module);
        QFETCH(QString, add);
        InstitutionScreen* screen = openInstitution(type);
        QVERIFY2(screen, "the institution's lists were not read");
        Navigator* root = Navigator::attach(m_window.get());
        desktopInstitutionModule().setValue(module);
        QTRY_VERIFY(root->top());
        QAbstractButton* adder = nullptr;
        // The module's popup may be there before its contents are, so the button has to be both
        // present and visible before it is clicked.
        QTRY_VERIFY((adder = root->top()->findChild<QAbstractButton*>(add)) != nullptr && adder->isVisible());
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        // Remembered as the state before the click. A sheet may open on the window's navigator or
        // on one inside the popup, and in both cases the deepest route becomes another widget,
        // which is what the wait after the click looks for.
        QWidget* popup = deepestRoute(root);
        QTest::mouseClick(adder, Qt::LeftButton);
        QTRY_VERIFY(deepestRoute(root) != popup);
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        const QStringList nameless = faultsOnceLaidOut([&] { return deepestRoute(root); });
        keepShot(m_window.get(), QStringLiteral("sheet_") + module);
        QVERIFY2(nameless.isEmpty(), qPrintable(report(nameless)));
    }

    // The sheets, questions, pickers and detail pages the modules open on
    // the way: the personal entry and budget sheets, a debt's questions and
    // day picker, the document editor's product picker, the invoice
    // settings page, and an employee's and a bank account's pages.
    void everySheetPickerAndDetailPageHasAName()
    {
        await(LocalDb::named(LocalDb::kPersonalStore).setString("persons", R"([{"id":"p1","name":"Nadia"}])"));
        // The debt falls due 86,400,000,000 × 2 microseconds from now, which is two days.
        const DateTime now = Clock::now();
        const std::string debtId = succeeded(await(DebtsService::instance().addDebtFor(formDebt(
                                                 "owe", "p1", 300.0, now, now.addMicros(86'400'000'000LL * 2), "1d",
                                                 std::string("Rent"), std::nullopt))))
                                       .id;
        // Empty until the first window has its navigator. Each section below makes a new window
        // and stores that window's navigator here, and the two helpers, which capture it by
        // reference, then act on the current window.
        Navigator* root = nullptr;
        const auto walkTop = [&](const QString& shot) {
            QVERIFY(waitForOpenedRoutes(m_window.get()));
            QWidget* top = deepestRoute(root);
            // Checked before the walk, so that a page that never opened is reported by its name
            // and not as a screen without controls.
            QVERIFY2(top, qPrintable(shot));
            const QStringList nameless = faultsOnceLaidOut([&] { return deepestRoute(root); });
            keepShot(m_window.get(), shot);
            keepTabOrder(top, shot);
            QVERIFY2(nameless.isEmpty(), qPrintable(shot + QLatin1Char(':') + report(nameless)));
        };
        // Closes just the innermost route and waits until it is no longer the deepest. What
        // follows may be the route beneath it or none at all, so the test is for a change and not
        // for null.
        const auto closeDeepest = [&] {
            QWidget* top = deepestRoute(root);
            QVERIFY(top);
            // The deepest route is the frame around a page, while closeRoute() wants the page
            // itself, hence the step through content().
            QVERIFY(Navigator::closeRoute(qobject_cast<RouteFrame*>(top)->content()));
            QTRY_VERIFY(deepestRoute(root) != top);
        };

        // The personal dashboard's entry and budget sheets.
        m_window = languageWindow();
        m_window->layout()->addWidget(new PersonalDashboard(*m_state));
        root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        for (const auto& [actionName, shotName] : {std::pair{"addExpense", "personal_entry_sheet"},
                                                   std::pair{"setBudget", "personal_budget_sheet"}}) {
            const QString action = QString::fromLatin1(actionName);
            const QString shot = QString::fromLatin1(shotName);
            QAbstractButton* opener = nullptr;
            // These buttons are told apart by their "action" property, so all buttons are
            // searched. The lambda runs again on each attempt, because the dashboard may still be
            // building them.
            QTRY_VERIFY([&] {
                for (auto* button : m_window->findChildren<QAbstractButton*>()) {
                    if (button->property("action").toString() == action)
                        opener = button;
                }
                return opener != nullptr;
            }());
            QTest::mouseClick(opener, Qt::LeftButton);
            QTRY_VERIFY(root->top());
            walkTop(shot);
            closeDeepest();
        }

        // A debt's page: its delete question and its day picker.
        m_window = languageWindow();
        // Here the debt's page sits in the window's layout and is not pushed, so the navigator is
        // empty until the page opens a question or a picker over itself.
        auto* detail = new DebtDetailScreen(*m_state, debtId);
        m_window->layout()->addWidget(detail);
        root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QAbstractButton* record = nullptr;
        // The button becomes visible once the debt has been read. The other two buttons of the
        // page are looked up without a wait of their own and rely on this one.
        QTRY_VERIFY_WITH_TIMEOUT((record = m_window->findChild<QAbstractButton*>(QStringLiteral("recordButton")))
                                     && record->isVisible(),
                                 20000);
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QTRY_VERIFY(root->top());
        walkTop(QStringLiteral("debt_delete_question"));
        // Answered no, because the debt has to survive: the day picker is opened from the same
        // page next.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QTRY_VERIFY(!root->top());
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("paymentDateButton")), Qt::LeftButton);
        QTRY_VERIFY(root->top());
        walkTop(QStringLiteral("debt_day_picker"));
        closeDeepest();

        // The document editor's product picker.
        putInstitution("inst_products",
                       R"([{"id":"p1","name":"Sand","unit":"t","price":150.0,"quantity":9.0,"active":true},)"
                       R"({"id":"p2","name":"Portland cement of the northern quarry, grey","unit":"bag","price":1250.0,)"
                       R"("quantity":40.0,"active":true}])");
        m_window = languageWindow();
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("invoice"), std::nullopt, true, true);
        m_window->layout()->addWidget(editor);
        root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QTRY_VERIFY(editor->refsLoaded());
        auto* addProducts = m_window->findChild<QAbstractButton*>(QStringLiteral("addProductsButton"));
        QVERIFY(addProducts);
        QTest::mouseClick(addProducts, Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("instProductPicker")));
        walkTop(QStringLiteral("product_picker"));
        closeDeepest();

        // The invoice settings, a full page.
        m_window = languageWindow();
        // An empty widget stands in for the screen underneath. The settings page is shown over it
        // as a route, so it can be walked and closed like the others.
        m_window->layout()->addWidget(new QWidget);
        root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        std::ignore = DesktopLayout::showPage(m_window.get(), new InstitutionInvoiceSettingsScreen(language()),
                                              QStringLiteral("Back"));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("institutionInvoiceSettingsScreen")));
        walkTop(QStringLiteral("invoice_settings"));
        {
            // Each picture's upload says which picture it takes, and shows
            // it as its tooltip, though the three tiles lie below the fold.
            QStringList uploads;
            // The object names are built from these words: "logo" gives "logoUpload". The list and
            // the count of 3 checked below have to change together.
            for (const char* picture : {"logo", "stamp", "signature"}) {
                auto* upload = m_window->findChild<QPushButton*>(QLatin1String(picture) + QStringLiteral("Upload"));
                QVERIFY2(upload, picture);
                uploads << upload->accessibleName();
                QCOMPARE(upload->toolTip(), upload->accessibleName());
                // The spoken name must contain the caption that is seen, so that a person who says
                // or searches for the visible words still finds the button.
                QVERIFY2(upload->accessibleName().contains(upload->text()), qPrintable(upload->accessibleName()));
            }
            // Duplicates are removed from a copy, so the message can still show all three names.
            // If two buttons shared one name, 2 would remain and the check would fail.
            QStringList distinct = uploads;
            distinct.removeDuplicates();
            QVERIFY2(distinct.size() == 3, qPrintable(uploads.join(QStringLiteral(" | "))));
        }
        closeDeepest();

        // An employee's and a bank account's pages.
        InstitutionScreen* screen = openInstitution(QStringLiteral("services"));
        QVERIFY2(screen, "the institution's lists were not read");
        root = Navigator::attach(m_window.get());
        for (const auto& [module, rows, shot] : {std::tuple{"employees", "employeeRows", "employee_detail"},
                                                 std::tuple{"banks", "accountRows", "bank_detail"}}) {
            // For each of the two modules the steps are the same: open it, wait for its rows,
            // remember the popup, click row 0 and walk the page that has become the deepest route.
            desktopInstitutionModule().setValue(QString::fromLatin1(module));
            QTRY_VERIFY(root->top());
            QTableView* view = nullptr;
            QTRY_VERIFY((view = root->top()->findChild<QTableView*>(QString::fromLatin1(rows))) != nullptr);
            QTRY_VERIFY(view->model()->rowCount() > 0);
            QVERIFY(waitForOpenedRoutes(m_window.get()));
            // Taken after the popup has settled, so that the change waited for below can only come
            // from the click on the row.
            QWidget* popup = deepestRoute(root);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).center());
            QTRY_VERIFY(deepestRoute(root) != popup);
            walkTop(QString::fromLatin1(shot));
            // Puts back both the value and the route, so that the second module opens over a bare
            // dashboard as the first one did.
            desktopInstitutionModule().setValue(QStringLiteral("home"));
            root->remove(root->top());
            QTRY_VERIFY(!root->top());
        }
    }

    void everyControlOfTheCashRegisterHasAName()
    {
        m_window = languageWindow();
        // The cash box sits in the window's layout and is walked directly, not through the
        // navigator.
        auto* caisse = new SellerCashboxScreen(m_source, QStringLiteral("17"), QStringLiteral("Sara"),
                                              language(), QStringLiteral("USD"), m_window.get());
        m_window->layout()->addWidget(caisse);
        Navigator::attach(m_window.get());
        showExposed(m_window.get());
        // The button shows that the cash box has finished its first reading and settled on what to
        // offer.
        QTRY_VERIFY(m_window->findChild<QPushButton*>(QStringLiteral("openButton"))->isVisible());
        QStringList nameless = faultsUnder(caisse);
        keepShot(m_window.get(), QStringLiteral("cashbox"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("cashbox:") + report(nameless)));

        m_window = languageWindow();
        auto* tiers = new SellerTiersScreen(m_source, language(), QStringLiteral("USD"), m_window.get());
        m_window->layout()->addWidget(tiers);
        showExposed(m_window.get());
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("customers"))->isVisible());
        nameless = faultsUnder(tiers);
        keepShot(m_window.get(), QStringLiteral("customers"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("customers:") + report(nameless)));

        m_window = languageWindow();
        // Unlike the two pages before it, the dialog is shown over the window and not placed in
        // its layout. It arrives as a route, so the navigator has to be attached first.
        Navigator* navigator = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        SellerSaleDialog::show(m_window.get(), QStringLiteral("USD"), std::make_shared<MerchantSellerDataSource>(),
                               language(), [] {}, QStringLiteral("17"), QStringLiteral("Sara"));
        QTRY_VERIFY(navigator->top());
        auto* search = m_window->findChild<QLineEdit*>(QStringLiteral("saleSearch"));
        QVERIFY(search);
        // Typed as a key press and not set as text, so the search runs as it does for a seller.
        // "t" matches the one product in stock, "Tea".
        QTest::keyClicks(search, QStringLiteral("t"));
        nameless = faultsOnceLaidOut([&] { return navigator->top(); });
        keepShot(m_window.get(), QStringLiteral("sale_dialog"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("sale dialog:") + report(nameless)));

        // A line in the cart: its steppers and its bin name the product.
        auto* results = m_window->findChild<SellerSaleDialog*>()->resultsView();
        // The search answers after a moment, so the count is polled. One row is expected because
        // init() stocks one product.
        QTRY_COMPARE(results->model()->rowCount(), 1);
        // The product is picked without the mouse: focus on the results, Down to reach the row,
        // Return to choose it. The quantity field that appears next shows that this path works.
        results->setFocus(Qt::TabFocusReason);
        QTest::keyClick(results, Qt::Key_Down);
        QTest::keyClick(results, Qt::Key_Return);
        QTRY_VERIFY(m_window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput")));
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("saleAddButton")), Qt::LeftButton);
        // The cart's buttons lie beneath this sheet, so it has to be gone before they are looked
        // for.
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("saleAddSheet")));
        QAbstractButton* more = nullptr;
        QTRY_VERIFY((more = m_window->findChild<QAbstractButton*>(QStringLiteral("linePlus"))) && more->isVisible());
        // Each line of the cart has its own stepper, and a bare "plus" would sound the same on all
        // of them. The product's name is stored data and not translated, so this holds in every
        // language the test runs in.
        QVERIFY2(more->accessibleName().contains(QLatin1String("Tea")), qPrintable(more->accessibleName()));
        QCOMPARE(more->toolTip(), more->accessibleName());
        nameless = faultsOnceLaidOut([&] { return navigator->top(); });
        keepShot(m_window.get(), QStringLiteral("sale_dialog_cart"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("sale dialog's cart:") + report(nameless)));

        // The payment in part, with the customer's fields.
        auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("saleTabs"));
        QVERIFY(tabs);
        // The payment tab, the second one, counted from 0. Its controls are hidden until it is
        // chosen.
        tabs->setCurrentIndex(1);
        QAbstractButton* partial = nullptr;
        QTRY_VERIFY((partial = m_window->findChild<QAbstractButton*>(QStringLiteral("statusPartial"))) && partial->isVisible());
        // Paying in part brings up the customer's fields, which the walk would otherwise not
        // reach, so the phone field is waited for before the faults are collected.
        QTest::mouseClick(partial, Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QLineEdit*>(QStringLiteral("customerPhone"))->isVisible());
        nameless = faultsOnceLaidOut([&] { return navigator->top(); });
        keepShot(m_window.get(), QStringLiteral("sale_dialog_payment"));
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("sale dialog's payment:") + report(nameless)));
    }
};

// Makes the QApplication that widgets need and runs the private slots above. The include after it
// brings in the code Qt generates for a Q_OBJECT class that is declared in a .cpp file.
QTEST_MAIN(ModuleAccessibleNamesTest)
#include "test_module_accessible_names.moc"
