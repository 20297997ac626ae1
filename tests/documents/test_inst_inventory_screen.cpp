// The institution's products page: adding, editing and deleting products
// through the sheet and the rows, the figures for each role, the search, and
// what it does over a stored list it cannot read.
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/local_db.h"
#include "core/number_text.h"
#include "documents/inst_product_list_model.h"
#include "documents/screens/inst_inventory_screen.h"
#include "documents/screens/inst_product_sheet.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/navigator.h"
#include "kit/row_roles.h"
#include "kit/theme.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"

#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }

// An absent key reads back as the text "<absent>", so a comparison with an expected list fails
// with a readable difference instead of dereferencing an empty optional.
QString stored()
{
    const auto text = await(store().getString("inst_products"));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

void put(const QString& text) { await(store().setString("inst_products", text.toStdString())); }

// Stored in the order Pen, Ink, Paper, while the page lists them by name. Value at buy price: 10×0
// + 5×3 + 2×2.5 = 20; at sell price: 12×0 + 8×3 + 3×2.5 = 31.50; the profit is the difference,
// 11.50. Ink sits exactly on its minimum and Paper has no minimum at all.
const QString kShelf = QStringLiteral(
        R"([{"id":"1","name":"Pen","code":"P1","unit":"","buyPrice":10.0,"sellPrice":12.0,"qty":0.0,"minQty":0.0},)"
        R"({"id":"2","name":"Ink","category":"Office","unit":"kg","buyPrice":5.0,"sellPrice":8.0,"qty":3.0,"minQty":3.0},)"
        R"({"id":"3","name":"Paper","buyPrice":2.0,"sellPrice":3.0,"qty":2.5}])");

}  // namespace

// The platform and the app state are made once for the whole run; the window, the session and the
// stores are set up anew around each test. A test puts its list in the store first and then calls
// open(), because the page reads the store as it loads. Results are read from two sides: what the
// page shows, and the exact JSON text left in the store.
class InstInventoryScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it dangles once the window is reset and is valid again
    // after the next open().
    InstInventoryScreen* m_screen = nullptr;

    InstInventoryScreen* open()
    {
        m_window = screenWindow(QSize(1000, 640));
        Navigator::attach(m_window.get());
        m_screen = new InstInventoryScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(m_screen);
        showExposed(m_window.get());
        // A page that has already finished loading will not send the signal again, and waiting for
        // it would use up the whole timeout. The outcome of the wait is not checked here; a load
        // that never ends shows in the test's own comparisons.
        if (m_screen->isLoading()) {
            QSignalSpy loaded(m_screen, &InstInventoryScreen::loaded);
            loaded.wait(LEDGIO_TEST_WAIT_MS);
        }
        return m_screen;
    }

    // Looked up afresh on each call, since a sheet goes away after a successful save. Null means
    // that no sheet is open, which tests also use to see that it closed.
    InstProductSheet* sheet() { return topSheet<InstProductSheet>(m_window.get()); }

    void fill(const QString& field, const QString& text)
    {
        auto* line = sheet()->findChild<QLineEdit*>(field);
        QVERIFY(line);
        line->setFocus();
        // Typed keys then replace what the sheet was filled with: without the selection, a
        // quantity of 5 edited to 7 could become 57.
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    QString tagAt(int row) const
    {
        return m_screen->view()->model()->index(row, InstProductListModel::StockColumn).data(RowRoles::Tag).toString();
    }
    QString subAt(int row) const
    {
        return m_screen->view()->model()->index(row, InstProductListModel::NameColumn).data(RowRoles::SubText).toString();
    }

    // The spy is made after the press that causes the reload, so this works for a reload that ends
    // in the event loop, not for one that ends within the click itself.
    void waitForReload()
    {
        QSignalSpy loaded(m_screen, &InstInventoryScreen::loaded);
        QVERIFY(loaded.wait(LEDGIO_TEST_WAIT_MS));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_state = startEnglishState();
    }
    // Taken down in the reverse order of creation: the window holds a screen that refers to the
    // state, and the state was started on the platform.
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_platform.reset();
    }
    // Needed before each test and not just once, because a test may leave a seller's session
    // behind.
    void init() { await(m_state->setOwnerSession()); }
    // The window goes before the stores are wiped, so no open page is left over emptied stores.
    // The clock is released as well, or the next test would run at this one's fixed time.
    void cleanup()
    {
        m_window.reset();
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // Products that cannot be read from the store are not shown as none:
    // the page says why, and the stored list is untouched.
    void aReadThatFailsSaysWhy()
    {
        put(kShelf);
        {
            // The block bounds the saboteur's life: it starts after the list is put, and is gone
            // before stored() needs to read the same store again.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseReads();
            open();
            // A failed read must end the loading state too, or the page would wait forever.
            QVERIFY(!m_screen->isLoading());
            const QString why = QStringLiteral("The products could not be read; what is shown may be out of date.");
            QCOMPARE(m_screen->emptyText(), QStringLiteral("📦\n") + why);
            QTRY_COMPARE(snackTextIn(m_window.get()), why);
        }
        QCOMPARE(stored(), kShelf);
    }

    void aNewProductIsStoredOnceWithItsAmountsAsReals()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 14));
        open();
        QCOMPARE(m_screen->emptyText(), QStringLiteral("📦\nNo products yet"));
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("addProductButton")), Qt::LeftButton);
        QTRY_VERIFY(sheet());
        fill(QStringLiteral("productName"), QStringLiteral("Pen"));
        fill(QStringLiteral("productCode"), QStringLiteral("P1"));
        fill(QStringLiteral("productBuy"), QStringLiteral("10"));
        fill(QStringLiteral("productSell"), QStringLiteral("12"));
        fill(QStringLiteral("productQty"), QStringLiteral("5"));
        // Kept in a variable so that both clicks go to the same button, whatever the first one
        // does to the sheet.
        QPushButton* save = sheet()->saveButton();
        // Made before the first click, so that a quick reload is not missed.
        QSignalSpy loaded(m_screen, &InstInventoryScreen::loaded);
        QTest::mouseClick(save, Qt::LeftButton);
        Clock::advance(1000);  // a second product would get another id
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(loaded.wait(LEDGIO_TEST_WAIT_MS));
        // The id is the time of the first press in microseconds. The clock has moved on by now, so
        // finding this id alone in the list shows that the second press stored nothing.
        const QString id = QString::number(DateTime::fromLocalParts(2026, 3, 5, 14).microsSinceEpoch());
        // The minimum was left blank and is stored as 0.0; the typed "10" becomes 10.0, not the
        // integer 10.
        QCOMPARE(stored(), QStringLiteral(R"([{"id":"%1","name":"Pen","code":"P1","category":"","unit":"","buyPrice":10.0,)"
                                          R"("sellPrice":12.0,"qty":5.0,"minQty":0.0,"notes":"","status":"active",)"
                                          R"("createdAt":"2026-03-05T14:00:00.000"}])").arg(id));
        QTRY_VERIFY(!sheet());
        QCOMPARE(m_screen->figureText(QStringLiteral("count")), QStringLiteral("1"));
    }

    void theOwnersEditAndDeleteAreStamped()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 6, 9));
        put(QStringLiteral(R"([{"id":"1","name":"Pen","buyPrice":10.0,"sellPrice":12.0,"qty":5.0}])"));
        open();
        clickRecordAction(m_screen->view(), 0, InstProductListModel::ActionsColumn, RecordRowDelegate::Action::Edit);
        QTRY_VERIFY(sheet());
        fill(QStringLiteral("productQty"), QStringLiteral("7"));
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        waitForReload();
        // The edit also writes the fields the stored record lacked: minQty, notes and status. For
        // the owner modifiedBy is an empty text, unlike deletedBy further down.
        QVERIFY(stored().endsWith(QStringLiteral(R"("qty":7.0,"minQty":0.0,"notes":"","status":"active",)"
                                                 R"("modifiedBy":"","modifiedAt":"2026-03-06T09:00:00.000"}])")));

        clickRecordAction(m_screen->view(), 0, InstProductListModel::ActionsColumn, RecordRowDelegate::Action::Delete);
        ConfirmDeleteDialog* dialog = nullptr;
        // The assignment sits inside the macro because the lookup is repeated until the dialog has
        // appeared.
        QTRY_VERIFY((dialog = m_window->findChild<ConfirmDeleteDialog*>()));
        QCOMPARE(dialog->text(), QStringLiteral("Delete this product? It can be restored from trash."));
        QSignalSpy deleted(m_screen, &InstInventoryScreen::deleteFinished);
        dialog->deleteButton()->click();
        QVERIFY(deleted.wait(LEDGIO_TEST_WAIT_MS));
        // A deleted product stays in the list with its status changed and the stamps of the
        // earlier edit kept; the page merely stops showing it.
        QVERIFY(stored().endsWith(QStringLiteral(R"("status":"deleted","modifiedBy":"","modifiedAt":"2026-03-06T09:00:00.000",)"
                                                 R"("deletedBy":"owner","deletedAt":"2026-03-06T09:00:00.000"}])")));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Moved to trash"));
        QTRY_COMPARE(m_screen->emptyText(), QStringLiteral("📦\nNo products yet"));
    }

    // The first attempt breaks two rules at once, equal prices and a name already taken, and the
    // price is the one reported. With the price at 12 the name is refused: " pen " and "Pen" count
    // as the same, blanks at the ends and case aside.
    void theSheetShowsItsFirstRefusal()
    {
        put(QStringLiteral(R"([{"id":"1","name":" pen ","buyPrice":1.0,"sellPrice":2.0}])"));
        open();
        m_screen->showAdd();
        QTRY_VERIFY(sheet());
        fill(QStringLiteral("productName"), QStringLiteral("Pen"));
        fill(QStringLiteral("productBuy"), QStringLiteral("10"));
        fill(QStringLiteral("productSell"), QStringLiteral("10"));
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet()->errorText(), QStringLiteral("Sell price cannot equal buy price"));
        fill(QStringLiteral("productSell"), QStringLiteral("12"));
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        QCOMPARE(sheet()->errorText(), QStringLiteral("A product with the same name already exists"));
        // The stored name keeps its blanks: they are ignored for the comparison, not cleaned up in
        // the store.
        QVERIFY(stored().startsWith(QStringLiteral(R"([{"id":"1","name":" pen ")")));
    }

    void rowsAndFiguresFollowTheRole()
    {
        put(kShelf);
        open();
        // Rows are Ink, Paper, Pen. Ink has 3 with a minimum of 3, so reaching the minimum already
        // counts as low. Paper has no minimum and no warning. Pen has 0 and a minimum of 0, and is
        // reported as out of stock rather than low.
        QCOMPARE(tagAt(0), QStringLiteral("3 kg  ·  Low stock"));
        QCOMPARE(tagAt(1), QStringLiteral("2.5"));
        QCOMPARE(tagAt(2), QStringLiteral("0  ·  Out of stock"));
        const QModelIndex out = m_screen->view()->model()->index(2, InstProductListModel::StockColumn);
        QCOMPARE(out.data(RowRoles::TagColor).value<QColor>(), LedgioTheme::colour(ColourRole::DangerText));
        QVERIFY(subAt(2).contains(QStringLiteral("Buy price: ")));
        QCOMPARE(m_screen->figureText(QStringLiteral("buy")), isolatedLtr(QStringLiteral("20 USD")));
        QCOMPARE(m_screen->figureText(QStringLiteral("profit")), isolatedLtr(QStringLiteral("11.50 USD")));

        // The search hides rows, never the figures.
        QTest::keyClicks(m_window->findChild<QLineEdit*>(QStringLiteral("productSearch")), QStringLiteral("office"));
        // "office" matches Ink through its category, in another case.
        QCOMPARE(m_screen->view()->model()->rowCount(), 1);
        QCOMPARE(m_screen->figureText(QStringLiteral("count")), QStringLiteral("3"));
        QCOMPARE(m_screen->figureText(QStringLiteral("sell")), isolatedLtr(QStringLiteral("31.50 USD")));

        // The session changes under the open page, which has to hide the buying figures without
        // being opened again.
        await(m_state->setSellerSession(QStringLiteral("Sami"), QStringLiteral("LDG-0000-0001")));
        QTRY_COMPARE(m_screen->figureText(QStringLiteral("buy")), QStringLiteral("•••••• 🔒"));
        QCOMPARE(m_screen->figureText(QStringLiteral("profit")), QStringLiteral("•••••• 🔒"));
        // The search text outlives the change of role, so row 0 is still Ink.
        QTRY_COMPARE(m_screen->view()->model()->rowCount(), 1);
        QVERIFY(!subAt(0).contains(QStringLiteral("Buy price")));
        QVERIFY(subAt(0).contains(QStringLiteral("Sell price: ")));
    }

    // The id is a number where a text is expected, so the entry cannot be taken as a product.
    // Saving over such a list would lose it; the save is refused instead, and the sheet stays open
    // with its button enabled for another try.
    void aListOfOtherKindsIsShownEmptyAndNotWrittenOver()
    {
        const QString text = QStringLiteral(R"([{"id":5}])");
        put(text);
        open();
        QCOMPARE(m_screen->emptyText(), QStringLiteral("📦\nNo products yet"));
        m_screen->showAdd();
        QTRY_VERIFY(sheet());
        fill(QStringLiteral("productName"), QStringLiteral("Pen"));
        fill(QStringLiteral("productBuy"), QStringLiteral("10"));
        fill(QStringLiteral("productSell"), QStringLiteral("12"));
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet()->errorText().contains(QStringLiteral("Nothing was changed")));
        QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
        QVERIFY(sheet()->saveButton()->isEnabled());
        QCOMPARE(stored(), text);
    }
};

QTEST_MAIN(InstInventoryScreenTest)
#include "test_inst_inventory_screen.moc"
