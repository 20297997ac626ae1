// The products screen: the list model (search, low-stock filter, what each
// role sees of prices), the form's save rules and the screen's actions.
#include "core/number_text.h"
#include "kit/field_problem.h"
#include "merchant/inventory_item.h"
#include "merchant/inventory_list_model.h"
#include "merchant/product_results_model.h"
#include "merchant/product_form_rules.h"
#include "core/platform/preferences.h"
#include "core/app_state.h"
#include "merchant/screens/inventory_password_gate.h"
#include "merchant/screens/inventory_screen.h"
#include "merchant/screens/product_form_sheet.h"
#include "merchant/screens/inventory_row_delegate.h"
#include "merchant/inventory_password_service.h"
#include "core/local_db.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QFloat16>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>

using namespace ledgio;
using namespace ledgio::test;

namespace {
// Builds the four products that most tests start from, and the expected counts rest on their
// order. Three are live: Pear is marked deleted but stays in the list, so a model shows Banana, at
// position 3, in row 2. The gaps matter too: "Green apple " ends in a blank and has a third sell
// price without a second, while Banana has neither a sell price nor a sold count.
RecordList shop()
{
    return {
        Json::parse(R"({"name":"Apple","barcode":"A1","buyPrice":2.0,"sellPrice":3.5,"quantity":10,"sold":3})"),
        Json::parse(R"({"name":"Green apple ","barcode":"","buyPrice":1.0,"sellPrice":2.0,"sellPrice3":4.0,"quantity":2,"sold":2.0,"lowStockThreshold":1})"),
        Json::parse(R"({"name":"Pear","barcode":"P","buyPrice":12.0,"sellPrice":15.0,"quantity":1,"status":"deleted"})"),
        Json::parse(R"({"name":"Banana","buyPrice":1,"quantity":1})"),
    };
}

// A user's text as lists show it: in a first-strong isolate.
QString isolated(const QString& text)
{
    // U+2068 opens a first-strong isolate and U+2069 closes it, so the text takes its direction
    // from its own first strong letter and doesn't disturb what stands beside it.
    return QChar(0x2068) + text + QChar(0x2069);
}

// Wraps each text separately and keeps the order. An empty list stays empty, so it compares equal
// to names() on a model that shows no rows.
QStringList isolated(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts)
        out << isolated(text);
    return out;
}

// Reads the product column through the model's display data, top to bottom, so a comparison with
// it checks the filter, the order and the isolates around the names at once.
QStringList names(const InventoryListModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, InventoryListModel::ProductColumn).data().toString();
    return list;
}

// The row counts the rows now shown, not positions in the record list. It shifts when a search or
// filter is set and skips deleted products.
QString cell(const InventoryListModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

// Fills only the fields nearly every save needs. Barcode, the second and third sell prices and the
// low-stock level keep the form's defaults, and a test that needs them sets them afterwards.
ProductForm form(const QString& name, const QString& buy, const QString& sell, const QString& quantity = {})
{
    ProductForm f;
    f.name = name;
    f.buyPrice = buy;
    f.sellPrice = sell;
    f.quantity = quantity;
    return f;
}
}  // namespace

// Qt Test runs the private slots: initTestCase() once, then init() and cleanup() around each test
// function, or around each row where a slot of the same name ending in _data supplies rows. QFETCH
// picks up a row's columns by name. The platform is shared by the whole run, while the application
// state is made anew for each test.
class ProductsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Replaced in init(), so a language or preference that one test sets in it is not carried into
    // the next.
    std::unique_ptr<AppState> m_state;

private Q_SLOTS:
    // The test platform is made before the database is first touched, and the migration is awaited
    // so that no test starts ahead of it.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // The order counts: preferences are reset first, then the one flag is written, and only then
    // is a new state made to load them. English is set last, because the texts most tests expect
    // are English.
    void init()
    {
        m_platform->resetPreferences();
        QVERIFY(await(Preferences::get().setBool("inv_lock_migrated", true)));
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        QVERIFY(await(m_state->setLanguage(QStringLiteral("en"))));
    }
    void cleanup() { wipeStores(); }

    // The search is compared with the name without regard to case and may match in its middle:
    // "APP" finds both "Apple" and "Green apple ". Only live products are ever listed.
    void theSearchLooksAtNamesOnly_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none") << QString() << QStringList{"Apple", "Green apple ", "Banana"};
        QTest::newRow("any case") << QStringLiteral("APP") << QStringList{"Apple", "Green apple "};
        // Blanks in the search are not trimmed: "apple " needs a blank after the word, which the
        // stored "Green apple " has and "Apple" does not.
        QTest::newRow("trailing blank") << QStringLiteral("apple ") << QStringList{"Green apple "};
        // "A1" is Apple's barcode, so an empty result shows that the code is not searched.
        QTest::newRow("not the code") << QStringLiteral("A1") << QStringList{};
        QTest::newRow("not deleted") << QStringLiteral("pear") << QStringList{};
    }
    void theSearchLooksAtNamesOnly()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        const RecordList items = shop();
        // The model is given the list's address, so the list is declared first and outlives it.
        InventoryListModel model(&items);
        model.setSearch(search);
        QCOMPARE(names(model), isolated(shown));
    }

    // Sets the low-stock filter and then checks that the count and the two stock values still
    // cover the three live products, not just the one row left in view.
    void figuresCountLiveProductsWhateverIsShown()
    {
        RecordList items = shop();
        InventoryListModel model(&items);
        model.setViewer(QStringLiteral("en"), QStringLiteral("USD"), true);
        model.setLowStockOnly(true);
        // Green apple has 2 - 2 = 0 units left and a level of 1. Banana has a single unit left but
        // no level of its own, so it does not count as low.
        QCOMPARE(names(model), isolated(QStringList{"Green apple "}));
        QCOMPARE(model.liveCount(), 3);
        // 2 x 7 + 1 x 0 + 1 x 1 at buy price; 3.5 x 7 + 0 at sell price.
        QCOMPARE(model.buyValueText(), QStringLiteral("15 USD"));
        // The exact sum is 24.5, which the card rounds up to 25. Banana adds nothing because it
        // has no sell price.
        QCOMPARE(model.sellValueText(), QStringLiteral("25 USD"));
        // Row 0 is Green apple here, since the filter has removed Apple. Its sold count is stored
        // as 2.0, yet the difference shows as a plain whole number.
        QCOMPARE(cell(model, 0, InventoryListModel::RemainingColumn), QStringLiteral("0"));
    }

    // The stock's value at buy and at sell price is the sum, in whole
    // cents, of each product's shown price times its units on hand, however
    // the prices multiply and add as binary fractions; the two cards show
    // it to the nearest whole number.
    void theStockValueIsTheSumOfTheShownRows_data()
    {
        QTest::addColumn<QStringList>("products");  // "buy sell units" each
        QTest::addColumn<QStringList>("values");    // at buy and sell price, then the two cards
        // At buy price 0.30 + 2.01 = 2.31 and at sell price 0.31 + 2.02 = 2.33, and both cards
        // show 2.
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30 0.31 1", "2.01 2.02 1"}
                                       << QStringList{"2.31", "2.33", "2 USD", "2 USD"};
        // 0.1 has no exact binary form: ten of them added as plain doubles give
        // 0.9999999999999999, where the row expects 1.00.
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1 0.2 1"))
                                       << QStringList{"1.00", "2.00", "1 USD", "2 USD"};
        // The cards round to the nearest whole, so 0.30 shows as 0 USD and 0.60 as 1 USD.
        QTest::newRow("three units of 0.1") << QStringList{"0.1 0.2 3"} << QStringList{"0.30", "0.60", "0 USD", "1 USD"};
        // Each price is rounded to cents before it is multiplied: 1.005 becomes 1.01, times 3 is
        // 3.03, and 0.125 becomes 0.13, together 3.16. Multiplying first would give 3.015 + 0.125
        // = 3.14. At sell price it is 1.02 x 3 + 0.14 = 3.20.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005 1.015 3", "0.125 0.135 1"}
                                                  << QStringList{"3.16", "3.20", "3 USD", "3 USD"};
        // Cents must survive beside very large sums: 999999999.99 x 999 is 998999999990.01, and
        // 0.01 x 999 = 9.99 brings it to exactly 999000000000.00. At sell price the 19.98 left
        // over the round figure rounds to 20 on the card.
        QTest::newRow("near the limit") << QStringList{"999999999.99 1000000000 999", "0.01 0.02 999"}
                                        << QStringList{"999000000000.00", "999000000019.98", "999,000,000,000 USD",
                                                       "999,000,000,020 USD"};
    }
    // Builds the stock through the form's own save rules, so that the values are computed from
    // records as the form stores them, and then compares the plain sums and the two card texts
    // with the row.
    void theStockValueIsTheSumOfTheShownRows()
    {
        QFETCH(QStringList, products);
        QFETCH(QStringList, values);
        RecordList items;
        for (qsizetype i = 0; i < products.size(); ++i) {
            const QStringList figures = products[i].split(QLatin1Char(' '));
            // No position means a new product is appended. The names P0, P1 and so on differ
            // because a repeated name would be refused as a duplicate.
            const auto outcome = ProductFormRules::save(
                items, form(QStringLiteral("P%1").arg(i), figures[0], figures[1], figures[2]), std::nullopt,
                QStringLiteral("en"));
            QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
        }
        const double buy = InventoryItem::valueAtBuyPrice(items);
        const double sell = InventoryItem::valueAtSellPrice(items);
        QCOMPARE(buy, centsExact(buy));
        QCOMPARE(sell, centsExact(sell));
        InventoryListModel model(&items);
        model.setViewer(QStringLiteral("en"), QStringLiteral("USD"), true);
        QCOMPARE(model.rowCount(), int(products.size()));
        // The four texts follow the order of the values column. formatAmount() gives ungrouped
        // digits with two decimals, while the cards group thousands. The outer parentheses keep
        // the commas inside the braces from splitting the macro's arguments.
        QCOMPARE((QStringList{formatAmount(buy, 2), formatAmount(sell, 2), model.buyValueText(), model.sellValueText()}),
                 values);
    }

    // Walks one model through its viewers: first one who may see buy prices, in English and
    // Arabic, then one who may not, and last the same viewer with prices hidden. The settings
    // build on each other, so the order of the steps matters.
    void pricesByRoleAndHiding()
    {
        const RecordList items = shop();
        InventoryListModel model(&items);
        model.setViewer(QStringLiteral("en"), QStringLiteral("USD"), true);
        QCOMPARE(cell(model, 0, InventoryListModel::BuyPriceColumn), QStringLiteral("2 USD"));
        QCOMPARE(cell(model, 2, InventoryListModel::BuyPriceColumn), QStringLiteral("1 USD"));
        // The numbers count the lines shown, not the stored keys: Green apple has a first and a
        // third sell price and no second, so its 4 USD stands as number 2.
        QCOMPARE(cell(model, 1, InventoryListModel::SellPriceColumn), QStringLiteral("1: 2 USD\n2: 4 USD"));
        // A product without a sell price still gets its first line, with 0.
        QCOMPARE(cell(model, 2, InventoryListModel::SellPriceColumn), QStringLiteral("1: 0 USD"));
        // In Arabic each price keeps its own order ("1: 2 USD", not "USD 2 :1").
        model.setViewer(QStringLiteral("ar"), QStringLiteral("USD"), true);
        QCOMPARE(cell(model, 0, InventoryListModel::BuyPriceColumn), isolatedLtr(QStringLiteral("2 USD")));
        // Each line has its own isolate and the line break stays outside, so one price's direction
        // cannot reach into the next.
        QCOMPARE(cell(model, 1, InventoryListModel::SellPriceColumn),
                 isolatedLtr(QStringLiteral("1: 2 USD")) + QLatin1Char('\n') + isolatedLtr(QStringLiteral("2: 4 USD")));
        model.setViewer(QStringLiteral("en"), QStringLiteral("USD"), true);

        model.setViewer(QStringLiteral("en"), QStringLiteral("USD"), false);
        // The last argument of setViewer() decides whether buy prices are readable. Without it the
        // cell and the buy total carry the lock, while the sell total stays in sight.
        QCOMPARE(cell(model, 0, InventoryListModel::BuyPriceColumn), QStringLiteral("•••••• 🔒"));
        QCOMPARE(model.buyValueText(), QStringLiteral("•••••• 🔒"));
        QCOMPARE(model.sellValueText(), QStringLiteral("25 USD"));

        model.setHidePrices(true);
        // Hiding takes precedence over the lock: the same cell that showed dots and a lock now
        // shows a dash.
        QCOMPARE(cell(model, 0, InventoryListModel::BuyPriceColumn), QStringLiteral("—"));
        // With prices hidden only the first sell price remains, so Green apple loses its second
        // line. The totals turn to dots for buying and selling alike, but the number of products
        // stays readable.
        QCOMPARE(cell(model, 1, InventoryListModel::SellPriceColumn), QStringLiteral("1: 2 USD"));
        QCOMPARE(model.buyValueText(), QStringLiteral("•••"));
        QCOMPARE(model.sellValueText(), QStringLiteral("•••"));
        QCOMPARE(model.liveCount(), 3);
    }

    // A picture path comes with synced data: only a file inside the
    // documents folder is shown, a link in it that leads out included.
    void onlyPicturesInTheDocumentsFolderAreShown()
    {
        const QDir documents(m_platform->folders->documents());
        QVERIFY(documents.mkpath(QStringLiteral(".")));
        const QString inside = documents.filePath(QStringLiteral("product_img_1.png"));
        QFile file(inside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        // This folder deletes itself with its content at the end of the test, so the file outside
        // still exists while the model is asked about it.
        QTemporaryDir outsideFolder;
        const QString outside = outsideFolder.filePath(QStringLiteral("secret.png"));
        QFile secret(outside);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        const QString link = documents.filePath(QStringLiteral("product_img_2.png"));
        // QFile::link() fails if the name is already taken, so a link left in the documents folder
        // has to go first.
        QFile::remove(link);
        // The link's own path lies inside the documents folder and only its target is outside.
        // Comparing paths as text would let it pass; the model has to follow it to refuse it.
        QVERIFY(QFile::link(outside, link));
        // One record for each case: a real file inside, an absolute path elsewhere, a link that
        // leads out, and a path inside the folder where no file exists.
        const RecordList items{Json{{"name", "apple"}, {"imagePath", inside.toStdString()}},
                               Json{{"name", "bread"}, {"imagePath", "/etc/passwd"}},
                               Json{{"name", "cake"}, {"imagePath", link.toStdString()}},
                               Json{{"name", "dates"}, {"imagePath", documents.filePath("missing.png").toStdString()}}};
        InventoryListModel model(&items);
        QCOMPARE(model.index(0, 0).data(InventoryListModel::ImagePathRole).toString(), inside);
        // The three refusals look alike to the caller: an empty path, with nothing to tell a
        // missing file from one outside the folder.
        for (int row : {1, 2, 3})
            QCOMPARE(model.index(row, 0).data(InventoryListModel::ImagePathRole).toString(), QString());
        // A row without a picture still has its initial, in upper case: "bread" gives "B".
        QCOMPARE(model.index(1, 0).data(InventoryListModel::InitialRole).toString(), QStringLiteral("B"));
    }

    // Each row gives a typed quantity with either the count to be stored or the refusal expected.
    // In a refused row the 0 is only a filler, which the test does not compare.
    void theQuantityIsACount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("refusal");  // empty when saved
        const QString notNumber = QStringLiteral("The quantity must be a number. Nothing was saved.");
        QTest::newRow("whole") << "5" << qint64(5) << QString();
        QTest::newRow("Arabic digits") << "١٢" << qint64(12) << QString();
        // A blank quantity is accepted and counts as none, unlike a blank buy or sell price, which
        // is refused.
        QTest::newRow("blank") << " " << qint64(0) << QString();
        // A quantity is never cut to its whole part nor stored as 0.
        QTest::newRow("fraction") << "5.5" << qint64(0) << numberProblemText(NumberProblem::NotWhole, QStringLiteral("en"));
        // The point groups thousands and the comma starts the decimals, so this reads as 1250.75.
        // It is refused for its fraction, not as something unreadable.
        QTest::newRow("French fraction") << "1.250,75" << qint64(0) << numberProblemText(NumberProblem::NotWhole, QStringLiteral("en"));
        QTest::newRow("negative") << "-3" << qint64(0) << numberProblemText(NumberProblem::Negative, QStringLiteral("en"));
        QTest::newRow("letters") << "five" << qint64(0) << notNumber;
        QTest::newRow("infinite") << "inf" << qint64(0) << notNumber;
    }
    // Edits Apple, at position 0, with the typed quantity. A refusal must name the quantity field
    // and leave the stored 10 alone; a save must replace it without touching the sold count.
    void theQuantityIsACount()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, quantity);
        QFETCH(QString, refusal);
        const bool refused = !refusal.isEmpty();
        RecordList items = shop();
        items[0]["quantity"] = 10;
        ProductForm edit = form(QStringLiteral("Apple"), QStringLiteral("2"), QStringLiteral("3.5"), typed);
        // The form carries the barcode as well, so the edit repeats the stored one to change
        // nothing but the quantity.
        edit.barcode = QStringLiteral("A1");
        // Passing the position makes this an edit: the record keeps its place, and its own
        // unchanged name does not count as a duplicate.
        const auto outcome = ProductFormRules::save(items, edit, 0, QStringLiteral("en"));
        if (refused) {
            QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Refused);
            QCOMPARE(outcome.message, refusal);
            QCOMPARE(outcome.field, ProductNumberField::Quantity);
            QCOMPARE(items[0]["quantity"], Json(10));
        } else {
            QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
            QCOMPARE(items[0]["quantity"], Json(quantity));
            // The form has no field for units sold, so the save has to carry them over from the
            // stored record.
            QCOMPARE(items[0]["sold"], Json(3));
        }
    }

    // A right-to-left override stored in a name reorders nothing: the name
    // shows its own letters in their order, isolated from what is around it.
    void namesAreShownIsolatedWithoutTheirControls()
    {
        // U+202E, the right-to-left override, would make the stored "elppa" display as "apple".
        const QString rlo(QChar(0x202E));
        // The third name holds the isolate pair U+2067 and U+2069 in its middle. Those are removed
        // too, while the Arabic word and the x remain.
        RecordList items{Json::parse(R"({"name":"\u202Eelppa","quantity":1})"),
                         Json::parse(R"({"name":"\u202Egnp.exe","quantity":1})"),
                         Json::parse(R"({"name":"تفاح \u2067x\u2069","quantity":1})")};
        InventoryListModel model(&items);
        QCOMPARE(names(model), isolated(QStringList{"elppa", "gnp.exe", QString::fromUtf8("تفاح x")}));
        // The initial comes from the first visible letter, not from the control character stored
        // in front of it.
        QCOMPARE(model.index(0, InventoryListModel::ProductColumn).data(InventoryListModel::InitialRole).toString(),
                 QStringLiteral("E"));
        // The search still finds the stored name.
        model.setSearch(QStringLiteral("gnp"));
        QCOMPARE(names(model), isolated(QStringList{"gnp.exe"}));

        // The product results of the sale and purchase searches alike.
        ProductResultsModel results(items);
        // The results are positions in the record list, and currency and language come along with
        // each call.
        results.setResults({0}, QStringLiteral("USD"), QStringLiteral("en"));
        const QString shown = results.index(0, 0).data().toString();
        QVERIFY2(shown.startsWith(isolated(QStringLiteral("elppa")) + QLatin1Char('\n')), qPrintable(shown));
        QVERIFY(!shown.contains(rlo));
        // Its price keeps its order ("3 USD") inside Arabic text.
        results.setResults({0}, QStringLiteral("USD"), QStringLiteral("ar"));
        // U+2066 opens a left-to-right isolate, so currency and figure keep their order in Arabic
        // text. The price is 0 because this record has no sell price.
        QCOMPARE(results.index(0, 0).data(ProductResultsModel::PriceTextRole).toString(),
                 QChar(0x2066) + QStringLiteral("0 USD") + QChar(0x2069));
    }

    // Stock and prices are shown up to and including 1,000,000,000,000 and become a dash beyond
    // it. The rows test both sides of that bound and differences that overflow a double or a
    // 64-bit integer. Where a row has no sell price, its line reads "1: 0 USD".
    void figuresBeyondTheBoundsShowADash_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("sellLine");
        QTest::newRow("ordinary") << R"({"quantity":5,"sold":2,"sellPrice":3.0})" << "3" << "1: 3 USD";
        // Prices show by the money rule, as the till sells them.
        QTest::newRow("a half cent") << R"({"quantity":5,"sellPrice":2.005})" << "5" << "1: 2.01 USD";
        // A price with cents shows two decimals, so 0.1 becomes 0.10, while a whole price shows
        // none.
        QTest::newRow("cents") << R"({"quantity":5,"sellPrice":0.1})" << "5" << "1: 0.10 USD";
        QTest::newRow("at the bound") << R"({"quantity":1e12,"sellPrice":1e12})" << "1000000000000"
                                      << "1: 1,000,000,000,000 USD";
        // Only the figure gives way to the dash; the line's number and the currency stay.
        QTest::newRow("huge") << R"({"quantity":1e308,"sellPrice":1e308})" << "—" << "1: — USD";
        QTest::newRow("huge negative") << R"({"quantity":-1e308,"sold":0})" << "—" << "1: 0 USD";
        // 1e308 minus -1e308 is 2e308, more than a double can hold.
        QTest::newRow("wrapping difference") << R"({"quantity":1e308,"sold":-1e308})" << "—" << "1: 0 USD";
        // Each count fits a signed 64-bit integer, whose largest value is about 9.22e18, but their
        // difference of 1.8e19 does not and would wrap to a negative number.
        QTest::newRow("large integers") << R"({"quantity":9000000000000000000,"sold":-9000000000000000000})" << "—"
                                        << "1: 0 USD";
        QTest::newRow("just beyond") << R"({"quantity":1000000000001})" << "—" << "1: 0 USD";
    }
    // Puts the same record through the products list and the product results, which must agree on
    // both the stock and the price.
    void figuresBeyondTheBoundsShowADash()
    {
        QFETCH(QString, product);
        QFETCH(QString, stock);
        QFETCH(QString, sellLine);
        Record item = Json::parse(product.toStdString());
        item["name"] = "P";
        const RecordList items{item};
        InventoryListModel model(&items);
        model.setViewer(QStringLiteral("en"), QStringLiteral("USD"), true);
        QCOMPARE(cell(model, 0, InventoryListModel::RemainingColumn), stock);
        QCOMPARE(cell(model, 0, InventoryListModel::SellPriceColumn), sellLine);
        ProductResultsModel results(items);
        results.setResults({0}, QStringLiteral("USD"), QStringLiteral("en"));
        QVERIFY(results.index(0, 0).data().toString().endsWith(QStringLiteral("Remaining: ") + stock));
        // The sale's search offers the product at the price the list shows.
        QCOMPARE(results.index(0, 0).data(ProductResultsModel::PriceTextRole).toString(),
                 QChar(0x2066) + sellLine.mid(3) + QChar(0x2069));
    }

    // Checks the calculation beneath the dashes: units on hand are quantity minus sold, held at
    // the ends of the signed 64-bit range when the true difference lies outside it.
    void stockOnHandSaturatesInsteadOfWrapping()
    {
        const auto stock = [](const char* text) { return InventoryItem::stockOnHand(Json::parse(text)); };
        QCOMPARE(stock(R"({"quantity":9000000000000000000,"sold":-9000000000000000000})"),
                 std::numeric_limits<std::int64_t>::max());
        QCOMPARE(stock(R"({"quantity":-1e308,"sold":1e308})"), std::numeric_limits<std::int64_t>::min());
        // Selling more than was stocked is an ordinary negative count and is not raised to 0.
        QCOMPARE(stock(R"({"quantity":7,"sold":9})"), std::int64_t(-2));
        // A stored count above the signed range reads as the largest count, never as -1.
        QCOMPARE(wholeNumberOf(Json::parse(R"({"sold":18446744073709551615})"), "sold"),
                 std::numeric_limits<std::int64_t>::max());
        // The sold count is already capped at the largest integer, and 0 minus that is one above
        // the smallest, so the difference itself is not capped.
        QCOMPARE(stock(R"({"quantity":0,"sold":18446744073709551615})"), -std::numeric_limits<std::int64_t>::max());
    }

    // Adds one product and compares its record as text, then tries the refusals by their message
    // keys and checks that none of them changed the list.
    void aSavedProductKeepsTheKeyOrder()
    {
        RecordList items = shop();
        ProductForm added = form(QStringLiteral("Kiwi"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"));
        // The blanks around the code are trimmed, and the record below holds "K9".
        added.barcode = QStringLiteral(" K9 ");
        // A typed 0 and a blank differ here: the second price is stored as 0.0, while the
        // untouched third price leaves no key at all. The low-stock level goes the other way, and
        // its 0 is not stored.
        added.sellPrice2 = QStringLiteral("0");
        added.lowStockThreshold = QStringLiteral("0");
        const auto outcome = ProductFormRules::save(items, added, std::nullopt, QStringLiteral("en"));
        QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
        // The new product goes to the end, after the four of shop(), with the deleted Pear
        // counted.
        QCOMPARE(outcome.position, std::size_t(4));
        // Comparing the dumped text pins the order of the keys and the kind of each number as
        // well: prices are stored with a decimal part, counts as integers, and sold starts at 0.
        QCOMPARE(QString::fromStdString(items.back().dump()),
                 QStringLiteral(R"({"name":"Kiwi","barcode":"K9","buyPrice":1.0,"sellPrice":2.0,"sellPrice2":0.0,"quantity":4,"sold":0})"));

        // The prices fail one at a time: no buy price, both the same, no sell price. "Fig" is a
        // new name, so that only the prices can be the cause.
        for (const auto& [buy, sell, key] : {std::tuple{"", "9", "buy_price_required"}, std::tuple{"5", "5", "price_equal_error"},
                                             std::tuple{"5", "", "price_error"}}) {
            const auto refused = ProductFormRules::save(items, form(QStringLiteral("Fig"), buy, sell), std::nullopt,
                                                        QStringLiteral("en"));
            QCOMPARE(refused.messageKey, QString::fromLatin1(key));
        }
        // This matches the stored "Pear" although the case differs, a blank follows and that
        // product is deleted. A deleted product therefore still holds its name.
        const auto duplicate = ProductFormRules::save(items, form(QStringLiteral("pear "), "1", "2"), std::nullopt,
                                                      QStringLiteral("en"));
        QCOMPARE(duplicate.messageKey, QStringLiteral("duplicate_item"));
        QCOMPARE(items.size(), std::size_t(5));
        // An empty name gives an outcome of its own, Nothing, rather than a refusal with a
        // message.
        QCOMPARE(ProductFormRules::save(items, form(QString(), "1", "2"), std::nullopt, QStringLiteral("en")).kind,
                 ProductFormRules::Outcome::Kind::Nothing);
    }

    // The expected column does double duty: a text that begins with a brace is the record to be
    // stored, and any other text is the message of the refusal.
    void typedNumbersInTheForm_data()
    {
        QTest::addColumn<QStringList>("fields");  // buy, sell 1, sell 2, quantity, low-stock level
        QTest::addColumn<QString>("expected");     // the record saved, or the reason of the refusal
        auto u = [](const char* text) { return QString::fromUtf8(text); };
        // Arabic-Indic digits and the Arabic decimal mark are read like Western ones: the typed
        // figures become 2, 3.5, 3, 6 and a level of 2. The level is above 0, so its key is
        // written, after sold.
        QTest::newRow("Arabic-Indic digits and mark")
            << QStringList{u("٢"), u("٣٫٥"), u("٣"), u("٦"), u("٢")}
            << R"({"name":"Kiwi","barcode":"","buyPrice":2.0,"sellPrice":3.5,"sellPrice2":3.0,"quantity":6,"sold":0,)"
               R"("lowStockThreshold":2})";
        // The comma is read as a decimal mark even with English set, and the quantity is 10 in
        // Persian digits. The blank second price and the level of 0 leave no keys.
        QTest::newRow("decimal comma")
            << QStringList{"2,5", "3,75", "", u("۱۰"), "0"}
            << R"({"name":"Kiwi","barcode":"","buyPrice":2.5,"sellPrice":3.75,"quantity":10,"sold":0})";
        // The second sell price may be left blank, but once something is typed it has to be a
        // number.
        QTest::newRow("a tier price that is no number")
            << QStringList{"2", "3", "abc", "1", "0"}
            << "This is not a number: type digits, with a point or a comma before the decimals.";
        QTest::newRow("a negative tier price") << QStringList{"2", "3", "-1", "1", "0"}
                                               << "The number cannot be negative.";
        QTest::newRow("a level with a fraction") << QStringList{"2", "3", "", "1", "2,5"}
                                                 << "This number must be whole, without a fraction.";
        // The buy price is 1e308, which a double still holds, and the sell price is 1e309, which
        // it does not. Both must be reported as too large, not compared with each other.
        QTest::newRow("an absurd price")
            << QStringList{QStringLiteral("1") + QString(308, QLatin1Char('0')), QStringLiteral("1") + QString(309, QLatin1Char('0')), "", "1", "0"}
            << "This figure is too large: amounts, prices, quantities and totals stay below 1,000,000,000,000.";
        // This is 1e13, ten times the bound. It would fit a 64-bit integer easily, so the refusal
        // comes from the rule and not from the number type.
        QTest::newRow("an absurd quantity")
            << QStringList{"2", "3", "", "10000000000000", "0"}
            << "This figure is too large: amounts, prices, quantities and totals stay below 1,000,000,000,000.";
    }
    // Starts with an empty list, so after a refusal it must still be empty, and after a save the
    // last record is the one just made.
    void typedNumbersInTheForm()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        RecordList items;
        ProductForm typed = form(QStringLiteral("Kiwi"), fields[0], fields[1], fields[3]);
        typed.sellPrice2 = fields[2];
        typed.lowStockThreshold = fields[4];
        const auto outcome = ProductFormRules::save(items, typed, std::nullopt, QStringLiteral("en"));
        if (expected.startsWith(QLatin1Char('{'))) {
            QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
            QCOMPARE(QString::fromStdString(items.back().dump()), expected);
        } else {
            QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Refused);
            QCOMPARE(outcome.message, expected);
            QVERIFY(items.empty());
        }
    }

    // A product opened for editing and saved unchanged keeps its figures in
    // every language, even where a point before three digits groups thousands.
    void anEditSavedUnchangedKeepsItsFigures()
    {
        for (const char* lang : {"en", "fr", "ar"}) {
            QVERIFY(await(m_state->setLanguage(QString::fromLatin1(lang))));
            // 1.125 is the telling figure: written with a point and read back by a rule where the
            // point groups thousands, it would become 1125. The 1250.0 tests the way back for a
            // figure in the thousands.
            RecordList items = {Json::parse(
                    R"({"name":"Kiwi","barcode":"","buyPrice":1.125,"sellPrice":2.5,"sellPrice2":1250.0,"quantity":3,"sold":0,"lowStockThreshold":2})")};
            // The record is kept as text, so a change in key order or in the kind of a number
            // would show as well as a changed value.
            const std::string before = items[0].dump();
            // The form fills its fields from the record at this position, and form() reads them
            // back. Nothing is typed between, so the save only tests that the way out and the way
            // back agree.
            ProductFormSheet sheet(items, std::size_t(0), QString(), *m_state, {});
            const auto outcome = ProductFormRules::save(items, sheet.form(), std::size_t(0), QString::fromLatin1(lang));
            QCOMPARE(outcome.kind, ProductFormRules::Outcome::Kind::Saved);
            QCOMPARE(QString::fromStdString(items[0].dump()), QString::fromStdString(before));
        }
    }

    // Escape and Cancel leave the form the same way: over typed input they
    // ask first, with nothing typed they close at once.
    void theFormAsksBeforeTypedChangesAreLost_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("Escape") << false;
        QTest::newRow("Cancel") << true;
    }

    // Leaves the form three times: over typed text with the question declined, again with it
    // accepted, and last with nothing typed. Each data row does so by one of the two ways out.
    void theFormAsksBeforeTypedChangesAreLost()
    {
        QFETCH(bool, byCancel);
        RecordList items = shop();
        QWidget window;
        window.resize(1280, 800);
        // The window owns the screen and deletes it. The window is declared after the list, so it
        // goes first and the screen never outlives the records it refers to.
        auto* screen = new InventoryScreen(items, [] {}, *m_state, false, false, &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto openForm = [&] {
            QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        };
        // Returns the form only once it is visible, so QTRY_VERIFY keeps trying until it has
        // really opened.
        auto shownForm = [&] {
            QWidget* form = window.findChild<QWidget*>(QStringLiteral("productForm"));
            return form && form->isVisible() ? form : nullptr;
        };
        auto question = [&] { return window.findChild<QWidget*>(QStringLiteral("confirmDialog")); };
        // Escape is sent to the name field, where a user's typing would be, so it has to find its
        // way from the field to the form.
        auto leave = [&](QWidget* sheet) {
            if (byCancel)
                QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            else
                QTest::keyClick(sheet->findChild<QLineEdit*>(QStringLiteral("nameField")), Qt::Key_Escape);
        };

        openForm();
        QTRY_VERIFY(shownForm());
        // The pointer clears itself when the form is deleted, and that is how the checks below see
        // that it has closed.
        QPointer<QWidget> sheet = shownForm();
        QLineEdit* name = sheet->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QTest::keyClicks(name, QStringLiteral("Kiwi"));
        leave(sheet);
        QTRY_VERIFY(question());
        QCOMPARE(question()->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
                 QStringLiteral("What you typed and did not save will be lost."));
        // The button is looked up inside the question, because the form has a button with the same
        // object name.
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        // findChild() finds hidden widgets too, so this waits until the question is gone from the
        // window, not merely out of sight.
        QTRY_VERIFY(!question());
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Kiwi"));
        leave(sheet);
        QTRY_VERIFY(question());
        // Accepting the question deletes the form, and the list still holds four products: the
        // typed name was not stored.
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(items.size(), std::size_t(4));

        // Nothing typed: the form closes at once.
        openForm();
        QTRY_VERIFY(shownForm());
        sheet = shownForm();
        leave(sheet);
        QTRY_VERIFY(!sheet);
        // Asked only after the form has gone, so a question that had held it open would have shown
        // up before this point.
        QVERIFY(!question());
    }

    // A product opened for editing in a small window: each field shows its
    // name above what it holds, the form opens on the name, and Save and
    // Cancel stand in the window while the fields scroll.
    void theEditFormNamesItsFieldsAndKeepsItsButtonsInSight()
    {
        QVERIFY(await(m_state->setLanguage(QStringLiteral("en"))));
        RecordList items = shop();
        QWidget window;
        window.resize(1000, 640);
        auto* screen = new InventoryScreen(items, [] {}, *m_state, false, false, &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QApplication::focusWidget() reports a widget only while one of the application's windows
        // is active, and the focus check below depends on it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableView* view = screen->view();
        // The row's actions are not widgets that can be looked up by name. The click goes to the
        // viewport, at the place the delegate computes for its edit mark within this cell and
        // layout direction.
        const QRect cell = view->visualRect(screen->model()->index(0, InventoryListModel::ActionsColumn));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          InventoryRowDelegate::editRect(cell, screen->layoutDirection()).center());
        QWidget* sheet = nullptr;
        // The lookup is repeated inside the condition because the macro evaluates it anew at each
        // try; a pointer fetched once beforehand could stay null.
        QTRY_VERIFY((sheet = window.findChild<QWidget*>(QStringLiteral("productForm"))) && sheet->isVisible());
        auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QTRY_COMPARE(QApplication::focusWidget(), name);

        const QList<QPair<const char*, QString>> expected = {
                {"nameField", "Item Name"},         {"barcodeField", "Barcode"},
                {"buyPriceField", "Buy Price"},     {"sellPriceField", "Sell Price 1"},
                {"sellPrice2Field", "Sell Price 2"}, {"sellPrice3Field", "Sell Price 3"},
                {"quantityField", "Quantity"},       {"thresholdField", "Reorder Level"},
        };
        for (const auto& [fieldName, labelText] : expected) {
            auto* field = sheet->findChild<QLineEdit*>(QLatin1String(fieldName));
            QVERIFY2(field, fieldName);
            const auto labels = sheet->findChildren<QLabel*>();
            // A label is matched through its buddy, not its text, which also proves that it is
            // tied to the field it names.
            const auto label = std::find_if(labels.begin(), labels.end(), [field](QLabel* l) { return l->buddy() == field; });
            QVERIFY2(label != labels.end(), fieldName);
            QCOMPARE((*label)->text(), labelText);
            // isVisibleTo() asks whether the label is hidden, not whether it is scrolled out of
            // view, so it holds for the lower fields of this small window as well.
            QVERIFY((*label)->isVisibleTo(sheet));
            // Above its field, on the same side.
            QVERIFY((*label)->mapTo(sheet, QPoint(0, (*label)->height())).y() <= field->mapTo(sheet, QPoint(0, 0)).y());
        }
        // The stored 2.0 appears in its field without a decimal part.
        QCOMPARE(sheet->findChild<QLineEdit*>(QStringLiteral("buyPriceField"))->text(), QStringLiteral("2"));

        const QRect inWindow = window.rect();
        for (const char* buttonName : {"saveButton", "cancelButton"}) {
            auto* button = sheet->findChild<QPushButton*>(QLatin1String(buttonName));
            QVERIFY(button->isVisible());
            // Moves the button's rectangle into the window's coordinates, since its own position
            // is relative to its parent.
            const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
            QVERIFY2(inWindow.contains(at), buttonName);
        }
        // The last field is reached by scrolling the fields, not the sheet.
        auto* threshold = sheet->findChild<QLineEdit*>(QStringLiteral("thresholdField"));
        // Giving the field the keyboard must bring it into sight. Save is checked once more
        // afterwards, because it may not have scrolled away with the fields.
        threshold->setFocus();
        QTRY_VERIFY(inWindow.contains(QRect(threshold->mapTo(&window, QPoint(0, 0)), threshold->size())));
        auto* save = sheet->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(inWindow.contains(QRect(save->mapTo(&window, QPoint(0, 0)), save->size())));
    }

    // In Arabic a typed number stands at the right of its field, under its
    // label, as typed text does, whatever digits it is typed in.
    void typedNumbersStandAtTheStartOfAnArabicField()
    {
        QVERIFY(await(m_state->setLanguage(QStringLiteral("ar"))));
        // A failing check returns from the function at once, and the guard puts English back on
        // that way out too.
        const auto english = qScopeGuard([this] { await(m_state->setLanguage(QStringLiteral("en"))); });
        RecordList items;
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(700, 700);
        auto* sheet = new ProductFormSheet(items, std::nullopt, QString(), *m_state, {}, &window);
        sheet->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString& typed : {QStringLiteral("١٢"), QStringLiteral("12.5")}) {
            auto* quantity = sheet->findChild<QLineEdit*>(QStringLiteral("quantityField"));
            quantity->clear();
            // Each character is sent as the text of a key event without a known key code, since
            // the Arabic-Indic digits have no key code of their own in Qt.
            for (const QChar digit : typed)
                QTest::sendKeyEvent(QTest::Click, quantity, Qt::Key_unknown, QString(digit), Qt::NoModifier);
            // The field keeps the digits as they were typed and does not turn them into Western
            // ones.
            QCOMPARE(quantity->text(), typed);
            // The caret, after the last digit typed, is in the right half.
            QVERIFY2(quantity->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() > quantity->width() / 2,
                     qPrintable(typed));
        }
    }

    // Takes one product through the whole form: blank prices, a missing name, numbers refused
    // under their fields, equal prices refused by an alert, and at last the save. The list must
    // stay at four products until then, and the save callback must have run exactly once at the
    // end.
    void theScreenAddsThroughTheForm()
    {
        RecordList items = shop();
        int saves = 0;
        QWidget window;
        window.resize(1280, 800);
        auto* screen = new InventoryScreen(items, [&saves] { ++saves; }, *m_state, false, false, &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The card counts live products: three of the four records.
        QCOMPARE(screen->findChild<QFrame*>(QStringLiteral("totalItemsCard"))->findChild<QLabel*>(QStringLiteral("value"))->text(),
                 QStringLiteral("3"));

        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        QWidget* formSheet = nullptr;
        QTRY_VERIFY((formSheet = window.findChild<QWidget*>(QStringLiteral("productForm"))));
        QTRY_VERIFY(formSheet->isVisible());
        // Clears the field and then types key by key, so what the form does at each key is
        // exercised. An empty text just leaves the field blank.
        auto fill = [&](const char* name, const QString& text) {
            auto* field = formSheet->findChild<QLineEdit*>(QLatin1String(name));
            field->clear();
            QTest::keyClicks(field, text);
        };
        auto* saveButton = formSheet->findChild<QPushButton*>(QStringLiteral("saveButton"));
        // The two prices every product has are asked for from the start:
        // blank, each says so under it and Save waits.
        for (const char* name : {"buyPriceField", "sellPriceField"}) {
            QCOMPARE(FieldProblem::shown(formSheet->findChild<QLineEdit*>(QLatin1String(name))),
                     numberProblemText(NumberProblem::Blank, QStringLiteral("en")));
        }
        QVERIFY(!saveButton->isEnabled());
        fill("buyPriceField", QStringLiteral("3"));
        fill("sellPriceField", QStringLiteral("4"));
        // Two valid prices are enough to turn Save on. The name is not part of that condition, so
        // its absence is reported only when Save is pressed.
        QVERIFY(saveButton->isEnabled());
        // Saved without a name: the name field says it is missing.
        auto* nameField = formSheet->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QCOMPARE(FieldProblem::shown(nameField), QStringLiteral("Name is required"));
        QCOMPARE(items.size(), std::size_t(4));
        fill("nameField", QStringLiteral("Kiwi"));
        // Typing a name takes the complaint away without another attempt to save.
        QCOMPARE(FieldProblem::shown(nameField), QString());
        // A refused number says why under its field at the key, and Save
        // waits: by its button and by Return alike.
        const auto reasonAt = [&](const char* name, const QString& typed) {
            fill(name, typed);
            auto* field = formSheet->findChild<QLineEdit*>(QLatin1String(name));
            if (saveButton->isEnabled())
                return QStringLiteral("Save is on");
            // A disabled button ignores click(), and Return in the field is tried right after it,
            // so neither way may store the product.
            saveButton->click();
            QTest::keyClick(field, Qt::Key_Return);
            if (items.size() != 4)
                return QStringLiteral("saved");
            return FieldProblem::shown(field);
        };
        for (const char* name : {"buyPriceField", "sellPriceField", "sellPrice2Field", "sellPrice3Field", "quantityField",
                                 "thresholdField"}) {
            // The former text is put back after the three attempts. Otherwise the refused figure
            // would keep Save off and spoil the check of the next field.
            const QString before = formSheet->findChild<QLineEdit*>(QLatin1String(name))->text();
            QCOMPARE(reasonAt(name, QStringLiteral("-3")), numberProblemText(NumberProblem::Negative, QStringLiteral("en")));
            // The exponent form is not accepted as typed input, so this is no number rather than
            // one that is too large.
            QCOMPARE(reasonAt(name, QStringLiteral("1e13")), numberProblemText(NumberProblem::NotANumber, QStringLiteral("en")));
            QCOMPARE(reasonAt(name, QStringLiteral("abc")), numberProblemText(NumberProblem::NotANumber, QStringLiteral("en")));
            fill(name, before);
            QVERIFY2(saveButton->isEnabled(), name);
        }
        // For refusals that appear only on saving, in a window of their own. It presses Save,
        // waits for the alert, keeps its text, closes it with OK and waits until it has gone, so
        // the next call cannot pick up the old one.
        const auto refusalAt = [&](const char* field, const QString& typed) {
            fill(field, typed);
            QTest::mouseClick(formSheet->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
            QWidget* alert = nullptr;
            const auto shownAlert = [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->objectName() == QLatin1String(ProductFormSheet::kRefusalName))
                        return w;
                return static_cast<QWidget*>(nullptr);
            };
            // qWaitFor() is used instead of the QTRY macros because those return without a value
            // on failure, and this lambda has to return a text.
            if (!QTest::qWaitFor([&] { return (alert = shownAlert()) != nullptr; }))
                return QStringLiteral("no alert");
            const QString text = alert->findChild<QLabel*>(QStringLiteral("refusalText"))->text();
            QTest::mouseClick(alert->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return !shownAlert(); }))
                return QStringLiteral("the alert stays");
            return text;
        };
        const auto refusal = [&](const QString& sellPrice) { return refusalAt("sellPriceField", sellPrice); };
        // The buy price is 3 as well. Each field is valid by itself, so Save is on and the clash
        // is found only when it is pressed.
        QCOMPARE(refusal(QStringLiteral("3")), QStringLiteral("Sell price cannot equal buy price"));
        // A figure beyond any double says the number is too large, not how
        // it compares, under the field it is in.
        QCOMPARE(reasonAt("sellPriceField", QStringLiteral("1") + QString(309, QLatin1Char('0'))),
                 numberProblemText(NumberProblem::TooLarge, QStringLiteral("en")));
        // Puts a valid price back, since the oversized one would hold Save off and hide the next
        // field's effect.
        fill("sellPriceField", QStringLiteral("4"));
        // Among six number fields the refused one says so itself, and keeps
        // the keyboard.
        QCOMPARE(reasonAt("sellPrice2Field", QStringLiteral("-3")), QStringLiteral("The number cannot be negative."));
        auto* sellPrice2 = formSheet->findChild<QLineEdit*>(QStringLiteral("sellPrice2Field"));
        QTRY_COMPARE(sellPrice2->window()->focusWidget(), sellPrice2);
        // The second sell price may be blank, so clearing it removes the problem instead of
        // raising another.
        fill("sellPrice2Field", QString());
        QCOMPARE(FieldProblem::shown(sellPrice2), QString());
        QCOMPARE(reasonAt("thresholdField", QStringLiteral("2.5")),
                 numberProblemText(NumberProblem::NotWhole, QStringLiteral("en")));
        QCOMPARE(items.size(), std::size_t(4));
        fill("thresholdField", QStringLiteral("0"));
        fill("quantityField", QStringLiteral("6"));
        QTest::mouseClick(formSheet->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QTRY_COMPARE(items.size(), std::size_t(5));
        // One call in total: none of the refused attempts before it ran the callback.
        QCOMPARE(saves, 1);
        // The list has five records but four rows, because the deleted Pear is not shown.
        QCOMPARE(screen->model()->rowCount(), 4);
        QCOMPARE(screen->findChild<QFrame*>(QStringLiteral("totalItemsCard"))->findChild<QLabel*>(QStringLiteral("value"))->text(),
                 QStringLiteral("4"));

        // Typing in the search filters the list at once.
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("searchField")), QStringLiteral("kiw"));
        QCOMPARE(screen->model()->rowCount(), 1);
        // The search now reads "kiwx", which matches nothing, and the hint for an empty list takes
        // over.
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("searchField")), QStringLiteral("x"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("emptyHint"))->isVisible(), true);
    }

    // Each row is as tall as its price lines: one tier keeps the usual
    // height, three tiers are drawn inside their own row.
    void rowsFitTheirPriceTiers()
    {
        RecordList items = {
            Json::parse(R"({"name":"One","buyPrice":1.0,"sellPrice":2.0,"quantity":1})"),
            Json::parse(R"({"name":"Three","buyPrice":1.0,"sellPrice":2.0,"sellPrice2":3.0,"sellPrice3":4.0,"quantity":1})"),
        };
        QWidget window;
        QFont large = window.font();
        large.setPixelSize(22);  // as a taller font or a larger text setting makes the lines
        window.setFont(large);
        window.resize(1000, 640);
        auto* screen = new InventoryScreen(items, [] {}, *m_state, false, false, &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView* view = screen->view();
        const QFontMetrics metrics(view->font());
        // A precondition of the test: with this font three lines do not fit the usual height.
        // Otherwise the checks below would pass even if rows were never made taller.
        QVERIFY(3 * metrics.height() > InventoryRowDelegate::kRowHeight);
        QCOMPARE(view->rowHeight(0), InventoryRowDelegate::kRowHeight);
        const QString prices = screen->model()->index(1, InventoryListModel::SellPriceColumn).data().toString();
        // Two line breaks, so three price lines.
        QCOMPARE(prices.count(QLatin1Char('\n')), 2);
        QVERIFY2(view->rowHeight(1) >= 3 * metrics.height() + 8, qPrintable(QString::number(view->rowHeight(1))));
        QVERIFY(view->visualRect(screen->model()->index(1, 0)).height() >= 3 * metrics.height());
        // Still so once a search has moved it to the first row.
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("searchField")), QStringLiteral("thr"));
        QCOMPARE(screen->model()->rowCount(), 1);
        QVERIFY(view->rowHeight(0) >= 3 * metrics.height() + 8);
    }

    // A long list is measured as it is seen: a row of three tiers far down
    // the list is as tall as its lines once scrolled into sight, and the
    // keyboard reaches it whole.
    void rowsFarDownFitOnceInSight()
    {
        RecordList items;
        for (int i = 0; i < 3000; ++i)
            items.push_back(Json::parse(QStringLiteral(R"({"name":"Item %1","buyPrice":1.0,"sellPrice":2.0,"quantity":1})")
                                                .arg(i)
                                                .toStdString()));
        // The one product with three prices comes last, at row 3000, far below what the window
        // shows at first.
        items.push_back(Json::parse(R"({"name":"Three","buyPrice":1.0,"sellPrice":2.0,"sellPrice2":3.0,"sellPrice3":4.0,"quantity":1})"));
        QWidget window;
        QFont large = window.font();
        large.setPixelSize(22);
        window.setFont(large);
        window.resize(1000, 640);
        auto* screen = new InventoryScreen(items, [] {}, *m_state, false, false, &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView* view = screen->view();
        const QFontMetrics metrics(view->font());
        const int last = screen->model()->rowCount() - 1;
        // Makes sure that the last row is the tall one before its height is judged.
        QVERIFY(screen->model()->index(last, 0).data().toString().contains(QStringLiteral("Three")));
        view->setFocus();
        view->setCurrentIndex(screen->model()->index(0, 0));
        // Control and End jump straight to the last cell, so the row is reached without the rows
        // between being scrolled through one by one.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->currentIndex().row(), last);
        QVERIFY2(view->rowHeight(last) >= 3 * metrics.height() + 8, qPrintable(QString::number(view->rowHeight(last))));
        // The whole row has to lie in the viewport, not just its top edge. It is retried because
        // the scroll position may settle only after the row has grown.
        QTRY_VERIFY(view->viewport()->rect().contains(view->visualRect(screen->model()->index(last, 0))));
        // Its neighbours of one tier keep the usual height.
        QCOMPARE(view->rowHeight(last - 1), InventoryRowDelegate::kRowHeight);
    }

    // Follows a deletion through its two dialogs, the password first and then the confirmation,
    // and checks what it leaves behind: a record that is still in the list but marked deleted.
    void deletingNeedsThePasswordAndMovesToTheTrash()
    {
        RecordList items = shop();
        // The password is set and its use switched on before the screen exists, so the first click
        // on delete already meets the gate.
        QVERIFY(await(InventoryPasswordService::instance().setPassword(QStringLiteral("pw"))).ok());
        QVERIFY(await(InventoryPasswordService::instance().setEnabled(true)).ok());
        int saves = 0;
        QWidget window;
        window.resize(1280, 800);
        auto* screen = new InventoryScreen(items, [&saves] { ++saves; }, *m_state, false, false, &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTableView* view = screen->view();
        const QRect cell = view->visualRect(screen->model()->index(0, InventoryListModel::ActionsColumn));
        const QRect remove = InventoryRowDelegate::deleteRect(cell, screen->layoutDirection());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, remove.center());
        // Searches the application's top-level windows, because these dialogs are windows of their
        // own, unlike the product form, which is found inside its window. Only a visible one
        // counts.
        auto find = [](const char* name) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String(name))
                    return w;
            return static_cast<QWidget*>(nullptr);
        };
        QWidget* gate = nullptr;
        QTRY_VERIFY((gate = find(InventoryPasswordGate::kDialogName)));
        QTest::keyClicks(gate->findChild<QLineEdit*>(QStringLiteral("passwordField")), QStringLiteral("pw"));
        QTest::mouseClick(gate->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QWidget* confirm = nullptr;
        QTRY_VERIFY((confirm = find("confirmDeleteDialog")));
        // The name stands in its isolate inside the quotation marks, so an Arabic name could not
        // reorder the sentence around it.
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("Delete \"") + isolated(QStringLiteral("Apple")) + QStringLiteral("\"?"));
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QTRY_COMPARE(saves, 1);
        QCOMPARE(items[0]["status"], Json("deleted"));
        // The products of shop() carry no id, so a non-empty one here was given to the record by
        // the deletion.
        QVERIFY(!items[0].value("id", std::string()).empty());
        // Of the three live products, Green apple and Banana remain in view.
        QCOMPARE(screen->model()->rowCount(), 2);
    }
};

// Generates main(), which creates the application and runs the fixture. The generated code is
// included after it because a class with Q_OBJECT that is declared in a source file needs its
// meta-object code in that same file.
QTEST_MAIN(ProductsTest)
#include "test_products.moc"
