// The deal expenses and the deal report of a contract driven through their
// widgets: the id a contract gets, what an add or a delete stores, the
// figures and their colours, the shared texts and the printed pages.
#include "core/app_state.h"
#include "institution/inst_data_manager.h"
#include "core/local_db.h"
#include "core/record_merge.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_finance.h"
#include "institution/contract_finance_service.h"
#include "institution/screens/contract_deal_expenses_screen.h"
#include "institution/screens/contract_deal_report_screen.h"
#include "institution/screens/deal_expense_sheet.h"
#include "kit/theme.h"
#include "support/fake_document_services.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <memory>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Every seed and every check of stored text goes through this one named store, beside the widgets,
// so a test compares what was really written and not what a page holds in memory.
LocalDb& institutionStore()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// Waits until the write has ended, so lists or pages loaded on the next line already find the
// text.
void storeKey(const char* key, const std::string& json)
{
    await(institutionStore().setString(key, json));
}

// A key that holds nothing reads as empty text, which is how a test checks that a refused save
// wrote no list at all.
std::string storedText(const char* key)
{
    return await(institutionStore().getString(key)).value_or(std::string());
}

// The value card of the figure `name`, and its text without isolates.
QLabel* statValue(QWidget* screen, const char* name)
{
    // The cards share one object name and are told apart by their "figure" property. An unknown
    // name gives null, which plain() turns into empty text and coloured() into false, so a missing
    // card fails its check instead of crashing the run.
    for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("statCard"))) {
        if (card->property("figure").toString() == QLatin1String(name))
            return card->findChild<QLabel*>(QStringLiteral("statValue"));
    }
    return nullptr;
}

QString plain(const QLabel* label)
{
    return label ? withoutBidiControls(label->text()) : QString();
}

// True when `label` shows its whole text, marks and all: read as markup,
// "<b>Villa</b>" would take the room of "Villa" alone.
bool showsAsWritten(const QLabel* label)
{
    // The text's width in the label's own font is the least room it needs when drawn letter by
    // letter. The label's text() cannot tell this, since it returns the tags whether or not they
    // are drawn as markup.
    return label && label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text());
}

bool coloured(const QLabel* label, QRgb colour)
{
    // QColor::name() gives the "#rrggbb" form, so this is a text search: it matches wherever the
    // style sheet names that colour, and only if it is written in the same form.
    return label && label->styleSheet().contains(QColor(colour).name());
}

// The contract carries its id "c" already, so expenses can be seeded for it without first loading
// the lists to learn the id.
const char* kVilla = R"([{"client":"Omar","title":"Villa","value":10000.0,"id":"c"}])";
// Only "s" and "k" belong to contract "c", and they make 1,500 + 2,500 = 4,000. The record of
// "other" lies between them, so a page that forgot to filter would show 4,009, and a delete that
// went by position would remove the wrong one.
const char* kTwoExpenses =
        R"([{"id":"s","contractId":"c","description":"Sand","amount":1500.0,"expenseDate":"2025-03-01T00:00:00.000"},)"
        R"({"id":"o","contractId":"other","description":"Other","amount":9.0,"expenseDate":"2025-03-02T00:00:00.000"},)"
        R"({"id":"k","contractId":"c","description":"Cement","amount":2500.0,"expenseDate":"2025-03-05T00:00:00.000"}])";

}  // namespace

// Each test seeds the store with JSON, opens a page on it, works its buttons and fields, then
// checks the labels, the stored text and what reached the fake services. Platform, services and
// application state last for the whole run; the window, the lists, the change count and the fixed
// clock belong to one test. Seeds must be stored before the lists are loaded.
class DealScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Stands in for sharing and printing: it keeps each shared text and print job for the checks,
    // and its answer decides how a print ends.
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    // Owns the page shown in it, because adding a widget to the layout makes it a child of the
    // window. Page pointers held by a test end with this window.
    std::unique_ptr<QWidget> m_window;
    // The pages are given these lists by reference, so cleanup drops the window before them.
    std::unique_ptr<RecordLists> m_lists;
    // Counts the calls of the callback handed to a page, through which the page tells its frame of
    // a change.
    int m_changes = 0;

    // Builds new lists from what the store holds now. The lists of an earlier call are destroyed
    // here, so a reference taken from them must not be used afterwards.
    RecordLists& loadLists()
    {
        m_lists.reset(InstitutionDataManager::makeLists());
        await(m_lists->load());
        return *m_lists;
    }

    // Puts the page into a fresh window and returns it ready for clicks. The window takes
    // ownership, and assigning it destroys the window of an earlier call together with its page,
    // so a test that shows two pages can use only the latter afterwards.
    template <typename Screen>
    Screen* show(Screen* screen, QSize size = {1000, 640})
    {
        m_window = screenWindow(size);
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        // Loaded, and the save an opening may start (a contract given its
        // id) ended: the page is disabled while it runs.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!screen->loading() && screen->isEnabled(), LEDGIO_TEST_WAIT_MS); }();
        // A failed QTRY check only returns from the lambda around it, which is there because the
        // macro's bare return does not fit a function that returns a pointer. The condition is
        // therefore tested again, and the run stops here rather than handing on a page that is not
        // ready.
        if (screen->loading() || !screen->isEnabled())
            qFatal("the screen did not load");
        return screen;
    }

    // Loads the lists anew for each page, and its callback feeds m_changes. A test that must watch
    // the lists themselves builds the page by hand instead.
    ContractDealExpensesScreen* openExpenses(const std::string& id = "c", const QString& language = QStringLiteral("en"))
    {
        return show(new ContractDealExpensesScreen(loadLists(), id, language, QStringLiteral("USD"),
                                                   [this] { ++m_changes; }));
    }

    // Opens the sheet as a user does, through the add button, and returns it once it is on top.
    // The page owns the outcome; the pointer is good only until the sheet closes.
    DealExpenseSheet* openSheet(ContractDealExpensesScreen* screen)
    {
        // A click lands only on a button laid out at its size.
        [&] { QTRY_VERIFY(screen->addButton()->isVisible() && !screen->addButton()->size().isEmpty()); }();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        DealExpenseSheet* sheet = nullptr;
        // The assignment sits inside the condition, so each retry looks for the sheet again and
        // the last result stays in the variable.
        [&] { QTRY_VERIFY((sheet = topSheet<DealExpenseSheet>(screen))); }();
        if (!sheet)
            qFatal("the expense sheet did not open");
        return sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
    }
    // Takes things down in the reverse of the order they were made, so the state and the services
    // go while the platform under them still stands.
    void cleanupTestCase()
    {
        m_window.reset();
        m_lists.reset();
        m_state.reset();
        m_services.reset();
        m_platform.reset();
    }
    void init()
    {
        m_changes = 0;
        // The fake services live through all tests, so their records are emptied here; otherwise a
        // count such as "one text shared" would include those of earlier tests.
        m_services->share->texts.clear();
        m_services->printing->jobs.clear();
        // Holds the time at 7 March 2025, 10:20, so that the date a new expense sheet proposes is
        // known: 07/03/2025.
        Clock::setFixed(DateTime::fromLocalParts(2025, 3, 7, 10, 20));
    }
    // Runs after a failed test too. The page goes first, then the lists it was built on, and the
    // stores are wiped last, when no window is left to react to it.
    void cleanup()
    {
        m_window.reset();
        m_lists.reset();
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    void theFirstOpeningGivesTheContractItsId()
    {
        storeKey(InstitutionDataManager::kContracts, R"([{"client":"Omar","title":"Villa","value":10000.0}])");
        RecordLists& lists = loadLists();
        // The loaded record already has an id although the stored text has none. Opening the page
        // is what brings that id into the store.
        const std::string id = textOf(lists.list(QStringLiteral("contracts")).at(0), "id");
        // The spy must exist before the page does, since the page starts the save by itself. The
        // page is also built by hand here, because openExpenses() would load other lists than the
        // ones watched.
        QSignalSpy saved(&lists, &RecordLists::saveFinished);
        m_window = screenWindow({1000, 640});
        m_window->layout()->addWidget(new ContractDealExpensesScreen(lists, id, QStringLiteral("en"),
                                                                     QStringLiteral("USD"), [this] { ++m_changes; }));
        QTRY_COMPARE(saved.size(), 1);
        QTRY_COMPARE(m_changes, 1);
        const Json stored = *parseJson(storedText(InstitutionDataManager::kContracts));
        // The id has to come last, after client, title and value, so the fields that were there
        // keep their order. Were the keys sorted by name, "value" would be last and this would
        // fail.
        QCOMPARE(std::prev(stored[0].end()).key(), std::string("id"));
        QCOMPARE(stored[0]["id"].get<std::string>(), id);
        // The id every computer gives this record: the join's key of it.
        QCOMPARE(id, RecordMerge::keyOf(*parseJson(R"({"client":"Omar","title":"Villa","value":10000.0})")));

        // A second opening keeps the id and writes nothing.
        m_window.reset();
        m_window = screenWindow({1000, 640});
        m_window->layout()->addWidget(new ContractDealReportScreen(lists, id, QStringLiteral("en"),
                                                                   QStringLiteral("USD"), [this] { ++m_changes; }));
        // The second opening still ends with a save signal, so waiting for it proves that the page
        // has finished. Its outcome then shows that no list was written.
        QTRY_COMPARE(saved.size(), 2);
        const auto outcome = saved.at(1).at(0).value<ListsSaveOutcome>();
        QVERIFY(outcome.written.isEmpty());
        QCOMPARE(storedText(InstitutionDataManager::kContracts), dumpJson(stored));
    }

    void anAddStoresTheTrimmedExpenseOnce()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        ContractDealExpensesScreen* screen = openExpenses();
        QCOMPARE(plain(screen->findChild<QLabel*>(QStringLiteral("emptyHint"))), QStringLiteral("No deal expenses"));
        DealExpenseSheet* sheet = openSheet(screen);
        // The proposed date is the day of the fixed clock, written day first.
        QCOMPARE(withoutBidiControls(sheet->dateButton()->text()), QStringLiteral("📅 Date: 07/03/2025 ✎"));

        // A blank description, then the amount 0: nothing is added.
        QTest::keyClicks(sheet->descriptionField(), QStringLiteral("   "));
        // Two tries, each with one fault: a blank description with a valid amount, then a valid
        // description with the amount 0. Either alone must keep the sheet open.
        QTest::keyClicks(sheet->amountField(), QStringLiteral("2500"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        sheet->descriptionField()->setText(QStringLiteral(" Cement "));
        sheet->amountField()->setText(QStringLiteral("0"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // A refusal gives no signal to wait for, so the sheet is watched for a while to see that
        // it stays on top. Checking at once would pass even if it were about to close.
        QVERIFY(neverWithin([&] { return topSheet<DealExpenseSheet>(screen) != sheet; }));
        QVERIFY(storedText(ContractFinanceService::kKey).empty());

        // The amount is given in Arabic-Indic digits and must be stored as the number 2500.0.
        sheet->amountField()->setText(QStringLiteral("٢٥٠٠"));
        QDialog* picker = sheet->openDatePicker();
        auto* calendar = picker->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        calendar->setSelectedDate(QDate(2025, 3, 5));
        picker->accept();
        // A double click on Save adds one.
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Save is disabled within the first click itself, before the store has answered. That is
        // what makes the second click do nothing and leaves one record instead of two.
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!topSheet<DealExpenseSheet>(screen));
        QTRY_COMPARE(screen->expenses().size(), std::size_t(1));
        Json stored = *parseJson(storedText(ContractFinanceService::kKey));
        QCOMPARE(stored.size(), std::size_t(1));
        // The id of a new expense is not known beforehand, so it is taken out and the rest
        // compared as text. This also fixes the order of the fields, the trimmed "Cement" and the
        // chosen day at midnight.
        stored[0].erase("id");
        QCOMPARE(dumpJson(stored[0]), std::string(R"({"contractId":"c","description":"Cement","amount":2500.0,)"
                                                  R"("expenseDate":"2025-03-05T00:00:00.000"})"));
        QCOMPARE(plain(screen->expensesArea()->findChild<QLabel*>(QStringLiteral("expenseDescription"))),
                 QStringLiteral("Cement"));
        // The opening told the frame; an expense changes nothing of the contract.
        QCOMPARE(m_changes, 1);
    }

    void figuresColoursAndTheSharedText()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        storeKey(ContractFinanceService::kKey, kTwoExpenses);
        ContractDealExpensesScreen* screen = openExpenses();
        QCOMPARE(plain(statValue(screen, "deal")), QStringLiteral("10,000 USD"));
        QCOMPARE(plain(statValue(screen, "expenses")), QStringLiteral("4,000 USD"));
        QCOMPARE(plain(statValue(screen, "net")), QStringLiteral("6,000 USD"));
        QVERIFY(coloured(statValue(screen, "net"), LedgioTheme::rgb(ColourRole::SuccessText)));
        QStringList shown;
        // The rows come in the order shown: Cement of 5 March stands before Sand of 1 March,
        // although Sand is stored first.
        for (QLabel* label : screen->expensesArea()->findChildren<QLabel*>(QStringLiteral("expenseDescription")))
            shown << plain(label);
        QCOMPARE(shown, (QStringList{QStringLiteral("Cement"), QStringLiteral("Sand")}));

        QVERIFY(screen->shareButton()->isEnabled());
        QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
        QTRY_COMPARE(m_services->share->texts.size(), 1);
        QCOMPARE(m_services->share->texts.at(0),
                 QStringLiteral("📊 Deal Report: Villa\nClient: Omar\nDeal Amount: 10,000 USD\nTotal Expenses: 4,000 USD\n"
                                "Net Profit: 6,000 USD\n\nDeal Expenses:\n• Cement: 2,500 USD (05/03/2025)\n"
                                "• Sand: 1,500 USD (01/03/2025)\n"));

        // Added through the service and not the sheet. The expenses become 4,000 + 7,000 = 11,000,
        // so the net is 10,000 - 11,000 = -1,000 and its colour must change from success to
        // danger.
        succeeded(await(ContractFinanceService::instance().addExpense(QStringLiteral("c"), QStringLiteral("Steel"),
                                                                      DateTime::fromLocalParts(2025, 3, 6), 7000)));
        await(screen->reload());
        QCOMPARE(plain(statValue(screen, "net")), QStringLiteral("-1,000 USD"));
        QVERIFY(coloured(statValue(screen, "net"), LedgioTheme::rgb(ColourRole::Danger)));

        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        // A PDF file starts with these bytes, so the printer was handed a finished document and
        // not plain text.
        QVERIFY(m_services->printing->jobs.at(0).first.startsWith("%PDF"));
    }

    void aDeleteRemovesThatExpenseAtOnce()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        storeKey(ContractFinanceService::kKey, kTwoExpenses);
        ContractDealExpensesScreen* screen = openExpenses();
        QSignalSpy reloaded(screen, &DealPage::reloaded);
        // The first button belongs to the first row shown, Cement with the id "k", which is the
        // last record stored. Deleting by the row's position in the stored list would take "s"
        // instead.
        QTest::mouseClick(screen->expensesArea()->findChildren<QToolButton*>(QStringLiteral("deleteExpenseButton")).at(0),
                          Qt::LeftButton);
        // The page reloads after the delete, so once the signal has come both the stored list and
        // the figures can be checked without further waiting.
        QTRY_COMPARE(reloaded.size(), 1);
        const Json stored = *parseJson(storedText(ContractFinanceService::kKey));
        QCOMPARE(stored.size(), std::size_t(2));
        QCOMPARE(stored[0]["id"].get<std::string>(), std::string("s"));
        QCOMPARE(stored[1]["id"].get<std::string>(), std::string("o"));
        QCOMPARE(plain(statValue(screen, "expenses")), QStringLiteral("1,500 USD"));
    }

    // A store that fails the read is told on the page, with nothing shown
    // as if it were all, and a retry reads again.
    void aFailedReadIsToldAndTriedAgain()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        storeKey(ContractFinanceService::kKey, kTwoExpenses);
        // The lists are loaded while reads still work, so only the page's own read of the expenses
        // fails below.
        RecordLists& lists = loadLists();
        ContractDealExpensesScreen* screen = nullptr;
        QPushButton* retry = nullptr;
        {
            // Reads are refused only within this block. The retry is clicked after it, when the
            // store answers again.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseReads();
            screen = show(new ContractDealExpensesScreen(lists, "c", QStringLiteral("en"), QStringLiteral("USD")));
            retry = screen->findChild<QPushButton*>(QStringLiteral("retryReadButton"));
            QVERIFY(retry);
            QTRY_VERIFY(retry->isVisible());
            // A failed read ends the loading too, so the page offers the retry instead of waiting
            // on. Sharing and printing stay off, because a report without its expenses would show
            // too high a profit.
            QVERIFY(!screen->loading());
            QVERIFY(screen->unreadableMessage()->isVisible());
            QVERIFY(plain(screen->unreadableMessage()).startsWith(QStringLiteral("The deal expenses could not be read: ")));
            QVERIFY(!screen->shareButton()->isEnabled());
            QVERIFY(!screen->printButton()->isEnabled());
            QCOMPARE(screen->expenses().size(), std::size_t(0));
        }
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(screen->expenses().size(), std::size_t(2));
        QVERIFY(!retry->isVisible());
        QVERIFY(!screen->unreadableMessage()->isVisible());
        QVERIFY(screen->shareButton()->isEnabled());
        QCOMPARE(plain(statValue(screen, "net")), QStringLiteral("6,000 USD"));
    }

    // A print the printer refused is told; one cancelled in the dialog is not.
    void aFailedPrintIsToldAndACancelledOneIsNot()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        storeKey(ContractFinanceService::kKey, kTwoExpenses);
        ContractDealExpensesScreen* screen = openExpenses();
        QTRY_VERIFY(screen->printButton()->isEnabled());

        m_services->printing->answer = PrintOutcome::Cancelled;
        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        // The button comes back when the print has ended, so a message would be there by now. Only
        // then does finding none mean that a cancelled print stays silent.
        QTRY_VERIFY(screen->printButton()->isEnabled());
        QCOMPARE(snackTextIn(screen->window()), QString());

        m_services->printing->answer = PrintOutcome::Failed;
        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_services->printing->jobs.size(), 2);
        QTRY_COMPARE(snackTextIn(screen->window()), QStringLiteral("The document could not be printed. Nothing was sent to the printer."));
        QTRY_VERIFY(screen->printButton()->isEnabled());
        // Sets the answer back for the tests that follow, since init() empties the recorded jobs
        // but leaves the answer as it is.
        m_services->printing->answer = PrintOutcome::Printed;
    }

    void aPullOfTheExpensesShowsAtOnce()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        ContractDealExpensesScreen* screen = openExpenses();
        QCOMPARE(screen->expenses().size(), std::size_t(0));
        // Writes the list as a pull from the server does, straight into the store. The test never
        // calls reload(), so the page has to notice the change on its own.
        await(institutionStore().setStringFromServer(ContractFinanceService::kKey, kTwoExpenses, Clock::now()));
        QTRY_COMPARE(screen->expenses().size(), std::size_t(2));
        QCOMPARE(plain(statValue(screen, "net")), QStringLiteral("6,000 USD"));
    }

    void shareAndPrintWaitForTheExpenses()
    {
        storeKey(InstitutionDataManager::kContracts, kVilla);
        // Owned here, so that a failed check does not leave a page whose
        // read ends after the next test has wiped the stores.
        auto expensesPage = std::make_unique<ContractDealExpensesScreen>(loadLists(), "c", QStringLiteral("en"),
                                                                         QStringLiteral("USD"));
        // Uses the lists already loaded. A second loadLists() would destroy the ones the first
        // page was just built on.
        auto reportPage = std::make_unique<ContractDealReportScreen>(*m_lists, "c", QStringLiteral("en"),
                                                                     QStringLiteral("USD"));
        DealPage* expenses = expensesPage.get();
        DealPage* report = reportPage.get();
        const QList<DealPage*> pages{expenses, report};
        for (DealPage* page : pages) {
            // Checked right after construction, before the test waits for anything, so the reads
            // cannot have been delivered yet.
            QVERIFY(page->loading());
            QVERIFY(!page->shareButton()->isEnabled());
            QVERIFY(!page->printButton()->isEnabled());
        }
        // Calls the share directly, past the disabled button, to show that the page itself also
        // refuses while the expenses are not there.
        await(expenses->shareReport());
        QVERIFY(m_services->share->texts.isEmpty());
        QTRY_VERIFY(!expenses->loading() && !report->loading());
        QTRY_VERIFY(expenses->shareButton()->isEnabled());
        QTRY_VERIFY(report->printButton()->isEnabled());
    }

    void anUnreadableListIsLeftAsItIs()
    {
        // The amount is the text "100" where a number belongs. Such a list counts as unreadable as
        // a whole: it is neither shown in part nor read as empty.
        const std::string bad = R"([{"id":"e1","contractId":"c","description":"d","amount":"100","expenseDate":""}])";
        storeKey(InstitutionDataManager::kContracts, kVilla);
        storeKey(ContractFinanceService::kKey, bad);
        ContractDealExpensesScreen* screen = openExpenses();
        QVERIFY(screen->expenses().empty());
        QVERIFY(screen->unreadableMessage()->isVisible());
        QVERIFY(screen->unreadableMessage()->styleSheet().contains(LedgioTheme::colour(ColourRole::Danger).name()));
        QVERIFY(!screen->shareButton()->isEnabled());
        QVERIFY(!screen->printButton()->isEnabled());
        DealExpenseSheet* sheet = openSheet(screen);
        QTest::keyClicks(sheet->descriptionField(), QStringLiteral("Cement"));
        QTest::keyClicks(sheet->amountField(), QStringLiteral("10"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The add button still opens the sheet, and it is the save that refuses. The sheet stays
        // open with Save enabled again, so what was typed is kept, and the stored text must remain
        // the same to the letter, since writing a new list would lose the old records.
        QTRY_VERIFY(snackTextIn(screen->window()).contains(QStringLiteral("cannot be read")));
        QVERIFY(snackStyleIn(screen->window()).contains(QStringLiteral("#")));
        QTRY_VERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(topSheet<DealExpenseSheet>(screen), sheet);
        QCOMPARE(storedText(ContractFinanceService::kKey), bad);

        auto* report = new ContractDealReportScreen(*m_lists, "c", QStringLiteral("en"), QStringLiteral("USD"));
        QTRY_VERIFY(!report->loading());
        // This page was never put into a window, so isVisible() would be false for its message in
        // any case. isHidden() tells whether the page itself hid it.
        QVERIFY(!report->unreadableMessage()->isHidden());
        QVERIFY(!report->shareButton()->isEnabled());
        // No window owns this page, so it is deleted by hand while the lists it refers to still
        // exist.
        delete report;
    }

    // The deal's expenses and net, on the expenses page and in the report,
    // are the sum in whole cents of the amounts the expense rows show,
    // however the amounts add as binary fractions.
    void theFiguresAreTheSumOfTheShownExpenses_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("expenses");
        QTest::addColumn<QString>("net");  // of a deal of 10
        // In cents: 30 + 201 = 231, and 1,000 - 231 = 769.
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << "2.31 USD" << "7.69 USD";
        // Ten times 0.1 added as doubles gives slightly less than 1. In cents it is 10 * 10 = 100,
        // which is shown as "1 USD" without decimals.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << "1 USD" << "9 USD";
        // Each amount is rounded before it is added: 101 + 101 + 13 = 215 cents. Adding first
        // would give 2.135, which cannot round to 2.15.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << "2.15 USD"
                                                  << "7.85 USD";
        // The sum is 99,999,999,999,999 cents, so the last cent must survive both the adding and
        // the display. The net is 1,000 cents less that sum.
        QTest::newRow("near the limit") << QStringList{"999999999998.99", "0.99", "0.01"} << "999,999,999,999.99 USD"
                                        << "-999,999,999,989.99 USD";
    }
    void theFiguresAreTheSumOfTheShownExpenses()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, expenses);
        QFETCH(QString, net);
        ContractFinance::ContractInput input;
        input.client = QStringLiteral("Omar");
        input.title = QStringLiteral("Villa");
        input.valueText = QStringLiteral("10");
        input.start = Clock::now();
        QCOMPARE(ContractFinance::check(input), ContractFinance::ContractProblem::None);
        Json contracts = Json::array();
        contracts.push_back(ContractFinance::buildContract(input, nullptr));
        storeKey(InstitutionDataManager::kContracts, dumpJson(contracts));
        // The contract gets its id on the way, so the test reads it back. openExpenses() loads the
        // lists again and must find the contract under the same id.
        const std::string id = textOf(loadLists().list(QStringLiteral("contracts")).at(0), "id");
        ContractDealExpensesScreen* screen = openExpenses(id);
        for (const QString& amount : amounts) {
            DealExpenseSheet* sheet = openSheet(screen);
            QTest::keyClicks(sheet->descriptionField(), QStringLiteral("Sand"));
            QTest::keyClicks(sheet->amountField(), amount);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            // Waits for the sheet to close before the next one is opened; otherwise openSheet()
            // could find the old sheet still on top and type into it.
            QTRY_VERIFY(!topSheet<DealExpenseSheet>(screen));
        }
        QTRY_COMPARE(screen->expenses().size(), std::size_t(amounts.size()));
        QCOMPARE(plain(statValue(screen, "expenses")), expenses);
        QCOMPARE(plain(statValue(screen, "net")), net);
        // The report replaces the expenses page and reads the store afresh, so its figures are
        // worked out on their own and not taken from the first page.
        auto* report = show(new ContractDealReportScreen(loadLists(), id, QStringLiteral("en"), QStringLiteral("USD")));
        QCOMPARE(plain(report->rowValue(QStringLiteral("expenses"))), expenses);
        QCOMPARE(plain(report->findChild<QLabel*>(QStringLiteral("netProfitValue"))), net);
    }

    void theReportFiguresAndText()
    {
        // Only paid invoices count as collected: 5,000 + 2,000 = 7,000, which leaves 12,000 -
        // 7,000 = 5,000. The net is the deal less the expenses, 12,000 - 5,000 = 7,000, and not
        // the collected money less the expenses, which would be 2,000.
        storeKey(InstitutionDataManager::kContracts,
                 R"([{"client":"Omar","title":"Villa","value":12000.0,"id":"c","invoices":[)"
                 R"({"amount":5000.0,"paid":true},{"amount":2000.0,"paid":true},{"amount":3000.0,"paid":false}]}])");
        storeKey(ContractFinanceService::kKey,
                 R"([{"id":"a","contractId":"c","description":"Cement","amount":4000.0,"expenseDate":"2025-03-05T00:00:00.000"},)"
                 R"({"id":"b","contractId":"c","description":"Sand","amount":1000.0,"expenseDate":"2025-03-01T00:00:00.000"}])");
        auto* report = show(new ContractDealReportScreen(loadLists(), "c", QStringLiteral("en"), QStringLiteral("USD")));
        QCOMPARE(plain(report->rowValue(QStringLiteral("collected"))), QStringLiteral("7,000 USD"));
        QCOMPARE(plain(report->rowValue(QStringLiteral("remaining"))), QStringLiteral("5,000 USD"));
        QVERIFY(coloured(report->rowValue(QStringLiteral("remaining")), LedgioTheme::rgb(ColourRole::WarningText)));
        QCOMPARE(plain(report->rowValue(QStringLiteral("expenses"))), QStringLiteral("5,000 USD"));
        auto* net = report->findChild<QLabel*>(QStringLiteral("netProfitValue"));
        QCOMPARE(plain(net), QStringLiteral("7,000 USD"));
        QVERIFY(coloured(net, LedgioTheme::rgb(ColourRole::SuccessText)));
        QTest::mouseClick(report->shareButton(), Qt::LeftButton);
        QTRY_COMPARE(m_services->share->texts.size(), 1);
        QCOMPARE(m_services->share->texts.at(0),
                 QStringLiteral("🧾 Deal Report: Villa\nClient: Omar\n\n— Deal Revenue —\nDeal Amount: 12,000 USD\n"
                                "Total Collected: 7,000 USD\nRemaining Amount: 5,000 USD\n\n— Deal Costs —\n"
                                "Total Expenses: 5,000 USD\n  • Cement: 4,000 USD (05/03/2025)\n"
                                "  • Sand: 1,000 USD (01/03/2025)\n\nNet Profit: 7,000 USD\n"));
        QTest::mouseClick(report->printButton(), Qt::LeftButton);
        // The button is off as soon as the click returns and comes back when the print has ended,
        // so one print cannot be started on top of another.
        QVERIFY(!report->printButton()->isEnabled());
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        QTRY_VERIFY(report->printButton()->isEnabled());
    }

    void userTextIsShownAsWritten()
    {
        storeKey(InstitutionDataManager::kContracts,
                 R"([{"client":"<i>Omar</i>","title":"<b>Villa</b>","value":10000.0,"id":"c"}])");
        storeKey(ContractFinanceService::kKey, R"([{"id":"s","contractId":"c","description":"<u>Sand</u>",)"
                                               R"("amount":1500.0,"expenseDate":"2025-03-01T00:00:00.000"}])");
        ContractDealExpensesScreen* screen = openExpenses();
        auto* description = screen->expensesArea()->findChild<QLabel*>(QStringLiteral("expenseDescription"));
        // Equal text alone proves little, since a label that drew "Sand" underlined would still
        // return the tags. The width check that follows shows that they are drawn as letters.
        QCOMPARE(plain(description), QStringLiteral("<u>Sand</u>"));
        QVERIFY(showsAsWritten(description));
        auto* report = show(new ContractDealReportScreen(loadLists(), "c", QStringLiteral("en"), QStringLiteral("USD")));
        auto* title = report->findChild<QLabel*>(QStringLiteral("reportTitle"));
        auto* client = report->findChild<QLabel*>(QStringLiteral("reportClient"));
        QCOMPARE(plain(title), QStringLiteral("<b>Villa</b>"));
        QCOMPARE(plain(client), QStringLiteral("Client: <i>Omar</i>"));
        QVERIFY(showsAsWritten(title));
        QVERIFY(showsAsWritten(client));
    }
};

// Makes the application object the widgets need and runs the private slots as tests, except the
// four that set up and clean up and the _data slot that supplies the rows.
QTEST_MAIN(DealScreensTest)
#include "test_deal_screens.moc"
