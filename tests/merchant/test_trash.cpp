// The merchant trash: restoring, deleting for good and emptying, on the
// lists and through the screen.
#include "l10n/app_localizations.h"
#include "merchant/merchant_trash.h"
#include "merchant/trash_list_model.h"
#include "merchant/screens/trash_screen.h"
#include "support/screen_test_kit.h"
#include "kit/theme.h"
#include "kit/record_card_delegate.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ledgio;

namespace {

Record parse(const char* text)
{
    return Json::parse(text);
}

// Gives the value of one key per record in list order, so one comparison checks which records are
// left and how they are ordered. A missing key gives an empty text.
QStringList names(const RecordList& list, const char* key = "id")
{
    QStringList out;
    for (const auto& record : list)
        out << QString::fromStdString(textOf(record, key));
    return out;
}

}  // namespace

// The test owns both lists, and the screen works on these very lists, so a click can be checked in
// m_sales and m_products directly. init refills them before each test, and cleanup takes the
// window down before the next refill.
class TrashTest : public QObject
{
    Q_OBJECT

    RecordList m_sales;
    RecordList m_products;
    // Counts the calls of the save callback handed to the screen, which shows that a change was
    // saved once and a cancelled one not at all.
    int m_saves = 0;
    std::unique_ptr<QWidget> m_window;
    // The window is the parent and deletes the screen, so this pointer is valid only while
    // m_window is.
    TrashScreen* m_screen = nullptr;

    // Trashed sales sit at positions 1, 2 and 4. s2 occurs twice, trashed at 1 and active at 3;
    // position 2 has no name, and position 4 has a blank name and no id. Among the products only
    // Tea counts as deleted, because "trashed" is the word for sales.
    void fill()
    {
        m_sales = {
            parse(R"({"id":"s1","invoiceName":"Kept","status":"active"})"),
            parse(R"({"id":"s2","invoiceName":"Grocer","total":1250.5,"status":"trashed","modifiedBy":"Amina",)"
                  R"("modifiedAt":"2024-05-03T09:00:00.000","deletedBy":"Omar","deletedAt":"2024-05-04T18:05:00.000"})"),
            parse(R"({"id":"s3","status":"trashed"})"),
            parse(R"({"id":"s2","invoiceName":"Same id, active"})"),
            parse(R"({"invoiceName":"  ","status":"trashed","deletedBy":"Omar"})"),
        };
        m_products = {
            parse(R"({"name":"Tea","status":"deleted","deletedBy":"Omar","deletedAt":"2024-05-01T12:00:00.000"})"),
            parse(R"({"name":"Rice","status":"trashed"})"),
            parse(R"({"name":"Salt"})"),
        };
    }

    // Returns null when the window does not show, so callers wrap it in QVERIFY; that macro cannot
    // be used in here because it returns without a value. The screen is sized by hand since the
    // window has no layout.
    TrashScreen* open(const QString& language = QStringLiteral("en"))
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 640);
        m_screen = new TrashScreen(m_sales, m_products, [this] { ++m_saves; }, language, QStringLiteral("MRU"),
                                   m_window.get());
        m_screen->resize(m_window->size());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return m_screen;
    }

    QListView* list(int tab) { return m_screen->findChild<QTabWidget*>()->widget(tab)->findChild<QListView*>(); }

    // The row buttons are drawn by the delegate and are no widgets, so the click point comes from
    // the rectangle the delegate reports. Action 0 restores and action 1 asks before deleting for
    // good.
    void clickAction(int tab, int row, int action)
    {
        QListView* view = list(tab);
        auto* delegate = qobject_cast<RecordCardDelegate*>(view->itemDelegate());
        const QRect rowRect = view->visualRect(view->model()->index(row, 0));
        // The layout direction is passed on because the buttons change sides in Arabic.
        const QRect button = delegate->actionRect(rowRect, view->layoutDirection(), action);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    }

    // Answers the open question: true presses the red button, false cancels.
    bool answer(bool yes) { return test::answerQuestionIn(m_window.get(), yes); }

    QString snackText() { return test::snackTextIn(m_window.get()); }

private Q_SLOTS:
    void initTestCase() { LedgioTheme::loadFonts(); }
    void init()
    {
        fill();
        m_saves = 0;
    }
    void cleanup()
    {
        m_window.reset();
        m_screen = nullptr;
    }

    void deleteForeverRemovesOnlyTrashedRecordsWithTheId()
    {
        // A second trashed copy of s2 goes with the first; the active s2 stays.
        m_sales.push_back(parse(R"({"id":"s2","invoiceName":"Old copy","status":"trashed"})"));
        // Position 1 names the record, and its id then selects all trashed records with s2:
        // positions 1 and 5 go, which makes 2. The active s2 at position 3 stays.
        QCOMPARE(MerchantTrash::deleteForever(m_sales, 1), std::size_t(2));
        QCOMPARE(names(m_sales), QStringList({"s1", "s3", "s2", ""}));
        QCOMPARE(names(m_sales, "invoiceName"), QStringList({"Kept", "", "Same id, active", "  "}));
        // Without an id, only that record.
        QCOMPARE(MerchantTrash::deleteForever(m_sales, 3), std::size_t(1));
        QCOMPARE(names(m_sales), QStringList({"s1", "s3", "s2"}));
        // An active record is never removed, even when asked for.
        QCOMPARE(MerchantTrash::deleteForever(m_sales, 2), std::size_t(0));
        QCOMPARE(MerchantTrash::deleteForever(m_sales, 0), std::size_t(0));
        QCOMPARE(names(m_sales), QStringList({"s1", "s3", "s2"}));
        // Deleted products go the same way; a live product with the same id stays.
        RecordList products{parse(R"({"id":"p1","name":"Tea","status":"deleted"})"),
                            parse(R"({"id":"p1","name":"Tea again"})")};
        QCOMPARE(MerchantTrash::deleteForever(products, 0), std::size_t(1));
        QCOMPARE(names(products, "name"), QStringList({"Tea again"}));
    }

    void emptyingRemovesOnlyTrashedSalesAndDeletedProducts()
    {
        MerchantTrash::emptyAll(m_sales, m_products);
        QCOMPARE(names(m_sales, "invoiceName"), QStringList({"Kept", "Same id, active"}));
        // Rice stays although its status is "trashed": each list has its own word for a record in
        // the trash.
        QCOMPARE(names(m_products, "name"), QStringList({"Rice", "Salt"}));
    }

    void titlesAndDeletionLine()
    {
        const auto positions = MerchantTrash::trashedInvoices(m_sales);
        // These are positions in the whole list. The model's rows 0, 1 and 2 stand for them, so a
        // row number must not be used as a list position.
        QCOMPARE(positions, std::vector<std::size_t>({1, 2, 4}));
        TrashListModel model(TrashListModel::Kind::Invoices, m_sales, QStringLiteral("en"), QStringLiteral("MRU"));
        // Stored names are isolated; the numbered fallback is not.
        QCOMPARE(model.index(0, 0).data().toString(), QChar(0x2068) + QStringLiteral("Grocer") + QChar(0x2069));
        // The blank name counts as missing, and the fallback takes its number from the row: row 2
        // gives #3.
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Deleted invoices #3"));
        // The left-to-right mark in front keeps amount and currency in order in right-to-left
        // text. 1250.5 is shown with two decimals, while the missing total in the next row is a
        // plain 0.
        QCOMPARE(model.index(0, 0).data(RecordCardDelegate::TrailingRole).toString(), QString(QChar(0x200E)) + "1,250.50 MRU");
        QCOMPARE(model.index(1, 0).data(RecordCardDelegate::TrailingRole).toString(), QString(QChar(0x200E)) + "0 MRU");
        QCOMPARE(model.index(0, 0).data(RecordCardDelegate::DetailRole).toString(),
                 QStringLiteral("Deleted by: ") + QChar(0x2068) + QStringLiteral("Omar") + QChar(0x2069)
                     + QStringLiteral(" | 04/05/2024 18:05"));
        // Without a name a dash stands in, and without a date the separator goes too.
        QCOMPARE(model.index(1, 0).data(RecordCardDelegate::DetailRole).toString(), QStringLiteral("Deleted by: —"));

        TrashListModel products(TrashListModel::Kind::Products, m_products, QStringLiteral("en"), QStringLiteral("MRU"));
        QCOMPARE(products.rowCount(), 1);  // "trashed" is not a deleted product
        QVERIFY(products.index(0, 0).data(RecordCardDelegate::TrailingRole).toString().isEmpty());
    }

    void anEmptyTrash()
    {
        // s1 is active and Salt is live, so neither tab has anything to show although neither list
        // is empty.
        m_sales = {m_sales[0]};
        m_products = {m_products[2]};
        QVERIFY(open());
        auto* tabs = m_screen->findChild<QTabWidget*>();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Deleted invoices (0)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Deleted items (0)"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!m_screen->findChild<QToolButton*>(QStringLiteral("emptyTrash"))->isVisible());
        for (int i = 0; i < 2; ++i) {
            auto* body = qobject_cast<QStackedWidget*>(tabs->widget(i));
            QCOMPARE(body->currentWidget()->objectName(), QStringLiteral("emptyState"));
            QCOMPARE(body->currentWidget()->findChild<QLabel*>(QStringLiteral("emptyText"))->text(),
                     QStringLiteral("Trash is empty"));
        }
    }

    void restoreBringsTheInvoiceBackInPlace()
    {
        QVERIFY(open());
        QCOMPARE(m_screen->findChild<QTabWidget*>()->tabText(0), QStringLiteral("Deleted invoices (3)"));
        QVERIFY(m_screen->findChild<QToolButton*>(QStringLiteral("emptyTrash"))->isVisible());
        clickAction(0, 0, 0);
        QCOMPARE(m_saves, 1);
        // The invoice keeps position 1, because a restore changes the record and does not move it.
        // The deletion stamps go, while modifiedBy still names the earlier editor.
        const Record& restored = m_sales[1];
        QCOMPARE(textOf(restored, "status"), std::string("active"));
        QVERIFY(!restored.contains("deletedBy"));
        QVERIFY(!restored.contains("deletedAt"));
        QCOMPARE(textOf(restored, "modifiedBy"), std::string("Amina"));
        QCOMPARE(snackText(), QStringLiteral("Restored"));
        QCOMPARE(m_screen->findChild<QTabWidget*>()->tabText(0), QStringLiteral("Deleted invoices (2)"));
    }

    void deleteForeverAsksFirst()
    {
        QVERIFY(open(QStringLiteral("ar")));
        QCOMPARE(list(0)->layoutDirection(), Qt::RightToLeft);
        // The first question is cancelled and must leave all five sales and the save count alone.
        // The second is confirmed and removes one sale.
        clickAction(0, 0, 1);
        QVERIFY(answer(false));
        QCOMPARE(m_sales.size(), std::size_t(5));
        QCOMPARE(m_saves, 0);

        clickAction(0, 0, 1);
        QVERIFY(answer(true));
        // The active invoice that shares the id stays.
        QCOMPARE(names(m_sales), QStringList({"s1", "s3", "s2", ""}));
        QCOMPARE(m_saves, 1);
        QCOMPARE(snackText(), LedgioLocalizations::t(QStringLiteral("ar"), QStringLiteral("trash_deleted_forever")));
    }

    void theKeyboardReachesTheRowActions()
    {
        QVERIFY(open());
        QListView* view = list(0);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        // Return restores the current row, here s2 at position 1, without a question.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(m_saves, 1);
        QCOMPARE(textOf(m_sales[1], "status"), std::string("active"));

        // The restored row has left the list, so row 0 is now s3 and has to be made current again.
        // Delete asks first; after it one of the three trashed invoices is left.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(answer(true));
        QCOMPARE(m_saves, 2);
        QCOMPARE(m_screen->findChild<QTabWidget*>()->tabText(0), QStringLiteral("Deleted invoices (1)"));
    }

    void emptyTheTrash()
    {
        QVERIFY(open());
        QTest::mouseClick(m_screen->findChild<QToolButton*>(QStringLiteral("emptyTrash")), Qt::LeftButton);
        QVERIFY(answer(true));
        QCOMPARE(names(m_sales, "invoiceName"), QStringList({"Kept", "Same id, active"}));
        QCOMPARE(names(m_products, "name"), QStringList({"Rice", "Salt"}));
        // Both lists are emptied with a single save.
        QCOMPARE(m_saves, 1);
        QCOMPARE(snackText(), QStringLiteral("Permanently deleted"));
        QVERIFY(!m_screen->findChild<QToolButton*>(QStringLiteral("emptyTrash"))->isVisible());
    }
};

// The screen tests need widgets, so this main creates a full application.
QTEST_MAIN(TrashTest)
#include "test_trash.moc"
