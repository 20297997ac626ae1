// The saved invoices and the merchant dashboard: the row texts and the
// changes made from a row, driven through the real widgets, with the
// values that reach the lists and the store.
#include "merchant/inventory_item.h"
#include "merchant/invoice_list_model.h"
#include "merchant/merchant_dashboard_figures.h"
#include "merchant/saved_invoices.h"
#include "merchant/shop_info.h"
#include "core/app_state.h"
#include "kit/desktop_nav.h"
#include "merchant/screens/invoices_screen.h"
#include "merchant/screens/merchant_dashboard_desktop.h"
#include "merchant/screens/merchant_screen.h"
#include "merchant/screens/sales_screen.h"
#include "core/local_db.h"
#include "merchant/merchant_lists.h"
#include "support/fake_document_services.h"
#include "support/screen_test_kit.h"
#include "l10n/app_localizations.h"
#include "support/test_platform.h"
#include "kit/snack.h"
#include "kit/elided_label.h"
#include "merchant/screens/invoice_row_delegate.h"
#include "kit/navigator.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The parsed value is dereferenced unchecked, so the text must be valid JSON for a record. It is
// meant for literals written in the tests, not for input that may fail to parse.
Record rec(const char* text)
{
    return *parseJson(text);
}

// Blocks until the asynchronous read is done and returns the text under the key. It reads the
// store and not m_lists, so a match shows that a change was persisted and not just made in memory.
// A missing key gives a visible marker, which a failed comparison then prints.
QString stored(const char* key)
{
    const auto text = await(LocalDb::instance().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

}  // namespace

// The platform, the fake services and the app state are made once and shared by all the tests,
// while the window with its lists and screen is rebuilt for each one. A test fills m_lists first
// and then calls open(), or it writes the store and lets a MerchantScreen load its own lists.
// Whatever a test changes in the shared objects must be put back, by the test itself or in init()
// and cleanup().
class SavedInvoicesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Records what would be shared or printed. It lives through the whole run, so a test that
    // counts entries clears the list it looks at first.
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    MerchantLists* m_lists = nullptr;  // owned by the window, like the frame's
    // Counts the saves started in the current test. The slot in init() holds its own reference, so
    // the counter stays valid for as long as the connection does.
    std::shared_ptr<int> m_runs;
    // Clears itself when the screen is deleted with the window. open() sets it; tests in which the
    // frame creates the screen must assign it by hand before they use view(), cell() or
    // clickAction().
    QPointer<InvoicesScreen> m_screen;

    // Fill m_lists and choose the session before the call, as the screen is built from them here.
    // Call it at most once in a test, because a widget takes a single layout. A window that is
    // never exposed gives null, so QVERIFY(open()) stops the test before any click is sent.
    InvoicesScreen* open(const QString& language = QStringLiteral("en"))
    {
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_screen = new InvoicesScreen(*m_state, *m_lists, language, QStringLiteral("USD"), m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return m_screen;
    }

    QTableView* view() const { return m_screen->view(); }
    // Reads the display text from the model, so the row is a position in the visible list and not
    // an index into m_lists->sales. The two differ as soon as a trashed sale comes before the row.
    QString cell(int row, int column) const
    {
        return view()->model()->index(row, column).data().toString();
    }
    // Clicks a button of a row's actions cell; false when the row has none.
    bool clickAction(int row, InvoiceRowDelegate::Action action)
    {
        const QModelIndex index = view()->model()->index(row, InvoiceListModel::ActionsColumn);
        // visualRect() depends on the scroll position, so the cell is brought into view before its
        // rectangle is taken. Otherwise the click could land outside the viewport.
        view()->scrollTo(index);
        // The buttons are found through the delegate's own geometry, as they are not child widgets
        // that could be looked up. The layout direction is passed along, so the same helper works
        // for the Arabic screen.
        const QRect button =
            InvoiceRowDelegate::actionRect(view()->visualRect(index), index, action, view()->layoutDirection());
        // An action the row does not offer has an empty rectangle. Tests use the false result to
        // check that a button is gone.
        if (button.isEmpty())
            return false;
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, button.center());
        return true;
    }
    bool answer(bool yes) { return answerQuestionIn(m_window.get(), yes); }
    QString snackText() const { return snackTextIn(m_window.get()); }
    // The colour of a snack can be read from its style sheet alone. With no snack in the window
    // the result is empty, and a check for a colour fails instead of dereferencing null.
    QString snackStyle() const
    {
        auto* frame = m_window->findChild<QFrame*>(QStringLiteral("appSnack"));
        return frame ? frame->styleSheet() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
    }
    // Runs before each test. The owner session is set again every time because a test may have
    // switched to a supervisor, and the app state outlives the test.
    void init()
    {
        wipeStores();
        await(m_state->setOwnerSession());
        m_runs = std::make_shared<int>(0);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        // The window is the parent, so resetting m_window in cleanup() deletes the lists as well.
        // m_lists must not be used after that.
        m_lists = new MerchantLists(m_window.get());
        m_lists->shop = ShopInfo::defaults();
        // The saves the screens ask the lists for: always a sale's lists.
        connect(m_lists, &MerchantLists::saveStarted, m_lists, [runs = m_runs](const QStringList& keys) {
            // On a mismatch QCOMPARE marks the test as failed and returns from the lambda, so the
            // counter goes up only for saves that name exactly these four keys in this order.
            QCOMPARE(keys, (QStringList{"ledgio_sales", "ledgio_inventory", "ledgio_customers", "ledgio_shopinfo"}));
            ++*runs;
        });
    }
    // Qt Test calls this after a failed test too, so it is the place to undo what a test may have
    // left behind when a check returned early.
    void cleanup()
    {
        // Releases the clock that the dashboard tests pin to a day; without this the next test
        // would still run at that time.
        Clock::setFixed(std::nullopt);
        m_window.reset();
        // A plain file stands where the documents folder belongs if
        // aPdfThatCannotBeWrittenSaysWhy() stopped halfway. It is replaced by a folder so that
        // later tests can write there; in other cases nothing is done.
        if (QFileInfo(m_platform->folders->documents()).isFile()) {
            QFile::remove(m_platform->folders->documents());
            QDir().mkpath(m_platform->folders->documents());
        }
        // Delivers what is still queued after the window is gone, so that it does not run in the
        // middle of the next test.
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // Torn down in the reverse order of initTestCase(), so the state goes while the services
        // and the platform still exist.
        m_state.reset();
        m_services.reset();
        m_platform.reset();
    }


    // --- the rules of a row ------------------------------------------------

    void rowTexts_data()
    {
        // Each row gives a sale as JSON text, followed by the three texts expected from it. An
        // empty last column means that the sale has no edited line.
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("modified");

        // The time of day is dropped from the date column. The rows also cover the date forms that
        // are read: with a "T", with a space before the time, and the day alone.
        QTest::newRow("plain") << R"({"date":"2026-03-05T09:07:00.000","paymentStatus":"partial"})" << "05/03/2026"
                               << "Partial" << "";
        QTest::newRow("no status reads paid") << R"({"date":"2026-12-25"})" << "25/12/2026" << "Paid" << "";
        // A missing status and an unknown one are not treated alike: without the field the sale
        // counts as paid, while a value that is not recognised falls to debt.
        QTest::newRow("unknown status reads debt") << R"({"date":"2026-01-01 12:00","paymentStatus":"x"})"
                                                   << "01/01/2026" << "Debt" << "";
        QTest::newRow("unreadable date") << R"({"date":"yesterday","paymentStatus":"debt"})" << "—" << "Debt" << "";
        QTest::newRow("no date") << R"({})" << "—" << "Paid" << "";
        // lastEditedAt is enough to produce the line, even without a "modified" status. The editor
        // is not known here, so a dash takes the place of the name, and the time is shown to the
        // minute.
        QTest::newRow("edited: last edit only")
            << R"({"lastEditedAt":"2026-03-05T09:07:00.000"})" << "—" << "Paid" << "Edited by: — | 05/03/2026 09:07";
        // modifiedAt takes precedence over lastEditedAt even when it cannot be read: the readable
        // 09:07 is not used as a substitute, and the line ends after the editor.
        QTest::newRow("edited: unreadable time")
            << R"({"status":"modified","modifiedBy":"amina@x.org","modifiedAt":"soon","lastEditedAt":"2026-03-05T09:07:00"})"
            << "—" << "Paid" << "Edited by: amina@x.org";
    }
    void rowTexts()
    {
        QFETCH(QString, sale);
        QFETCH(QString, date);
        QFETCH(QString, status);
        QFETCH(QString, modified);
        const Record record = *parseJson(sale.toStdString());
        QCOMPARE(SavedInvoices::dateText(record), date);
        // The status takes two steps, from the record to a language-neutral code and from the code
        // to the label, so one code can be shown in several languages.
        const std::string code = SavedInvoices::statusOf(record);
        QCOMPARE(SavedInvoices::statusLabel(code, QStringLiteral("en")), status);
        // modifiedLine() may return no value at all; value_or() turns that into the empty text of
        // the table.
        QCOMPARE(SavedInvoices::modifiedLine(record, QStringLiteral("en")).value_or(QString()), modified);
    }

    // --- the list ------------------------------------------------------------

    void rowsCountDownAndActOnTheirOwnSale()
    {
        // The second of the four sales is trashed, so the rows 0, 1 and 2 stand for the list
        // indexes 0, 2 and 3. That gap makes the test notice code that takes a row number for a
        // list index.
        m_lists->sales = {rec(R"({"total":10.0,"paymentStatus":"debt"})"),
                          rec(R"({"total":99.0,"status":"trashed","paymentStatus":"debt"})"),
                          rec(R"({"total":20.0,"paymentStatus":"debt"})"),
                          rec(R"({"total":30.0,"paymentStatus":"debt","customerName":"Sara"})")};
        QVERIFY(open());
        QCOMPARE(view()->model()->rowCount(), 3);
        // A sale without a name is numbered by its place among the visible rows, counted from the
        // bottom: three rows give 3, 2, 1, and the trashed sale takes no number. The word is
        // Arabic although the screen is opened in English.
        QCOMPARE(cell(0, InvoiceListModel::InvoiceColumn), QStringLiteral("فاتورة #3"));
        QCOMPARE(cell(1, InvoiceListModel::InvoiceColumn), QStringLiteral("فاتورة #2"));
        QCOMPARE(cell(2, InvoiceListModel::InvoiceColumn), QStringLiteral("فاتورة #1"));
        // The customer's name is the user's text: isolated.
        QCOMPARE(cell(2, InvoiceListModel::CustomerColumn), QChar(0x2068) + QStringLiteral("Sara") + QChar(0x2069));
        // The dash for a missing customer is the program's own text and carries no isolating
        // characters, unlike a name typed by the user.
        QCOMPARE(cell(0, InvoiceListModel::CustomerColumn), QStringLiteral("—"));
        QCOMPARE(cell(2, InvoiceListModel::TotalColumn), QStringLiteral("30 USD"));

        // Row 2 is the sale at index 3. A plain use of the row number would mark index 2 instead,
        // which the loop below would catch.
        QVERIFY(clickAction(2, InvoiceRowDelegate::Action::MarkPaid));
        QCOMPARE(textOf(m_lists->sales[3], "paymentStatus"), std::string("paid"));
        for (std::size_t i : {0, 1, 2})
            QCOMPARE(textOf(m_lists->sales[i], "paymentStatus"), std::string("debt"));
        // The list changes at once but the save runs asynchronously, so the counter and the store
        // are polled until they catch up.
        QTRY_COMPARE(*m_runs, 1);
        // The order of the fields is part of the check: paymentStatus is replaced where it stands,
        // and paidAmount, which the sale did not have, is appended with the full total of 30.0.
        QTRY_VERIFY(stored("ledgio_sales").contains(QLatin1String(R"({"total":30.0,"paymentStatus":"paid","customerName":"Sara","paidAmount":30.0})")));
    }

    // Runs the same click in both directions, since the place of the buttons depends on the layout
    // direction.
    void markingAPartialSalePaid_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << "en";
        QTest::newRow("right to left") << "ar";
    }
    void markingAPartialSalePaid()
    {
        QFETCH(QString, language);
        // 40 of 150 is paid. Marking the sale paid raises paidAmount to the whole total and does
        // not add to it, so the result is 150.0 and not 190.0. The total itself stays the whole
        // number 150, as it is not rewritten.
        m_lists->sales = {rec(R"({"invoiceName":"Ali","total":150,"paymentStatus":"partial","paidAmount":40.0})")};
        QVERIFY(open(language));
        QCOMPARE(view()->layoutDirection(), language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::MarkPaid));
        QCOMPARE(dumpJson(m_lists->sales[0]),
                 std::string(R"({"invoiceName":"Ali","total":150,"paymentStatus":"paid","paidAmount":150.0})"));
        // The model has to report the new status right after the click, because the delegate
        // chooses the row's buttons from the index and "mark paid" must disappear.
        QCOMPARE(view()->model()->index(0, 0).data(InvoiceListModel::StatusRole).toString(), QStringLiteral("paid"));
        // The button is gone: the row offers edit, PDF, print and delete.
        QVERIFY(!clickAction(0, InvoiceRowDelegate::Action::MarkPaid));
        QCOMPARE(InvoiceRowDelegate::actionsOf(view()->model()->index(0, InvoiceListModel::ActionsColumn)).size(), 4);
        QTRY_COMPARE(*m_runs, 1);
    }

    void trashingASaleStampsItAndKeepsItsStock()
    {
        // The 7 sold include the 3 of this sale. Moving it to the trash must leave the count at 7;
        // giving the stock back here would make it 4.
        m_lists->inventory = {rec(R"({"name":"Milk","quantity":10,"sold":7})")};
        m_lists->sales = {rec(R"({"invoiceName":"Ali","items":[{"name":"Milk","qty":3}],"total":30.0})")};
        m_lists->shop["name"] = "Nour";
        QVERIFY(open());
        // The letterhead is checked while there is a sale to show, so that its absence at the end
        // of the test is a real change.
        QVERIFY(m_window->findChild<QFrame*>(QStringLiteral("shopHeader")));

        // Cancelling changes nothing.
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::Delete));
        QVERIFY(answer(false));
        QVERIFY(!m_lists->sales[0].contains("status"));

        // The keyboard reaches the same action on the current row.
        view()->setFocus();
        // The Delete key works on the current index, so a row has to be made current before the
        // key is sent.
        view()->setCurrentIndex(view()->model()->index(0, 0));
        QTest::keyClick(view(), Qt::Key_Delete);
        QVERIFY(answer(true));
        // A reference into the list, so it is read only before the waits below, during which the
        // event loop runs.
        const Record& sale = m_lists->sales[0];
        // The sale was stored without an id and receives one when it is trashed, together with who
        // deleted it and when. "Owner" comes from the session set in init().
        QVERIFY(!textOf(sale, "id").empty());
        QCOMPARE(textOf(sale, "status"), std::string("trashed"));
        QCOMPARE(textOf(sale, "deletedBy"), std::string("Owner"));
        QVERIFY(DateTime::parse(textOf(sale, "deletedAt")).has_value());
        QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 7);
        // Said once the store holds the sale in the trash.
        QTRY_COMPARE(snackText(), QStringLiteral("Moved to trash"));
        // The style sheet holds colours with their alpha part, so the constant is written as
        // #AARRGGBB before the search.
        QVERIFY(snackStyle().contains(QColor::fromRgba(SnackBar::kTrash).name(QColor::HexArgb)));
        // Only trashed sales: the hint, and no letterhead.
        QCOMPARE(view()->model()->rowCount(), 0);
        auto* empty = m_window->findChild<QLabel*>(QStringLiteral("noInvoices"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No invoices"));
        // Polled, since the header may be removed only once the event loop runs again, while the
        // row count is right at once.
        QTRY_VERIFY(!m_window->findChild<QFrame*>(QStringLiteral("shopHeader")));
        QTRY_VERIFY(stored("ledgio_sales").contains(QLatin1String(R"("status":"trashed")")));
    }

    // The two rows call for different ways of finding the sale again. With an id its contents may
    // change, while without one the sale can be recognised by its unchanged contents at a new
    // position.
    void theSaleAskedAboutIsTrashedEvenIfItChangedWhileAsked_data()
    {
        QTest::addColumn<bool>("withId");
        QTest::newRow("a sale with an id, changed meanwhile") << true;
        QTest::newRow("a sale stored without an id, moved down") << false;
    }
    void theSaleAskedAboutIsTrashedEvenIfItChangedWhileAsked()
    {
        QFETCH(bool, withId);
        // The sale asked about starts at index 0 in both cases, and a neighbour with another id
        // shows whether the wrong one was hit.
        m_lists->sales = {rec(withId ? R"({"id":"s1","invoiceName":"Ali","total":30.0})"
                                     : R"({"invoiceName":"Ali","total":30.0})"),
                          rec(R"({"id":"s2","invoiceName":"Sara","total":5.0})")};
        QVERIFY(open());
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::Delete));
        // While the question is open, a newer sale comes first and the one
        // asked about (with an id) is marked paid.
        m_lists->sales.insert(m_lists->sales.begin(), rec(R"({"id":"s3","invoiceName":"Omar","total":1.0})"));
        if (withId)
            m_lists->sales[1]["paymentStatus"] = "paid";
        QVERIFY(answer(true));
        QCOMPARE(textOf(m_lists->sales[1], "invoiceName"), std::string("Ali"));
        QCOMPARE(textOf(m_lists->sales[1], "status"), std::string("trashed"));
        // Neither the newer sale nor the neighbour may be touched by the answer.
        QVERIFY(!m_lists->sales[0].contains("status"));
        QVERIFY(!m_lists->sales[2].contains("status"));
    }

    void theLetterheadShowsOnlyALogoFromTheDocuments_data()
    {
        QTest::addColumn<bool>("inDocuments");
        QTest::newRow("in the documents folder") << true;
        QTest::newRow("elsewhere") << false;
    }
    void theLetterheadShowsOnlyALogoFromTheDocuments()
    {
        QFETCH(bool, inDocuments);
        // A real folder outside the documents, deleted with this object. The image exists and can
        // be read in both cases, so its location is the one difference between them.
        QTemporaryDir elsewhere;
        const QString folder = inDocuments ? m_platform->folders->documents() : elsewhere.path();
        // The documents folder may not exist yet, and saving an image does not create folders.
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/shop_logo_1.png");
        QImage logo(64, 64, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(path));
        // The stored path begins with two blanks and must still be found, so the header has to
        // tolerate surrounding space.
        m_lists->shop["logo"] = toStd(QStringLiteral("  ") + path);
        m_lists->sales = {rec(R"({"invoiceName":"A"})")};
        QVERIFY(open());
        // The letterhead is shown in both cases; a logo from elsewhere is left out without taking
        // the rest of the header with it.
        QVERIFY(m_window->findChild<QFrame*>(QStringLiteral("shopHeader")));
        auto* picture = m_window->findChild<QLabel*>(QStringLiteral("shopLogo"));
        QCOMPARE(picture != nullptr, inDocuments);
        // The image of 64 by 64 pixels is shown in a label of 44 by 44.
        if (picture)
            QCOMPARE(picture->size(), QSize(44, 44));
        // The documents folder is shared by the whole run, so the image is taken away again.
        QFile::remove(path);
    }

    void editedRowsAndTheirLine_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << true;
        QTest::newRow("supervisor") << false;
    }
    void editedRowsAndTheirLine()
    {
        QFETCH(bool, owner);
        // Must come before open(), so that the screen is built for the supervisor.
        if (!owner)
            await(m_state->setSupervisorSession(QStringLiteral("Sara"), QStringLiteral("LDG-0000-0001")));
        m_lists->sales = {rec(R"({"invoiceName":"A","lastEditedAt":"2026-03-05T09:07:00.000"})"),
                          rec(R"({"invoiceName":"B"})"), rec(R"({"invoiceName":"C"})")};
        QVERIFY(open());
        // Colours are compared as plain rgba values, taken from the brush that the model returns
        // for the row.
        auto background = [this](int row) {
            return view()->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color().rgba();
        };
        // Being edited outranks the striping: row 0 would be white as an even row but gets the
        // edited colour. Rows 1 and 2 show the ordinary alternation.
        QCOMPARE(background(0), InvoiceListModel::modifiedBackground());
        QCOMPARE(background(1), InvoiceListModel::oddBackground());
        QCOMPARE(background(2), QColor(Qt::white).rgba());
        // A supervisor still sees the coloured row, but the line that says who edited the sale and
        // when is given to the owner alone.
        QCOMPARE(view()->model()->index(0, 0).data(InvoiceListModel::ModifiedLineRole).toString(),
                 owner ? QStringLiteral("Edited by: — | 05/03/2026 09:07") : QString());
    }

    // The row menu belongs to the rows: none over the empty space under
    // them; over a row, the actions that row offers (a paid sale is not
    // marked paid again), and the one chosen acts on that row's sale.
    void theRowMenuOpensOnlyOverARow()
    {
        m_lists->sales = {rec(R"({"invoiceName":"Debt","total":20.0,"paymentStatus":"debt"})"),
                          rec(R"({"invoiceName":"Paid","total":10.0,"paymentStatus":"paid"})")};
        QVERIFY(open());
        QTRY_VERIFY(view()->isVisible());
        const auto rightClick = [this](const QPoint& at) { return contextMenuAt(view(), at); };
        const auto entries = [](QMenu* menu) { return menuTexts(menu); };
        // Ten pixels above the lower edge of the viewport. The check that follows makes sure that
        // the two rows do not reach that far, otherwise the missing menu would prove nothing.
        const QPoint below(view()->viewport()->width() / 2, view()->viewport()->height() - 10);
        QVERIFY(!view()->indexAt(below).isValid());
        QVERIFY(!rightClick(below));

        QMenu* menu = rightClick(view()->visualRect(view()->model()->index(1, 0)).center());
        QVERIFY(menu);
        QCOMPARE(entries(menu), (QStringList{"Edit Invoice", "Save PDF", "Print Invoice", "Delete"}));
        // A right click also makes the row current, so the menu and the keyboard refer to the same
        // sale.
        QCOMPARE(view()->currentIndex().row(), 1);
        menu->close();

        menu = rightClick(view()->visualRect(view()->model()->index(0, 0)).center());
        QVERIFY(menu);
        QCOMPARE(entries(menu), (QStringList{"Edit Invoice", "Mark as Paid", "Save PDF", "Print Invoice", "Delete"}));
        // Entry 1 is "Mark as Paid" in the list compared just above; the position shifts if an
        // entry is added before it.
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(textOf(m_lists->sales[0], "paymentStatus"), std::string("paid"));
        QCOMPARE(textOf(m_lists->sales[0], "invoiceName"), std::string("Debt"));
        QTRY_COMPARE(*m_runs, 1);
    }

    void printingAndSavingThePdf()
    {
        // The name is present but empty, which must lead to the default name for printing just as
        // a sale without one does.
        m_lists->sales = {rec(R"({"invoiceName":"","items":[{"name":"Milk","price":10.0,"qty":1,"total":10.0}],"total":10.0})")};
        QVERIFY(open());
        // The services are shared between tests, so entries from earlier ones are dropped before
        // the count is compared with 1.
        m_services->share->files.clear();
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::SavePdf));
        QTRY_COMPARE(m_services->share->files.size(), 1);
        QCOMPARE(m_services->share->files[0].second, QString());
        QVERIFY(QFileInfo(m_services->share->files[0].first).fileName().endsWith(QLatin1String(".pdf")));
        QTRY_COMPARE(snackText(), QStringLiteral("PDF saved"));

        m_services->printing->jobs.clear();
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::Print));
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        // A PDF file begins with the bytes "%PDF", so this shows that a rendered document reached
        // the printer and not some other data.
        QVERIFY(m_services->printing->jobs[0].first.startsWith("%PDF"));
        // A sale without a name prints under the invoice's default name.
        QCOMPARE(m_services->printing->jobs[0].second, QStringLiteral("Invoice Name or Customer"));
        QCOMPARE(*m_runs, 0);  // nothing changed, nothing saved
    }

    // A PDF that cannot be written to the documents folder is not offered
    // for sharing, and the row's user is told where it was to go.
    void aPdfThatCannotBeWrittenSaysWhy()
    {
        m_lists->sales = {rec(R"({"invoiceName":"Ali","items":[],"total":10.0})")};
        QVERIFY(open());
        m_services->share->files.clear();
        const QString documents = m_platform->folders->documents();
        // Taking the folder away would not be enough, as it could simply be created again. The
        // file put in its place under the same name makes both creating the folder and writing
        // into it fail.
        QVERIFY(QDir(documents).removeRecursively());
        QFile blocker(documents);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::SavePdf));
        // Only the start of the message is compared, up to the folder and its slash, because the
        // file name that follows is not fixed by the test.
        QTRY_VERIFY(snackText().startsWith(QStringLiteral("The PDF could not be saved: ") + documents + QLatin1Char('/')));
        QVERIFY(m_services->share->files.isEmpty());
        // Restores the folder for the next tests. If a check above fails, cleanup() does it.
        QVERIFY(QFile::remove(documents));
        QVERIFY(QDir().mkpath(documents));
        QCOMPARE(*m_runs, 0);  // nothing changed, nothing saved
    }

    void leavingAnEditGivesTheStockBack()
    {
        // Opening the editor takes the 3 units of the sale out of the sold count, 7 - 3 = 4, and
        // leaving without saving must put them back to 7.
        m_lists->inventory = {rec(R"({"name":"Milk","quantity":10,"sold":7})")};
        m_lists->sales = {rec(R"({"invoiceName":"Ali","items":[{"name":"Milk","price":10.0,"qty":3,"total":30.0}],"total":30.0})")};
        QVERIFY(open());
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::Edit));
        SalesScreen* editor = nullptr;
        // The editor is created after the click has been handled, so the search is repeated until
        // it is found and the pointer is kept by the same expression.
        QTRY_VERIFY((editor = m_window->findChild<SalesScreen*>()) != nullptr);
        QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 4);
        // With 4 sold, 10 - 4 = 6 units are free for this line: the 3 that were in stock and the 3
        // the sale already held.
        QCOMPARE(SalesCart::limitOf(editor->cart().lines()[0]), 6);

        // Back asks first, since the cart holds the sale's lines.
        auto* page = m_window->findChild<QWidget*>(QStringLiteral("editInvoicePage"));
        auto* back = page->findChild<QToolButton*>(QStringLiteral("backButton"));
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
        back->click();
        QPushButton* leave = nullptr;
        // The lambda runs again on each poll until the question has appeared. Hidden buttons with
        // the same text are skipped, as a click on one of them would not answer the question.
        QTRY_VERIFY([&] {
            for (auto* button : m_window->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Delete") && button->isVisible())
                    leave = button;
            return leave != nullptr;
        }());
        leave->click();
        QTRY_VERIFY(!m_window->findChild<SalesScreen*>());
        QCOMPARE(wholeNumberOf(m_lists->inventory[0], "sold"), 7);
        // At least one save is required and the exact number is left open; what counts is that the
        // restored 7 reaches the store, which the next check waits for.
        QTRY_VERIFY(*m_runs >= 1);
        QTRY_VERIFY(stored("ledgio_inventory").contains(QLatin1String(R"("sold":7)")));
        // The sale is still listed once, so leaving the editor has neither lost nor doubled it.
        QCOMPARE(view()->model()->rowCount(), 1);
    }

    // --- the dashboard -------------------------------------------------------

    void todaysSalesFollowTheLocalDay()
    {
        // Fixes the local time at 10:00 on 5 March 2026, so the sales below fall on either side of
        // midnight whatever the real date is.
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 10, 0));
        // Only the sale of 50 counts. The one at 23:59 belongs to the day before, the trashed one
        // is ignored, and an unreadable or missing date never means today. The last sale is of
        // today but has no total and adds nothing. The amounts differ, so a wrong sum tells which
        // sale slipped in.
        const RecordList sales = {
            rec(R"({"date":"2026-03-04T23:59:00.000","total":100.0})"),
            rec(R"({"date":"2026-03-05T00:00:00.000","total":50.0})"),
            rec(R"({"date":"2026-03-05T09:00:00.000","total":1000.0,"status":"trashed"})"),
            rec(R"({"date":"not a date","total":7.0})"),
            rec(R"({"total":3.0})"),
            rec(R"({"date":"2026-03-05T09:30:00.000"})"),
        };
        QCOMPARE(MerchantDashboardFigures::todaySales(sales, Clock::now()), 50.0);
    }

    void lowStockCount_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("count");
        // What is left is quantity minus sold, and reaching the threshold already counts: 10 - 5 =
        // 5 is low, 10 - 4 = 6 is not.
        QTest::newRow("at the threshold") << R"({"lowStockThreshold":5,"quantity":10,"sold":5})" << 1;
        QTest::newRow("above it") << R"({"lowStockThreshold":5,"quantity":10,"sold":4})" << 0;
        QTest::newRow("sold as a real") << R"({"lowStockThreshold":5,"quantity":10,"sold":5.0})" << 1;
        // A missing sold field counts as zero, which leaves 1 against a threshold of 5. The status
        // "deleted" does not take the product out of the count.
        QTest::newRow("deleted still counts") << R"({"lowStockThreshold":5,"quantity":1,"status":"deleted"})" << 1;
        // Without a threshold a product is never low, even with nothing left.
        QTest::newRow("no threshold") << R"({"quantity":0})" << 0;
    }
    void lowStockCount()
    {
        QFETCH(QString, product);
        QFETCH(int, count);
        QCOMPARE(MerchantDashboardFigures::lowStockCount({*parseJson(product.toStdString())}), count);
    }

    void theDashboardShowsTodayAndTheRecentInvoices()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 10, 0));
        const RecordList inventory = {rec(R"({"name":"Tea","quantity":10})")};
        // Five of the six sales are not trashed, one more than the panel shows, so the customer
        // "Fifth" must not appear. The sale with the unreadable date stays in its place in the
        // list.
        const RecordList sales = {
            rec(R"({"date":"2026-03-05T09:00:00.000","total":40.0,"customerName":"  Sara "})"),
            rec(R"({"date":"2026-03-05T08:00:00.000","total":1000.0,"status":"trashed"})"),
            rec(R"({"date":"2026-03-04T23:59:00.000","total":100.0})"),
            rec(R"({"date":"bad","total":5.0})"),
            rec(R"({"date":"2026-03-03T10:00:00.000","total":3.0})"),
            rec(R"({"date":"2026-03-02T10:00:00.000","total":2.0,"customerName":"Fifth"})"),
        };
        QStringList navigated;
        // The dashboard is built directly, without the frame, from the figures given here. The
        // shop name is blank, so the title has to fall back to the general one, and 35.0 is what
        // the cash box card shows.
        auto* dashboard = new MerchantDashboardDesktop(
            QStringLiteral("en"), QStringLiteral("USD"), QStringLiteral("   "), QString(), inventory, sales, 35.0,
            [&navigated](const QString& key) { navigated << key; }, {}, {}, m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(dashboard);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        QCOMPARE(dashboard->findChild<ElidedLabel*>(QStringLiteral("topbarTitle"))->text(),
                 QStringLiteral("Merchant Dashboard"));
        QStringList figures;
        QStringList tappable;
        for (auto* card : dashboard->findChildren<QWidget*>(QStringLiteral("kpiCard"))) {
            figures << card->accessibleName();
            tappable << card->property("kpiKey").toString();
        }
        QCOMPARE(figures, (QStringList{"Today Sales: 40 USD", "Cash Box: 35 USD", "New Sale: Start now",
                                       "Low Stock: 0"}));
        // A card without a key leads nowhere. The low stock card has none here because its count
        // is 0; with a low product it gets "inventory:low", as the test of the wide frame shows.
        QCOMPARE(tappable, (QStringList{"", "", "sales", ""}));

        QStringList dates;
        QStringList customers;
        for (auto* row : dashboard->findChildren<QPushButton*>(QStringLiteral("recentInvoiceRow"))) {
            dates << row->findChild<QLabel*>(QStringLiteral("recentDate"))->text();
            customers << row->findChild<ElidedLabel*>(QStringLiteral("recentCustomer"))->text();
        }
        // U+2066 and U+2069 enclose a run that stays left to right inside Arabic text. They are
        // present in English too, while the dash for an unreadable date stands without them.
        const auto ltr = [](const char* run) { return QChar(0x2066) + QString::fromUtf8(run) + QChar(0x2069); };
        QCOMPARE(dates, (QStringList{ltr("05/03/2026"), ltr("04/03/2026"), "—", ltr("03/03/2026")}));
        QCOMPARE(dashboard->findChild<QLabel*>(QStringLiteral("recentTotal"))->text().front(), QChar(0x2066));
        // The blanks around the stored name are trimmed before it is isolated as the user's text.
        QCOMPARE(customers, (QStringList{QChar(0x2068) + QStringLiteral("Sara") + QChar(0x2069), "—", "—", "—"}));
        QVERIFY(dashboard->panelsSideBySide());

        // Both a recent row and the link of the panel ask for "invoices", which accounts for the
        // first two keys in the list below; the five quick actions add the rest in their order.
        dashboard->findChildren<QPushButton*>(QStringLiteral("recentInvoiceRow")).first()->click();
        dashboard->findChild<QPushButton*>(QStringLiteral("panelTrailing"))->click();
        QStringList quick;
        for (auto* button : dashboard->findChildren<QPushButton*>(QStringLiteral("desktopActionButton"))) {
            quick << button->findChild<ElidedLabel*>(QStringLiteral("actionLabel"))->text();
            button->click();
        }
        QCOMPARE(quick, (QStringList{"New Sale", "Add Product", "New Customer", "Add Expense", "Reports"}));
        QCOMPARE(navigated, (QStringList{"invoices", "invoices", "sales", "inventory", "customers", "expenses",
                                         "reports"}));

        // At 700 pixels there is no longer room for two panels in a row. The new arrangement
        // follows the resize event, so it is polled.
        m_window->resize(700, 640);
        QTRY_VERIFY(!dashboard->panelsSideBySide());
    }

    // In Arabic the recent invoices' dates and totals, written left to
    // right, are drawn under their Arabic headings: flush with the same edge.
    void theRecentInvoicesSitUnderTheirHeadingsInArabic()
    {
        const RecordList sales = {rec(R"({"date":"2026-03-05T09:00:00.000","total":40.0,"customerName":"Sara"})")};
        auto* dashboard = new MerchantDashboardDesktop(QStringLiteral("ar"), QStringLiteral("USD"), QString(), QString(),
                                                       {}, sales, 0.0, {}, {}, {}, m_window.get());
        // Set on the window before it is shown, so the dashboard inherits it and is laid out from
        // right to left.
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_window->resize(1280, 800);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(dashboard);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
        // Where a label's ink lies across the window.
        const QImage seen = m_window->grab().toImage();
        const auto ink = [&](QWidget* label) {
            const QRect area(label->mapTo(m_window.get(), QPoint()), label->size());
            // The two ends start swapped, so the first dark pixel sets both of them. If nothing
            // dark is found, left stays greater than right.
            int left = area.right(), right = area.left();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (seen.pixelColor(x, y).lightness() < 170) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            }
            return std::pair{left, right};
        };
        const auto labelOf = [dashboard](const QString& text) {
            for (auto* label : dashboard->findChildren<QLabel*>())
                if (label->text() == text)
                    return label;
            // Gives null when no label has the text, so a changed translation shows up as a failed
            // check and not as a crash.
            return static_cast<QLabel*>(nullptr);
        };
        QLabel* dateHeading = labelOf(LedgioLocalizations::t(QStringLiteral("ar"), QStringLiteral("dashboard.date")));
        QLabel* totalHeading = labelOf(LedgioLocalizations::t(QStringLiteral("ar"), QStringLiteral("dashboard.total")));
        QVERIFY(dateHeading && totalHeading);
        const auto [dateLeft, dateRight] = ink(dashboard->findChild<QLabel*>(QStringLiteral("recentDate")));
        const auto [totalLeft, totalRight] = ink(dashboard->findChild<QLabel*>(QStringLiteral("recentTotal")));
        // The date is compared with its heading at the right end and the total at the left end. A
        // difference of up to 12 pixels is accepted, since the glyphs of different texts do not
        // begin at exactly the same distance from the edge.
        QVERIFY2(qAbs(dateRight - ink(dateHeading).second) <= 12,
                 qPrintable(QStringLiteral("date ends at %1, its heading at %2").arg(dateRight).arg(ink(dateHeading).second)));
        QVERIFY2(qAbs(totalLeft - ink(totalHeading).first) <= 12,
                 qPrintable(QStringLiteral("total starts at %1, its heading at %2").arg(totalLeft).arg(ink(totalHeading).first)));
    }

    void theWideFrameShowsTheDashboardAndOpensTheInvoices()
    {
        // The frame loads its own lists from the store, so the data must be written before it is
        // created. m_lists takes no part in this test.
        await(LocalDb::instance().setString(
            "ledgio_sales", R"([{"invoiceName":"Ali","total":150,"paymentStatus":"partial","date":"2026-03-05T09:00:00.000"}])"));
        await(LocalDb::instance().setString("ledgio_inventory", R"([{"name":"Tea","quantity":2,"lowStockThreshold":5}])"));
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* frame = new MerchantScreen(*m_state, m_window.get());
        layout->addWidget(frame);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->findChild<MerchantDashboardDesktop*>());
        // At this width the dashboard takes the place of the cards, so the two must not exist side
        // by side.
        QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("card_invoices")));
        QWidget* lowStock = nullptr;
        // 2 left against a threshold of 5 makes the product low, and with that the card becomes
        // tappable and has a key to be found by.
        for (auto* card : m_window->findChildren<QWidget*>(QStringLiteral("kpiCard")))
            if (card->property("kpiKey").toString() == QLatin1String("inventory:low"))
                lowStock = card;
        QVERIFY(lowStock);
        QCOMPARE(lowStock->accessibleName(), QStringLiteral("Low Stock: 1"));

        m_window->findChild<QPushButton*>(QStringLiteral("panelTrailing"))->click();
        InvoicesScreen* screen = nullptr;
        QTRY_VERIFY((screen = m_window->findChild<InvoicesScreen*>()) != nullptr);
        // The frame has created the screen, so it is handed to the helpers here; view() would
        // otherwise go through a null pointer.
        m_screen = screen;
        QTRY_VERIFY(view()->isVisible());
        QVERIFY(clickAction(0, InvoiceRowDelegate::Action::MarkPaid));
        // The whole stored text is compared: the status changes in place, paidAmount is appended
        // after the date, and no other field is added or rewritten.
        QTRY_COMPARE(stored("ledgio_sales"),
                     QStringLiteral(R"([{"invoiceName":"Ali","total":150,"paymentStatus":"paid",)"
                                    R"("date":"2026-03-05T09:00:00.000","paidAmount":150.0}])"));

        // Narrow: the cards again.
        Navigator::find(m_window.get())->maybePop();
        m_window->resize(800, 640);
        QTRY_VERIFY(m_window->findChild<QPushButton*>(QStringLiteral("card_invoices")));
        QTRY_VERIFY(!m_window->findChild<MerchantDashboardDesktop*>());
    }

    // In French the dashboard and the invoices list show money and dates in
    // the one form of the language: groups of three split by a no-break
    // space, a decimal comma, the day first.
    void theFrenchScreensShowOneFormOfMoneyAndDates()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 18, 0));
        await(m_state->setLanguage(QStringLiteral("fr")));
        // The state is shared by all tests, and a failed check returns early, so English is
        // restored by a guard and not by a last line.
        const auto english = qScopeGuard([this] { await(m_state->setLanguage(QStringLiteral("en"))); });
        await(LocalDb::instance().setString(
            "ledgio_sales", R"([{"invoiceName":"Ali","total":3751.5,"paymentStatus":"paid","date":"2026-03-05T09:00:00.000"},)"
                            R"({"invoiceName":"Sara","total":2.0,"paymentStatus":"paid","date":"2026-03-04T10:30:00.000"}])"));
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* frame = new MerchantScreen(*m_state, m_window.get());
        layout->addWidget(frame);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MerchantDashboardDesktop* dashboard = nullptr;
        QTRY_VERIFY((dashboard = m_window->findChild<MerchantDashboardDesktop*>()) != nullptr);

        // The space between the groups of digits is U+00A0. An ordinary space looks the same in a
        // failure message but does not compare equal.
        const QString nb(QChar(0x00A0));
        const auto ltr = [](const QString& run) { return QChar(0x2066) + run + QChar(0x2069); };
        const QString todaySales = LedgioLocalizations::t(QStringLiteral("fr"), QStringLiteral("dashboard.today_sales"));
        QStringList figures;
        for (auto* card : dashboard->findChildren<QWidget*>(QStringLiteral("kpiCard")))
            figures << card->accessibleName();
        // Only the first sale is of the fixed day, so today's figure is its total: 3751.5 is
        // filled up to two decimals, while the whole amount 2.0 appears below as "2" without any.
        QVERIFY2(figures.contains(todaySales + QStringLiteral(": 3") + nb + QStringLiteral("751,50 USD")),
                 qPrintable(figures.join(QLatin1Char('|'))));
        QStringList dates;
        QStringList totals;
        for (auto* row : dashboard->findChildren<QPushButton*>(QStringLiteral("recentInvoiceRow"))) {
            dates << row->findChild<QLabel*>(QStringLiteral("recentDate"))->text();
            totals << row->findChild<QLabel*>(QStringLiteral("recentTotal"))->text();
        }
        QCOMPARE(dates, (QStringList{ltr(QStringLiteral("05/03/2026")), ltr(QStringLiteral("04/03/2026"))}));
        QCOMPARE(totals, (QStringList{ltr(QStringLiteral("3") + nb + QStringLiteral("751,50 USD")), ltr(QStringLiteral("2 USD"))}));
        // Only the end is compared, which leaves open what the top bar writes before the date.
        QVERIFY(dashboard->findChild<QLabel*>(QStringLiteral("topbarDate"))->text().endsWith(QStringLiteral("05/03/2026")));

        // The list the dashboard opens shows the same forms.
        m_window->findChild<QPushButton*>(QStringLiteral("panelTrailing"))->click();
        InvoicesScreen* screen = nullptr;
        QTRY_VERIFY((screen = m_window->findChild<InvoicesScreen*>()) != nullptr);
        m_screen = screen;
        QTRY_VERIFY(view()->isVisible());
        // All the texts of both rows are gathered, so the checks do not depend on which column
        // holds the date or the total.
        QStringList listed;
        for (int column = 0; column < view()->model()->columnCount(); ++column)
            listed << cell(0, column) << cell(1, column);
        QVERIFY2(listed.contains(QStringLiteral("05/03/2026")), qPrintable(listed.join(QLatin1Char('|'))));
        QVERIFY2(listed.contains(QStringLiteral("3") + nb + QStringLiteral("751,50 USD")), qPrintable(listed.join(QLatin1Char('|'))));
        QVERIFY2(listed.contains(QStringLiteral("2 USD")), qPrintable(listed.join(QLatin1Char('|'))));
        // No figure in the other languages' forms.
        for (const QString& text : listed)
            QVERIFY2(!text.contains(QStringLiteral("3,751")) && !text.contains(QStringLiteral("3751")) && !text.contains(QStringLiteral("2026-")),
                     qPrintable(text));
    }
};

// Creates the application object and runs the private slots in the order they are declared. The
// generated file included below belongs to it: a Q_OBJECT class defined in a .cpp file needs its
// meta-object code compiled in the same place.
QTEST_MAIN(SavedInvoicesTest)
#include "test_saved_invoices.moc"
