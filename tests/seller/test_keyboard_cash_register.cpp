// The cash register by keyboard alone: the box opened, a sale found, added
// and saved, the box closed, each by keys, with the keyboard never behind
// the topmost popup and Escape leaving one level at a time.
#include "core/detached.h"
#include "core/local_db.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

class KeyboardCashRegisterTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    MerchantSellerDataSource m_source;

    // The sale dialog opened over the box page, its search with the keyboard.
    void openSaleDialog(SellerCashboxScreen* caisse, Navigator* root)
    {
        detached(SellerSaleDialog::show(caisse, QStringLiteral("USD"), std::make_shared<MerchantSellerDataSource>(),
                                        QStringLiteral("en"), [] {}, QStringLiteral("17"), QStringLiteral("Sara")));
        QTRY_VERIFY(root->top());
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("saleSearch"));
    }

    // Return on the current result, `quantity` in its add sheet and Return
    // again, then Save reached by Tab: the sale, three teas at 2.50 in all,
    // stored and the dialog closed.
    void addTheResultAndSave(const QString& quantity, Navigator* root)
    {
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("saleQtyInput"));
        QVERIFY(type(quantity));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("saleSearch"));
        QVERIFY(tabTo(called("saveButton")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(stored("ledgio_sales").size(), std::size_t(1));
        QCOMPARE(stored("ledgio_sales")[0]["total"].get<double>(), 7.5);
        QTRY_VERIFY(!root->top());
    }

private Q_SLOTS:
    void initTestCase() { startKeys({}); }
    void cleanupTestCase() { stopKeys(); }
    void cleanup()
    {
        m_window.reset();
        wipeStores();
    }

    // The seller's box page over a shop with one product, shown and active.
    std::pair<SellerCashboxScreen*, Navigator*> openBoxPage()
    {
        await(LocalDb::instance().setString(
                "ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"sold":0,"buyPrice":1,"sellPrice":2.5,"barcode":"123"}])"));
        m_window = screenWindow({1280, 800});
        auto* caisse = new SellerCashboxScreen(m_source, QStringLiteral("17"), QStringLiteral("Sara"),
                                              QStringLiteral("en"), QStringLiteral("USD"), m_window.get());
        m_window->layout()->addWidget(caisse);
        Navigator* root = Navigator::attach(m_window.get());
        if (!showActive())
            return {nullptr, nullptr};
        return {caisse, root};
    }

    void theBoxOpenedASaleSavedAndTheBoxClosedByKeys()
    {
        auto [caisse, root] = openBoxPage();
        QVERIFY(caisse);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("openButton"))->isVisible());
        caisse->setFocus();

        // Open the box: the float field takes the keys, Return opens.
        QVERIFY(tabTo(called("openButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(root->top());
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("openingFloat"));
        QVERIFY(type(QStringLiteral("50")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("closeButton"))->isVisible());
        QCOMPARE(stored("seller_cash_sessions").size(), std::size_t(1));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("closeButton"));

        // The sale dialog opens with its search focused: the first keys count.
        openSaleDialog(caisse, root);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(type(QStringLiteral("te")));
        QTRY_VERIFY(m_window->findChild<QListView*>(QStringLiteral("saleResults"))->isVisible());
        QVERIFY(tabTo(called("saleResults")));
        QVERIFY(press(Qt::Key_Down));
        addTheResultAndSave(QStringLiteral("3"), root);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(keyboardOnTop());

        // The close button, reached by Tab and pressed with Space, closes
        // the box without a question; the keyboard stays on the page, on the
        // open button in its place.
        QVERIFY(tabTo(called("closeButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(stored("seller_cash_sessions")[0].contains("closedAt"));
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")));
        QTRY_VERIFY(focused() && focused()->objectName() == QLatin1String("openButton"));
    }

    // The sale dialog over the box page: a line added with the mouse, then
    // Save reached by Tab; Down and Return in the search choose a product;
    // the page behind takes neither the keyboard nor a click meanwhile.
    void saveIsReachedByTabAfterAMouseAddAndTheSearchWalksByArrows()
    {
        auto [caisse, root] = openBoxPage();
        QVERIFY(caisse);
        auto* openBox = m_window->findChild<QAbstractButton*>(QStringLiteral("openButton"));
        QTRY_VERIFY(openBox && openBox->isVisible());
        openBox->setFocus();

        openSaleDialog(caisse, root);
        if (QTest::currentTestFailed())
            return;
        // The box page under the dialog answers nothing.
        QVERIFY(!openBox->isEnabled());
        QTest::mouseClick(openBox, Qt::LeftButton);
        QCOMPARE(root->depth(), 1);

        // A line added with the mouse: its row clicked, then Add.
        QVERIFY(type(QStringLiteral("tea")));
        auto* results = m_window->findChild<QListView*>(QStringLiteral("saleResults"));
        QTRY_VERIFY(results->isVisible() && results->model()->rowCount() == 1);
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        const QModelIndex tea = results->model()->index(0, 0);
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(tea).center());
        QAbstractButton* add = nullptr;
        QTRY_VERIFY((add = m_window->findChild<QAbstractButton*>(QStringLiteral("saleAddButton"))) && add->isVisible());
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("cartLine")));
        QTRY_VERIFY(!m_window->findChild<QAbstractButton*>(QStringLiteral("saleAddButton")));
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("saveButton")));

        // Down from the search walks the results, Return chooses one.
        auto* search = m_window->findChild<QLineEdit*>(QStringLiteral("saleSearch"));
        search->setFocus();
        QTRY_COMPARE(focused(), static_cast<QWidget*>(search));
        QVERIFY(type(QStringLiteral("tea")));
        QTRY_VERIFY(results->isVisible() && results->model()->rowCount() == 1);
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focused(), static_cast<QWidget*>(results));
        QCOMPARE(results->currentIndex().row(), 0);
        // Up from the first row goes back to the search, Down comes again.
        QVERIFY(press(Qt::Key_Up));
        QCOMPARE(focused(), static_cast<QWidget*>(search));
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(focused(), static_cast<QWidget*>(results));
        addTheResultAndSave(QStringLiteral("2"), root);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(openBox->isEnabled());
    }
};

QTEST_MAIN(KeyboardCashRegisterTest)
#include "test_keyboard_cash_register.moc"
