// The contracts, the contract detail and the customer box driven through
// their widgets over the institution's lists: what the user sees, and what
// lands in the "contracts" key of the institution store.
#include "core/app_state.h"
#include "institution/inst_data_manager.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/contract_list_model.h"
#include "institution/inst_dashboard_figures.h"
#include "institution/screens/contract_customer_box_screen.h"
#include "institution/screens/contract_deal_expenses_screen.h"
#include "institution/screens/contract_deal_report_screen.h"
#include "institution/screens/contract_payment_sheet.h"
#include "institution/screens/contract_sheet.h"
#include "institution/screens/inst_contract_detail_screen.h"
#include "institution/screens/inst_contracts_screen.h"
#include "kit/elided_label.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/placeholder_page.h"
#include "kit/record_row_delegate.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "kit/route_frame.h"
#include "support/save_gate.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The tests write and read the same named store that the lists use, which lets them prepare data
// before a load and check what a save left behind.
LocalDb& institutionStore()
{
    return LocalDb::named(LocalDb::kInstitutionStore);
}

// Waits until the text is written. It must run before loadLists, since lists already loaded do not
// take notice of a direct write to the store.
void storeContracts(const char* json)
{
    await(institutionStore().setString(InstitutionDataManager::kContracts, json));
}

// Reads the store itself and not the lists in memory, so it proves that a save got through. A
// missing key or unreadable text gives a null value whose size is 0, which lets a test poll the
// size until the first save arrives.
Json storedContracts()
{
    const std::optional<std::string> text = await(institutionStore().getString(InstitutionDataManager::kContracts));
    return text ? parseJson(*text).value_or(Json()) : Json();
}

// The stored contract without the "id" the lists give it, and that id.
std::string withoutId(Json contract)
{
    // The contract came in by value, so the id is removed from a copy and the caller can still
    // check it.
    contract.erase("id");
    return dumpJson(contract);
}

// Shown amounts and dates carry invisible direction marks, so they are removed before a comparison
// with a literal.
QString plain(const QString& text)
{
    return withoutBidiControls(text);
}

// Counts from the day of m_now written out on its own, so both must be changed together. dayIso(3)
// is 10 March 2025 at midnight.
std::string dayIso(int daysFromToday)
{
    const QDate day = QDate(2025, 3, 7).addDays(daysFromToday);
    return DateTime::fromLocalParts(day.year(), day.month(), day.day()).toIso();
}

// The value shown by the figure card whose property "figure" is `name`.
QLabel* statValue(QWidget* screen, const char* name)
{
    // All the figure cards share one object name, so the card is picked by its property. An
    // unknown name gives null, and the callers use the result at once, so the name must be one the
    // screen sets.
    for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("statCard"))) {
        if (card->property("figure").toString() == QLatin1String(name))
            return card->findChild<QLabel*>(QStringLiteral("statValue"));
    }
    return nullptr;
}

// "label: value" of every summary card shown in `screen`.
QStringList kpiTexts(QWidget* screen)
{
    // The texts come from the accessible names, so these checks also cover what a screen reader is
    // told. Callers index the list: 0 is invoiced, 1 collected and 2 pending.
    QStringList texts;
    for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("kpiCard")))
        texts << plain(card->accessibleName());
    return texts;
}

// The search goes by object name and type together. The paid toggle is found as a QPushButton, the
// delete button needs QToolButton, and QAbstractButton finds either.
template <typename Button = QPushButton>
QList<Button*> rowButtons(QWidget* screen, const char* name)
{
    return screen->findChildren<Button*>(QString::fromLatin1(name));
}

}  // namespace

// A test usually stores JSON, loads the lists, shows a screen over them, acts through its widgets,
// waits for saveFinished and reads the store again. The screens are built on references to the
// lists and the state, so the window has to go before either of them.
class ContractScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // One state serves the whole run, so a test that changes its language or its session must have
    // that put back before the next one starts.
    std::unique_ptr<AppState> m_state;
    // Owns the screen on show. Giving it a new window destroys the old one with its screen, so
    // pointers into an earlier screen are dead after the next show().
    std::unique_ptr<QWidget> m_window;
    // Made anew by loadLists and dropped after each test.
    std::unique_ptr<RecordLists> m_lists;
    // The day that statuses are judged by, and the exact time expected in the dates of new
    // contracts and payments.
    const DateTime m_now = DateTime::fromLocalParts(2025, 3, 7, 10, 20);
    int m_changes = 0;  // the saves the frame was told of

    // Replaces the lists with newly loaded ones, which takes in what was stored just before. The
    // earlier lists are destroyed, so no screen over them may still be in use; a test that shows
    // two screens in turn loads once and passes the same lists to both.
    RecordLists& loadLists()
    {
        m_lists.reset(InstitutionDataManager::makeLists());
        await(m_lists->load());
        return *m_lists;
    }

    // The layout makes the window the parent of the screen, so the screen needs no owner of its
    // own. It is added before the window is shown, so it is laid out at the size asked for.
    template <typename Screen>
    Screen* show(Screen* screen, QSize size = {1000, 640})
    {
        m_window = screenWindow(size);
        m_window->layout()->addWidget(screen);
        showExposed(m_window.get());
        return screen;
    }

    // The callback stands for the surrounding frame: it counts how often the screen reports a
    // change.
    InstContractsScreen* showList()
    {
        return show(new InstContractsScreen(loadLists(), *m_state, [this] { ++m_changes; }));
    }

    // Contracts stored or added without an id get one from the lists, so tests read it back from
    // there instead of assuming it.
    std::string firstId() { return textOf(m_lists->list(QStringLiteral("contracts")).at(0), "id"); }

    // The spy is made before the click, or a save that ends quickly could be missed and the wait
    // would run out. With `closes` false the sheet is expected to refuse, so there is no save to
    // wait for and the caller checks that the sheet is still open.
    void saveAndWait(FormSheet* sheet, bool closes = true)
    {
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        if (closes)
            QTRY_COMPARE(saved.size(), 1);
    }

private Q_SLOTS:
    // The platform comes first, so that the state is started on the test's own surroundings;
    // cleanupTestCase takes everything down in the opposite order.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    // The window goes first because its screen refers to the lists and the state, and the platform
    // goes last because the others were set up on it.
    void cleanupTestCase()
    {
        m_window.reset();
        m_lists.reset();
        m_state.reset();
        m_platform.reset();
    }
    // Runs before each test and each data row, so the clock is already fixed when a screen is
    // built.
    void init()
    {
        m_changes = 0;
        Clock::setFixed(m_now);
    }
    // The screen and the lists are gone before the stores are wiped, so neither can write into the
    // emptied stores. The owner's session is put back for the test after a supervisor's one.
    void cleanup()
    {
        m_window.reset();
        m_lists.reset();
        await(m_state->setOwnerSession());
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    void anEmptyListShowsZeroes()
    {
        InstContractsScreen* screen = showList();
        // A card's text is its label, a bar and its value. The direction marks are part of the
        // comparison here, while the other tests strip them. The pair in the second card is active
        // contracts and all contracts.
        QCOMPARE(screen->cardTexts(), (QStringList{QStringLiteral("Total Contract Value|") + isolatedLtr(QStringLiteral("0 USD")),
                                                   QStringLiteral("Contracts|") + isolatedLtr(QStringLiteral("0 / 0")),
                                                   QStringLiteral("Expiring Soon|0")}));
        QVERIFY(screen->emptyText().endsWith(QStringLiteral("No contracts")));
    }

    // Return in the phone line saves the contract, as in the sheet's other lines.
    void returnInThePhoneSaves()
    {
        InstContractsScreen* screen = showList();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        // The guarded pointer turns null when the sheet is deleted, which is how the test sees
        // that Return has closed it.
        QPointer<ContractSheet> sheet = topSheet<ContractSheet>(screen);
        QVERIFY(sheet);
        QTest::keyClicks(sheet->clientField(), QStringLiteral("A"));
        QTest::keyClicks(sheet->titleField(), QStringLiteral("T"));
        QTest::keyClicks(sheet->valueField(), QStringLiteral("1500"));
        QTest::keyClicks(sheet->phoneField(), QStringLiteral("+2225551234"));
        QTest::keyClick(sheet->phoneField(), Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        // Return saves without going through saveAndWait, so the store is polled until the
        // contract has landed.
        QTRY_COMPARE(storedContracts().size(), std::size_t(1));
        QCOMPARE(storedContracts()[0]["phone"].get<std::string>(), std::string("+2225551234"));
    }

    // Walks through one sheet from refused to accepted. The stored contract "First" is there to
    // show that a refusal leaves the list alone and that the new contract is placed after it.
    void aNewContractIsAppendedAsWritten()
    {
        storeContracts(R"([{"id":"c0","client":"Old","title":"First","value":10.0}])");
        InstContractsScreen* screen = showList();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<ContractSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->startButton()->text(), QStringLiteral("📅 07/03/2025"));

        // No client, then no title: the sheet stays open and nothing changes.
        QTest::keyClicks(sheet->titleField(), QStringLiteral("T"));
        // A title without a client. The next attempt has a client without a title, so each of the
        // two is shown to be needed on its own.
        saveAndWait(sheet, false);
        QCOMPARE(topSheet<ContractSheet>(screen), sheet);
        sheet->titleField()->clear();
        QTest::keyClicks(sheet->clientField(), QStringLiteral("A"));
        saveAndWait(sheet, false);
        QCOMPARE(topSheet<ContractSheet>(screen), sheet);
        QCOMPARE(m_lists->list(QStringLiteral("contracts")).size(), std::size_t(1));

        // No value: refused with the reason under the field, nothing stored.
        QTest::keyClicks(sheet->titleField(), QStringLiteral("T"));
        saveAndWait(sheet, false);
        QCOMPARE(topSheet<ContractSheet>(screen), sheet);
        QCOMPARE(FieldProblem::shown(sheet->valueField()), QStringLiteral("Enter a number."));
        QCOMPARE(m_lists->list(QStringLiteral("contracts")).size(), std::size_t(1));
        // The list in memory and the stored one are both checked, as a refused contract must reach
        // neither.
        QCOMPARE(storedContracts().size(), std::size_t(1));

        QTest::keyClicks(sheet->valueField(), QStringLiteral("1500"));
        // Typing a value removes the message at once, before the next attempt to save.
        QVERIFY(FieldProblem::shown(sheet->valueField()).isEmpty());
        saveAndWait(sheet);
        QTRY_VERIFY(!topSheet<ContractSheet>(screen));
        const Json stored = storedContracts();
        QCOMPARE(stored.size(), std::size_t(2));
        // The id is left out of this comparison because it is made by the lists and cannot be
        // known beforehand. The start carries the clock's time of 10:20 and not just the day shown
        // on the button.
        QCOMPARE(withoutId(stored[1]),
                 std::string(R"({"client":"A","phone":"","title":"T","value":1500.0,)"
                             R"("startDate":"2025-03-07T10:20:00.000","endDate":"","monthlyRecurring":false,"invoices":[]})"));
        // The list addresses its records by id: the new one gets one, last.
        QCOMPARE(std::prev(stored[1].end()).key(), std::string("id"));
        QCOMPARE(screen->view()->model()->rowCount(), 2);
    }

    // Spaces pass as names and are stored untrimmed, and a value of zero is allowed. This runs the
    // rule of ContractFinance::check through the real sheet.
    void blanksAreAClientAndATitle()
    {
        InstContractsScreen* screen = showList();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<ContractSheet>(screen);
        // A pull waits while the sheet is open: it saves into the list it read.
        QVERIFY(m_lists->isBusy());
        QTest::keyClicks(sheet->clientField(), QStringLiteral("  "));
        QTest::keyClicks(sheet->titleField(), QStringLiteral(" "));
        QTest::keyClicks(sheet->valueField(), QStringLiteral("0"));
        saveAndWait(sheet);
        // The lists are free again once the sheet has closed and its save is done; if they stayed
        // busy, a pull would wait on.
        QTRY_VERIFY(!m_lists->isBusy());
        QCOMPARE(storedContracts()[0]["client"].get<std::string>(), std::string("  "));
        QCOMPARE(storedContracts()[0]["value"].get<double>(), 0.0);
    }

    void anEditKeepsPaymentsAndIdAndDropsTheRest()
    {
        storeContracts(R"([{"client":"A","phone":"1","title":"T","value":1500.0,"startDate":"2025-01-01T00:00:00.000",
            "endDate":"2025-02-01T00:00:00.000","monthlyRecurring":true,"invoices":[{"amount":5.0,"paid":true,"serial":"S1"}],
            "extra":"gone","id":"c1"}])");
        InstContractsScreen* screen = showList();
        // The edit button is painted by the row's delegate and is no widget of its own, so the
        // click is aimed at the action within the cell.
        clickRecordAction(screen->view(), 0, ContractListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        auto* sheet = topSheet<ContractSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->valueField()->text(), QStringLiteral("1500"));
        QVERIFY(sheet->monthlySwitch()->isChecked());
        // An end already past: the picker opens on today, the nearest day it
        // offers, and the stored end stays when nothing is picked.
        QDialog* picker = sheet->openEndPicker();
        auto* calendar = picker->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 7));
        picker->reject();
        // The typing adds to the text already in the field, so "A" becomes "AB" in the stored
        // contract.
        QTest::keyClicks(sheet->clientField(), QStringLiteral("B"));
        saveAndWait(sheet);
        // "extra" is gone from the contract, while the payment's own "serial" survives because the
        // payments are carried over whole. The id is written last, after the form's keys.
        QCOMPARE(dumpJson(storedContracts()[0]),
                 std::string(R"({"client":"AB","phone":"1","title":"T","value":1500.0,"startDate":"2025-01-01T00:00:00.000",)"
                             R"("endDate":"2025-02-01T00:00:00.000","monthlyRecurring":true,)"
                             R"("invoices":[{"amount":5.0,"paid":true,"serial":"S1"}],"id":"c1"})"));
    }

    // One contract of each kind: open, ending in three days and ended yesterday. The total is 100
    // + 10 + 1 = 111, the expired one included. The card reads 1 / 3 because the expiring contract
    // is not counted among the active.
    void statusesBadgesAndPeriods()
    {
        Json contracts = Json::array();
        contracts.push_back(parseJson(R"({"id":"a","title":"open","client":"X","value":100.0,"startDate":"2025-03-07T00:00:00.000","endDate":""})").value());
        Json soon = parseJson(R"({"id":"b","title":"soon","value":10.0})").value();
        soon["endDate"] = dayIso(3);
        contracts.push_back(soon);
        Json over = parseJson(R"({"id":"c","title":"over","value":1.0})").value();
        over["endDate"] = dayIso(-1);
        contracts.push_back(over);
        storeContracts(dumpJson(contracts).c_str());
        InstContractsScreen* screen = showList();
        QCOMPARE(plain(screen->cardTexts().at(0)), QStringLiteral("Total Contract Value|111 USD"));
        QCOMPARE(plain(screen->cardTexts().at(1)), QStringLiteral("Contracts|1 / 3"));
        QCOMPARE(screen->cardTexts().at(2), QStringLiteral("Expiring Soon|1"));
        const QAbstractItemModel* model = screen->view()->model();
        QCOMPARE(plain(model->index(0, ContractListModel::PeriodColumn).data().toString()), QStringLiteral("07/03/2025 – —"));
        QCOMPARE(model->index(2, ContractListModel::StatusColumn).data(RowRoles::Tag).toString(), QStringLiteral("Expired"));
        QVERIFY(model->index(2, 0).data(ContractListModel::ExpiredRole).toBool());
        QVERIFY(!model->index(1, 0).data(ContractListModel::ExpiredRole).toBool());
        // The red border is drawn on the expired row only.
        const QImage shot = screen->view()->viewport()->grab().toImage();
        const QRect expired = screen->view()->visualRect(model->index(2, 1));
        const QRect open = screen->view()->visualRect(model->index(0, 1));
        // The sample is taken one pixel below the top edge, midway along the cell, where the
        // border runs and no text is drawn. visualRect answers in viewport coordinates, and the
        // picture is of the viewport, so the positions match. Bounds on red and green are used
        // instead of an exact colour.
        const auto reddish = [&shot](const QRect& cell) {
            const QColor top = shot.pixelColor(cell.center().x(), cell.top() + 1);
            return top.red() > 200 && top.green() < 120;
        };
        QVERIFY(reddish(expired));
        QVERIFY(!reddish(open));
    }

    // The date column shows each period whole, both its dates, in the
    // program's own font, in either language and on the small screen; a
    // column made narrower by hand shows the whole period in its tooltip.
    void theWholePeriodShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // Two languages at two window sizes make four rows.
        for (const char* language : {"en", "ar"}) {
            QTest::addRow("%s, 1000x640", language) << QString::fromLatin1(language) << QSize(1000, 640);
            QTest::addRow("%s, 1280x800", language) << QString::fromLatin1(language) << QSize(1280, 800);
        }
    }
    void theWholePeriodShows()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // The width a period needs depends on the font, so the program's own is set before the
        // screen is built. The previous font is kept to be put back for the other tests.
        const QFont before = QApplication::font();
        QApplication::setFont(LedgioTheme::font());
        // The guard also runs when a check fails and returns early; otherwise an Arabic interface
        // would be left for the tests that compare English texts.
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            await(m_state->setLanguage(QStringLiteral("en")));
        });
        await(m_state->setLanguage(language));
        // The first contract has no end and shows a dash in its place, and the second shows two
        // full dates, so both the short and the long form are measured.
        storeContracts(R"([{"id":"a","title":"Maintenance deal","client":"Acme Co","value":1000.0,)"
                       R"("startDate":"2026-12-16T00:00:00.000"},)"
                       R"({"id":"b","title":"Deal B","client":"Beta","value":10.0,)"
                       R"("startDate":"2026-12-16T00:00:00.000","endDate":"2027-12-16T00:00:00.000"}])");
        auto* screen = show(new InstContractsScreen(loadLists(), *m_state, [this] { ++m_changes; }), size);
        QTableView* view = screen->view();
        const QAbstractItemModel* model = view->model();
        QTRY_VERIFY(view->isVisible() && view->columnWidth(ContractListModel::PeriodColumn) > 0);
        const int margins = 16;  // the cell's own, at each side
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, ContractListModel::PeriodColumn);
            const QString period = cell.data().toString();
            // The period is measured as the model gives it, direction marks included, and in the
            // view's own font, so the number can be compared directly with the column's width.
            const qreal needed = QFontMetricsF(view->font()).horizontalAdvance(period) + margins;
            // Tried repeatedly, since the column may still be settling after the window is shown.
            // On failure the message gives the period, the width it got and the width it needed.
            QTRY_VERIFY2(view->columnWidth(ContractListModel::PeriodColumn) >= needed,
                         qPrintable(QStringLiteral("%1: %2 < %3").arg(plain(period)).arg(view->columnWidth(ContractListModel::PeriodColumn)).arg(needed)));
        }
        // Narrowed by hand, the column still tells the whole period.
        view->horizontalHeader()->setSectionResizeMode(ContractListModel::PeriodColumn, QHeaderView::Interactive);
        view->setColumnWidth(ContractListModel::PeriodColumn, 60);
        const QModelIndex cut = model->index(1, ContractListModel::PeriodColumn);
        const QPoint at = view->visualRect(cut).center();
        // The event is sent straight to the viewport, which is where an item view receives it, so
        // the test depends neither on the pointer's position nor on the hover delay.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QTRY_COMPARE(plain(QToolTip::text()), QStringLiteral("16/12/2026 – 16/12/2027"));
        // Hidden again so that the next data row cannot read this tooltip as its own.
        QToolTip::hideText();
    }

    void deletingAContractAsksNothing()
    {
        storeContracts(R"([{"id":"a","title":"A","value":5.0},{"id":"b","title":"B","value":7.0}])");
        InstContractsScreen* screen = showList();
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        // One click has to be enough: a confirmation would leave the save undone and the wait
        // below would run out.
        clickRecordAction(screen->view(), 0, ContractListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(dumpJson(storedContracts()), std::string(R"([{"id":"b","title":"B","value":7.0}])"));
        // The screen reports the deletion to the frame once, and the total on the card drops from
        // 12 to 7 without the screen being opened again.
        QTRY_COMPARE(m_changes, 1);
        QCOMPARE(plain(screen->cardTexts().at(0)), QStringLiteral("Total Contract Value|7 USD"));
    }

    // The payments come to 300 paid, 200 unpaid and a third one of zero. So 300 is collected, 1000
    // - 300 = 700 remains, and 300 + 200 + 0 = 500 is invoiced with 200 of it pending.
    void theBoxAndTheDetailCountPayments()
    {
        storeContracts(R"([{"id":"c","title":"T","value":1000.0,"invoices":[{"amount":300.0,"paid":true,"note":"first","date":"2025-03-01T00:00:00.000"},
            {"amount":200.0,"paid":false,"note":"second"},{"amount":0.0,"date":"2025-03-02"}]}])");
        RecordLists& lists = loadLists();
        auto* box = show(new ContractCustomerBoxScreen(lists, "c", QStringLiteral("en"), QStringLiteral("USD")));
        QCOMPARE(plain(statValue(box, "collected")->text()), QStringLiteral("300 USD"));
        QCOMPARE(plain(statValue(box, "remaining")->text()), QStringLiteral("700 USD"));
        // A positive remainder has the warning colour; the colour is looked for by its name in the
        // label's style sheet.
        QVERIFY(statValue(box, "remaining")->styleSheet().contains(LedgioTheme::colour(ColourRole::WarningText).name()));
        // The three payments cover a note with a date, a note alone and a date alone. The
        // separating dot appears only when both parts are there.
        const QList<QLabel*> lines = box->paymentsArea()->findChildren<QLabel*>(QStringLiteral("paymentLine"));
        QCOMPARE(plain(lines.at(0)->text()), QStringLiteral("first · 01/03/2025"));
        QCOMPARE(plain(lines.at(1)->text()), QStringLiteral("second"));
        QCOMPARE(plain(lines.at(2)->text()), QStringLiteral("02/03/2025"));

        // Showing the detail destroys the box, so the checks on the box have to come before this.
        // The lists stay, and both screens read the same record.
        auto* detail = show(new InstContractDetailScreen(lists, "c", *m_state));
        QCOMPARE(kpiTexts(detail), (QStringList{QStringLiteral("Total Invoiced: 500 USD"),
                                                QStringLiteral("Total Collected: 300 USD"),
                                                QStringLiteral("Total Pending: 200 USD")}));
        const QList<ElidedLabel*> notes = detail->paymentsArea()->findChildren<ElidedLabel*>(QStringLiteral("paymentNote"));
        QCOMPARE(plain(notes.at(0)->text()), QStringLiteral("first"));
        // The third payment has no note: the detail puts a dash in its place, where the box leaves
        // the note out.
        QCOMPARE(plain(notes.at(2)->text()), QStringLiteral("—"));
    }

    // The contracts' total value, a contract's collected, remaining,
    // invoiced and pending figures, and the dashboard's revenue of the month
    // are the sum in whole cents of the amounts their rows show, however the
    // amounts add as binary fractions.
    void totalsAreTheSumOfTheShownRows_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("twice");
        QTest::addColumn<QString>("remaining");  // of the first contract, paid every amount
        // Remaining is the first contract's value less all the amounts: 0.30 - 2.31 = -2.01. Twice
        // is the invoiced sum, since the test enters every amount once as paid and once as unpaid.
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << "2.31 USD" << "4.62 USD" << "-2.01 USD";
        // Ten additions of 0.1 in binary do not give exactly 1, while ten times 10 cents does. The
        // first contract is worth 0.10, so 0.10 - 1.00 leaves -0.90.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << "1 USD" << "2 USD" << "-0.90 USD";
        // Each amount is rounded to cents before it is added: 1.01 + 1.01 + 0.13 = 2.15, where the
        // raw amounts would give 2.135. The double nearest to 1.005 lies slightly below it, so
        // plain binary rounding would give 1.00. The remainder is 1.01 - 2.15 = -1.14.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << "2.15 USD" << "4.30 USD"
                                                  << "-1.14 USD";
        // At this size a double still tells single cents apart, and the row shows that none is
        // lost: the sum ends in 999.99 and its double in 999.98. The remainder is the first amount
        // less the sum, exactly -1.
        QTest::newRow("near the limit") << QStringList{"499999999998.99", "0.99", "0.01"} << "499,999,999,999.99 USD"
                                        << "999,999,999,999.98 USD" << "-1 USD";
    }
    void totalsAreTheSumOfTheShownRows()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, sum);
        QFETCH(QString, twice);
        QFETCH(QString, remaining);
        InstContractsScreen* screen = showList();
        // Every amount becomes the value of one contract, entered through the real sheet, so that
        // the list's total has to equal the same sum as the payments further down.
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            QPointer<ContractSheet> sheet = topSheet<ContractSheet>(screen);
            QVERIFY(sheet);
            QTest::keyClicks(sheet->clientField(), QStringLiteral("A"));
            QTest::keyClicks(sheet->titleField(), QStringLiteral("T%1").arg(i));
            QTest::keyClicks(sheet->valueField(), amounts[i]);
            saveAndWait(sheet);
            // The closed sheet has to be gone before the next round, or topSheet could find it
            // again instead of the new one.
            QTRY_VERIFY(!sheet);
        }
        QCOMPARE(plain(screen->cardTexts().at(0)), QStringLiteral("Total Contract Value|") + sum);

        // New contracts are appended, so the first one holds amounts[0], which the expected
        // remainder starts from. The id is read before the list screen is replaced.
        const std::string id = firstId();
        auto* box = show(new ContractCustomerBoxScreen(*m_lists, id, QStringLiteral("en"), QStringLiteral("USD")));
        // Each amount is entered twice on the same contract, first as paid and then as unpaid.
        // Collected and pending therefore both equal the sum, and invoiced is twice the sum.
        for (const bool paid : {true, false}) {
            for (const QString& amount : amounts) {
                QTest::mouseClick(box->addButton(), Qt::LeftButton);
                QPointer<ContractPaymentSheet> sheet = topSheet<ContractPaymentSheet>(box);
                QVERIFY(sheet);
                sheet->amountField()->setText(amount);
                sheet->paidSwitch()->setChecked(paid);
                saveAndWait(sheet);
                QTRY_VERIFY(!sheet);
            }
        }
        QCOMPARE(plain(statValue(box, "collected")->text()), sum);
        QCOMPARE(plain(statValue(box, "remaining")->text()), remaining);
        auto* detail = show(new InstContractDetailScreen(*m_lists, id, *m_state));
        QCOMPARE(kpiTexts(detail), (QStringList{QStringLiteral("Total Invoiced: ") + twice,
                                                QStringLiteral("Total Collected: ") + sum,
                                                QStringLiteral("Total Pending: ") + sum}));
        // The new payments carry the clock's date, so all of them fall in the month asked for. The
        // result equals the sum and not twice the sum, which shows that unpaid payments are no
        // revenue.
        const double revenue = InstitutionDashboardFigures::monthRevenue(m_lists->list(QStringLiteral("contracts")), Clock::now());
        QCOMPARE(shownMoney(revenue, QStringLiteral("USD"), QStringLiteral("en")), sum);
        // The revenue must already be the exact double for its cents: rounding it once more may
        // not change it, so no leftover fraction hides behind the shown text.
        QCOMPARE(revenue, centsExact(revenue));
    }

    // The remainder is 100 - 150 = -50. It is shown with its sign, and the colour changes from
    // warning to success because nothing more is owed.
    void overpaidShowsANegativeRemainderInGreen()
    {
        storeContracts(R"([{"id":"c","value":100.0,"invoices":[{"amount":150.0,"paid":true}]}])");
        auto* box = show(new ContractCustomerBoxScreen(loadLists(), "c", QStringLiteral("en"), QStringLiteral("USD")));
        QCOMPARE(plain(statValue(box, "remaining")->text()), QStringLiteral("-50 USD"));
        QVERIFY(statValue(box, "remaining")->styleSheet().contains(LedgioTheme::colour(ColourRole::SuccessText).name()));
    }

    void theFirstPaymentMakesTheListAndTheNextGoesFirst()
    {
        storeContracts(R"([{"id":"c","title":"T","value":1000.0}])");
        auto* box = show(new ContractCustomerBoxScreen(loadLists(), "c", QStringLiteral("en"), QStringLiteral("USD")));
        QTest::mouseClick(box->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<ContractPaymentSheet>(box);
        QVERIFY(sheet);
        // A new payment starts as paid, which is why the first stored one is paid without the
        // switch being touched.
        QVERIFY(sheet->paidSwitch()->isChecked());
        for (const char* refused : {"0", "-5", "abc"}) {
            sheet->amountField()->setText(QString::fromLatin1(refused));
            saveAndWait(sheet, false);
            QCOMPARE(topSheet<ContractPaymentSheet>(box), sheet);
        }
        // The refused amounts must not have created an empty payment list on the contract in
        // memory.
        QVERIFY(!m_lists->find(QStringLiteral("contracts"), "c")->contains("invoices"));
        sheet->amountField()->setText(QStringLiteral("250"));
        saveAndWait(sheet);
        QCOMPARE(dumpJson(storedContracts()[0]["invoices"]),
                 std::string(R"([{"amount":250.0,"note":"","paid":true,"date":"2025-03-07T10:20:00.000"}])"));
        QCOMPARE(plain(statValue(box, "collected")->text()), QStringLiteral("250 USD"));

        QTest::mouseClick(box->addButton(), Qt::LeftButton);
        // The first sheet closed with its save, so the pointer is taken again for the new one.
        sheet = topSheet<ContractPaymentSheet>(box);
        // The Arabic-Indic digits for 40. They are read as a number and stored as 40.0, like
        // Western digits.
        sheet->amountField()->setText(QStringLiteral("٤٠"));
        QTest::keyClicks(sheet->noteField(), QStringLiteral("later"));
        sheet->paidSwitch()->setChecked(false);
        saveAndWait(sheet);
        const Json invoices = storedContracts()[0]["invoices"];
        QCOMPARE(invoices.size(), std::size_t(2));
        // The later payment stands at index 0, before the 250 entered first. Its date is the
        // clock's full time, since no day was picked.
        QCOMPARE(dumpJson(invoices[0]), std::string(R"({"amount":40.0,"note":"later","paid":false,"date":"2025-03-07T10:20:00.000"})"));
    }

    // A payment's card opens the payment by a click, by Return and Space
    // from the keyboard, and by a screen reader's press, which hears the
    // card as a button named by its amount and told what a press does in
    // the screen's language.
    void anEditedPaymentKeepsItsSerialAndItsDate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("road");
        QTest::newRow("click") << "en" << "click";
        QTest::newRow("Return") << "en" << "return";
        QTest::newRow("Space") << "fr" << "space";
        QTest::newRow("reader") << "en" << "reader";
        QTest::newRow("reader in Arabic") << "ar" << "reader";
    }
    void anEditedPaymentKeepsItsSerialAndItsDate()
    {
        QFETCH(QString, language);
        QFETCH(QString, road);
        // The date lies before the first day the payment picker offers, and the serial is a key
        // the sheet has no field for. Both must come through the edit unchanged.
        storeContracts(R"([{"id":"c","value":10.0,"invoices":[{"amount":1500.0,"note":"n","paid":false,"date":"2019-05-05T00:00:00.000","serial":"S-9"}]}])");
        auto* box = show(new ContractCustomerBoxScreen(loadLists(), "c", language, QStringLiteral("USD")));
        QWidget* card = box->paymentsArea()->findChild<QWidget*>(QStringLiteral("paymentCard"));
        QVERIFY(card);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(reader->role(), QAccessible::Button);
        const QString amount = card->findChild<QLabel*>(QStringLiteral("paymentAmount"))->text();
        QVERIFY(!amount.isEmpty());
        QVERIFY2(reader->text(QAccessible::Name).startsWith(amount), qPrintable(reader->text(QAccessible::Name)));
        QCOMPARE(reader->text(QAccessible::Description),
                 LedgioLocalizations::t(language, QStringLiteral("edit_payment")));
        QVERIFY(card->focusPolicy() & Qt::TabFocus);
        // No sheet is open before the press, so the one found afterwards was opened by the road
        // under test.
        QVERIFY(!topSheet<ContractPaymentSheet>(box));
        if (road == QLatin1String("click")) {
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
        } else if (road == QLatin1String("return") || road == QLatin1String("space")) {
            // The card is reached as by the Tab key, so the key press that follows goes to a card
            // that has the focus.
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, road == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Space);
        } else {
            QVERIFY(reader->actionInterface());
            // The press has to be offered among the card's actions before it is carried out, as a
            // screen reader looks there for what it can do.
            QVERIFY(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        auto* sheet = topSheet<ContractPaymentSheet>(box);
        QVERIFY(sheet);
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("1500"));
        QVERIFY(!sheet->paidSwitch()->isChecked());
        // A date before the picker's range opens it on its first day.
        QDialog* picker = sheet->openDatePicker();
        QCOMPARE(picker->findChild<QCalendarWidget*>()->selectedDate(), QDate(2020, 1, 1));
        picker->reject();
        sheet->paidSwitch()->setChecked(true);
        saveAndWait(sheet);
        // The picker opened on 1 January 2020 but was dismissed, so the stored day of 2019 stays.
        // Of the whole payment only "paid" has changed.
        QCOMPARE(dumpJson(storedContracts()[0]["invoices"][0]),
                 std::string(R"({"amount":1500.0,"note":"n","paid":true,"date":"2019-05-05T00:00:00.000","serial":"S-9"})"));
    }

    void aTextPaidIsPendingAndTheToggleStoresTrue()
    {
        storeContracts(R"([{"id":"c","title":"T","value":100.0,"invoices":[{"amount":40.0,"paid":"true"},{"amount":60.0,"paid":true}]}])");
        auto* detail = show(new InstContractDetailScreen(loadLists(), "c", *m_state));
        // The first payment's "paid" is a text and counts as unpaid, so its button offers to mark
        // it as paid.
        QList<QPushButton*> toggles = rowButtons(detail->paymentsArea(), "togglePaidButton");
        QCOMPARE(toggles.at(0)->text(), QStringLiteral("Mark as Paid"));
        QCOMPARE(toggles.at(1)->text(), QStringLiteral("Mark as Unpaid"));
        {
            // The braces give each change a spy of its own, so that the count of 1 belongs to that
            // change alone.
            QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
            QTest::mouseClick(toggles.at(0), Qt::LeftButton);
            QTRY_COMPARE(saved.size(), 1);
        }
        QCOMPARE(dumpJson(storedContracts()[0]["invoices"][0]), std::string(R"({"amount":40.0,"paid":true})"));
        // With the 40 now paid as well, both payments are collected and nothing is pending.
        QCOMPARE(kpiTexts(detail).at(2), QStringLiteral("Total Pending: 0 USD"));
        {
            QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
            // The buttons are looked up again instead of being kept from before, because the rows
            // are rebuilt after a change. Removing the payment of 60 brings the invoiced total
            // from 100 down to 40.
            QTest::mouseClick(rowButtons<QToolButton>(detail->paymentsArea(), "deletePaymentButton").at(1), Qt::LeftButton);
            QTRY_COMPARE(saved.size(), 1);
        }
        QCOMPARE(dumpJson(storedContracts()[0]["invoices"]), std::string(R"([{"amount":40.0,"paid":true}])"));
        QCOMPARE(kpiTexts(detail).at(0), QStringLiteral("Total Invoiced: 40 USD"));
    }

    void aChangeDisablesTheScreenUntilItIsSaved()
    {
        storeContracts(R"([{"id":"c","title":"T","invoices":[{"amount":40.0,"paid":false}]}])");
        auto* detail = show(new InstContractDetailScreen(loadLists(), "c", *m_state));
        // Set up before the click, so that the save is still held back when the next check finds
        // the screen disabled. Without the gate the save could be over by then and the disabled
        // state would go unseen.
        SaveGate gate(*m_lists);
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        QTest::mouseClick(rowButtons(detail->paymentsArea(), "togglePaidButton").at(0), Qt::LeftButton);
        QVERIFY(!detail->isEnabled());
        gate.release();
        QTRY_COMPARE(saved.size(), 1);
        // The screen takes input again once the save has finished; until then a second change
        // cannot be started on rows that are about to be rebuilt.
        QVERIFY(detail->isEnabled());
        QCOMPARE(storedContracts()[0]["invoices"][0]["paid"].get<bool>(), true);
    }

    // A payment's row keeps the keyboard through its own change: once the
    // change is saved and the rows are built again, the keyboard is on the
    // same button of the row now in that place (the last row's when the
    // row was the last and went), not back at the top of the screen.
    void theKeyboardStaysOnTheRowAfterAChange_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("after");
        QTest::newRow("paid toggle pressed by Space") << "togglePaidButton" << 1 << true << 1;
        QTest::newRow("paid toggle clicked") << "togglePaidButton" << 2 << false << 2;
        // After the middle of three rows goes, the former third row is at index 1 and receives the
        // keyboard. When the last row goes there is no index 2 any more, so the row below falls
        // back to index 1.
        QTest::newRow("middle row deleted") << "deletePaymentButton" << 1 << true << 1;
        QTest::newRow("last row deleted") << "deletePaymentButton" << 2 << true << 1;
    }
    void theKeyboardStaysOnTheRowAfterAChange()
    {
        QFETCH(QString, button);
        QFETCH(int, row);
        QFETCH(bool, byKey);
        QFETCH(int, after);
        storeContracts(R"([{"id":"c","title":"T","invoices":[{"amount":10.0,"paid":false},)"
                       R"({"amount":20.0,"paid":false},{"amount":30.0,"paid":false}]}])");
        auto* detail = show(new InstContractDetailScreen(loadLists(), "c", *m_state));
        // A widget can hold the keyboard focus only in the active window, so the test waits for
        // that before it looks at any focus.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Asked again at each use, because the rows are rebuilt after a save and pointers from
        // before may be gone. Hidden buttons are left out, so a button's position in the list is
        // the position of its row on the screen.
        const auto buttons = [&] {
            QList<QAbstractButton*> shown;
            for (QAbstractButton* b : rowButtons<QAbstractButton>(detail->paymentsArea(), qPrintable(button))) {
                if (b->isVisible())
                    shown << b;
            }
            return shown;
        };
        QTRY_COMPARE(buttons().size(), 3);
        QAbstractButton* pressed = buttons().at(row);
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        if (byKey) {
            pressed->setFocus();
            QTRY_VERIFY(pressed->hasFocus());
            QTest::keyClick(pressed, Qt::Key_Space);
        } else {
            QTest::mouseClick(pressed, Qt::LeftButton);
        }
        QTRY_COMPARE(saved.size(), 1);
        // The focus moves after the save and the rebuild, so it is awaited: first for a button of
        // the right kind, then for the one in the right row.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == button);
        QTRY_VERIFY(buttons().indexOf(qobject_cast<QAbstractButton*>(QApplication::focusWidget())) == after);
    }

    // A payment's row offers its buttons in a context menu, by the menu key
    // on one of its buttons or by a right click anywhere on the row; the
    // entry chosen does what the button does.
    void aPaymentRowOffersItsButtonsInAContextMenu()
    {
        storeContracts(R"([{"id":"c","title":"T","invoices":[{"amount":10.0,"paid":false},{"amount":20.0,"paid":true}]}])");
        auto* detail = show(new InstContractDetailScreen(loadLists(), "c", *m_state));
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QList<QWidget*> rows;
        // The list is fetched inside the waiting check, so every try looks at the rows as they are
        // at that moment and `rows` keeps the last answer.
        QTRY_COMPARE((rows = detail->paymentsArea()->findChildren<QWidget*>(QStringLiteral("paymentRow"))).size(), 2);
        QTRY_VERIFY(rows.at(0)->isVisible());
        const auto entries = [](QMenu* menu) {
            QStringList texts;
            for (QAction* action : menu->actions())
                texts << action->text();
            return texts;
        };
        // The menu key on the first row's toggle.
        QAbstractButton* toggle = rows.at(0)->findChild<QAbstractButton*>(QStringLiteral("togglePaidButton"));
        toggle->setFocus();
        QTRY_VERIFY(toggle->hasFocus());
        // Made by hand with the keyboard as its reason and sent to the button that has the focus,
        // as the menu key would do. The row has to answer for a button inside it.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, toggle->rect().center(),
                              toggle->mapToGlobal(toggle->rect().center()));
        QApplication::sendEvent(toggle, &key);
        QMenu* menu = nullptr;
        // The test goes on while the menu is up, so the menu has to open without blocking
        // sendEvent. It is then found as the active popup.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(entries(menu), (QStringList{"Official Invoice", "Mark as Paid", "Delete"}));
        menu->close();
        // The first menu must be closed before the second is asked for, or the next wait could
        // find the old one.
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // A right click on the note of the second row.
        auto* note = rows.at(1)->findChild<QWidget*>(QStringLiteral("paymentNote"));
        QContextMenuEvent click(QContextMenuEvent::Mouse, note->rect().center(), note->mapToGlobal(note->rect().center()));
        QApplication::sendEvent(note, &click);
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        // The toggle's entry follows the payment's state: the second payment is paid, so the
        // wording is the opposite of the first row's.
        QCOMPARE(entries(menu), (QStringList{"Official Invoice", "Mark as Unpaid", "Delete"}));
        QSignalSpy saved(m_lists.get(), &RecordLists::saveFinished);
        // Entry 1 is the paid toggle. Triggering it has to change the second payment, the one
        // whose row was clicked, and save it like the button does.
        menu->actions().at(1)->trigger();
        menu->close();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(storedContracts()[0]["invoices"][1]["paid"].get<bool>(), false);
    }

    void theOwnerSeesTheDealDoorsAndASupervisorDoesNot()
    {
        storeContracts(R"([{"id":"c","title":"T"}])");
        RecordLists& lists = loadLists();
        // The state starts with the owner's session, so the deal's expenses and the report are
        // offered here.
        auto* owner = show(new InstContractDetailScreen(lists, "c", *m_state));
        QVERIFY(owner->customerBoxButton());
        QVERIFY(owner->dealExpensesButton());
        QCOMPARE(owner->dealExpensesButton()->text(), QStringLiteral("📊 Deal Expenses"));
        QVERIFY(owner->reportAction());
        QTest::mouseClick(owner->dealExpensesButton(), Qt::LeftButton);
        QTRY_VERIFY(Navigator::of(owner)->top());
        QVERIFY(Navigator::of(owner)->top()->findChild<ContractDealExpensesScreen*>());
        // The expenses page is closed and awaited before the report is asked for, so the owner's
        // detail is on top again and can be clicked.
        Navigator::closeRoute(Navigator::of(owner)->top()->findChild<ContractDealExpensesScreen*>());
        QTRY_VERIFY(!owner->window()->findChild<ContractDealExpensesScreen*>());
        QTest::mouseClick(owner->reportAction(), Qt::LeftButton);
        QTRY_VERIFY(owner->window()->findChild<ContractDealReportScreen*>());

        // The session is changed before the second screen is built, because a screen decides on
        // its buttons from the state it is given. cleanup() brings the owner's session back.
        await(m_state->setSupervisorSession(QStringLiteral("Sam"), QStringLiteral("s1")));
        auto* supervisor = show(new InstContractDetailScreen(lists, "c", *m_state));
        QVERIFY(supervisor->customerBoxButton()->isVisible());
        QVERIFY(!supervisor->dealExpensesButton());
        QVERIFY(!supervisor->reportAction());
        // The button is not created at all for a supervisor; one that was merely hidden would
        // still be found by this search.
        QVERIFY(supervisor->findChildren<QPushButton*>(QStringLiteral("dealExpensesButton")).isEmpty());
    }

    // Goes from the list to the detail and on to the customer box, adds a payment there and closes
    // the box. The detail lies underneath all the while, so its figures were built before the
    // payment existed.
    void theBoxOpensInsideAndTheDetailFollowsWhenItCloses()
    {
        storeContracts(R"([{"id":"c","title":"T","value":500.0}])");
        InstContractsScreen* screen = showList();
        const QRect row = screen->view()->visualRect(screen->view()->model()->index(0, ContractListModel::TitleColumn));
        // The click goes to the viewport because visualRect answers in its coordinates. The title
        // cell is used since it holds none of the row's action buttons.
        QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {}, row.center());
        // The pages open within the same window, so they are looked up from the window and not
        // from the list screen.
        QTRY_VERIFY(screen->window()->findChild<InstContractDetailScreen*>());
        auto* detail = screen->window()->findChild<InstContractDetailScreen*>();
        QCOMPARE(kpiTexts(detail).at(0), QStringLiteral("Total Invoiced: 0 USD"));
        QTest::mouseClick(detail->customerBoxButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->window()->findChild<ContractCustomerBoxScreen*>());
        auto* box = screen->window()->findChild<ContractCustomerBoxScreen*>();
        QTest::mouseClick(box->addButton(), Qt::LeftButton);
        auto* sheet = topSheet<ContractPaymentSheet>(box);
        QVERIFY(sheet);
        QTest::keyClicks(sheet->amountField(), QStringLiteral("120"));
        saveAndWait(sheet);
        QTRY_VERIFY(!topSheet<ContractPaymentSheet>(box));
        // The frame hears of the save made two pages down.
        QTRY_COMPARE(m_changes, 1);
        Navigator::closeRoute(box);
        QTRY_VERIFY(!screen->window()->findChild<ContractCustomerBoxScreen*>());
        // The detail showed zero before the box was opened. It has to read its contract again when
        // the box closes, or it would go on showing the old total.
        QCOMPARE(kpiTexts(detail).at(1), QStringLiteral("Total Collected: 120 USD"));
    }
};

// QTEST_MAIN supplies the application object that these widgets need. The class is defined in this
// source file, so its generated meta-object code is included after it for the program to link.
QTEST_MAIN(ContractScreensTest)
#include "test_contract_screens.moc"
