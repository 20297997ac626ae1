// The audit log: entries derived from the records' audit keys, their order,
// and the screen's filter chips and empty state.
#include "merchant/audit_log.h"
#include "merchant/audit_log_model.h"
#include "merchant/screens/audit_log_screen.h"
#include "kit/theme.h"
#include "core/local_db.h"
#include "support/screen_test_kit.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTest>

using namespace ledgio;

namespace {

// Json::parse throws on malformed text, so a slip in a test record fails the test instead of
// passing as an empty record.
Record parse(const char* text)
{
    return Json::parse(text);
}

}  // namespace

class AuditLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesFromTheRecords()
    {
        // Eight records give five entries. Sales 1 and 5 carry no edit or deletion and give none;
        // sales 2, 3 and 4 give one each. Of the products, Tea and the nameless one count, while
        // Rice is only trashed.
        const RecordList sales = {
            parse(R"({"id":"1","invoiceName":"Old","status":"active"})"),
            parse(R"({"id":"2","invoiceName":"Both","status":"trashed","modifiedBy":"Amina",)"
                  R"("modifiedAt":"2024-05-03T09:00:00.000","deletedBy":"Omar","deletedAt":"2024-05-04T18:05:00.000"})"),
            parse(R"({"id":"3","invoiceName":"   ","status":"active","modifiedBy":"Sara",)"
                  R"("modifiedAt":"2024-05-02T08:00:00.000"})"),
            parse(R"({"id":"4","invoiceName":"Edited","lastEditedAt":"2024-05-05T07:30:00.000"})"),
            parse(R"({"id":"5","invoiceName":"Restored","status":"active"})"),
        };
        const RecordList products = {
            parse(R"({"name":"Tea","status":"deleted","deletedBy":"Omar"})"),
            parse(R"({"name":"Rice","status":"trashed","deletedBy":"Omar","deletedAt":"2024-05-06T00:00:00.000"})"),
            parse(R"({"status":"deleted","deletedBy":"Omar","deletedAt":"2024-05-01T12:00:00.000"})"),
        };
        const auto log = AuditLog::build(sales, products);
        QCOMPARE(log.size(), std::size_t(5));

        // Newest first; the entry without a time last.
        QCOMPARE(log[0].kind, AuditLog::Kind::Modified);
        QCOMPARE(log[0].title, QStringLiteral("Edited"));
        QCOMPARE(log[0].actor, QStringLiteral("—"));
        QCOMPARE(log[0].time, DateTime::fromLocalParts(2024, 5, 5, 7, 30));

        QCOMPARE(log[1].kind, AuditLog::Kind::DeletedInvoice);  // edited too, listed once
        QCOMPARE(log[1].title, QStringLiteral("Both"));
        QCOMPARE(log[1].actor, QStringLiteral("Omar"));
        QCOMPARE(log[1].time, DateTime::fromLocalParts(2024, 5, 4, 18, 5));

        QCOMPARE(log[2].kind, AuditLog::Kind::Modified);
        // A name of blanks counts as no name, and an invoice then shows "#". A product without a
        // name shows a dash instead, as log[3] does.
        QCOMPARE(log[2].title, QStringLiteral("#"));
        QCOMPARE(log[2].actor, QStringLiteral("Sara"));

        QCOMPARE(log[3].kind, AuditLog::Kind::DeletedItem);
        QCOMPARE(log[3].title, QStringLiteral("—"));

        QCOMPARE(log[4].kind, AuditLog::Kind::DeletedItem);
        QCOMPARE(log[4].title, QStringLiteral("Tea"));
        // Tea has an actor but no deletedAt. It is listed all the same, with an empty time, and
        // sorts behind every entry that has one.
        QVERIFY(!log[4].time);
        // A product in the state "trashed" is not a deleted product.
        QVERIFY(std::none_of(log.begin(), log.end(), [](const auto& e) { return e.title == "Rice"; }));

        AuditLogModel model(QStringLiteral("en"));
        // The three sales entries come first and Tea, having no time, is last: hence index 3
        // below.
        model.rebuild(sales, RecordList{products[0]});
        QCOMPARE(model.detailLine(model.entryAt(0)), QStringLiteral("Edited by: — | 05/05/2024 07:30"));
        // The actor's name is the user's text: isolated.
        QCOMPARE(model.detailLine(model.entryAt(3)),
                 QStringLiteral("Deleted by: ") + QChar(0x2068) + QStringLiteral("Omar") + QChar(0x2069));
    }

    void formatTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("local with micros") << "2024-05-01T10:15:30.123456" << "01/05/2024 10:15";
        // The time is shown as written, with no shift to the local zone: 23:59Z stays 23:59
        // wherever the test runs. A zone behind a bare date changes nothing either.
        QTest::newRow("utc as written") << "2024-12-31T23:59:00.000Z" << "31/12/2024 23:59";
        QTest::newRow("space separator") << "2024-01-02 03:04" << "02/01/2024 03:04";
        QTest::newRow("date only") << "2024-01-02" << "02/01/2024 00:00";
        QTest::newRow("date with zone") << "2024-01-02+02:00" << "02/01/2024 00:00";
        // A text that is no time gives an empty one, just as an empty text does, so the screen
        // never shows the raw value.
        QTest::newRow("not a time") << "yesterday" << "";
        QTest::newRow("empty") << "" << "";
    }
    void formatTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(AuditLog::formatTime(text.toStdString()), shown);
    }

    void theScreenFiltersByKind()
    {
        LedgioTheme::loadFonts();
        const RecordList sales = {
            parse(R"({"invoiceName":"A","status":"modified","modifiedBy":"Sara","modifiedAt":"2024-05-02T08:00:00.000"})"),
            parse(R"({"invoiceName":"B","lastEditedAt":"2024-05-03T08:00:00.000"})"),
        };
        const RecordList products = {parse(R"({"name":"Tea","status":"deleted","deletedBy":"Omar"})")};
        AuditLogScreen screen(sales, products, QStringLiteral("en"));
        screen.resize(900, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        // Looks the chip up anew at each use, so no check holds a pointer to a button the screen
        // may have replaced meanwhile.
        const auto chip = [&](const char* name) { return screen.findChild<QAbstractButton*>(QLatin1String(name)); };
        // Two edited invoices and one deleted product make three. The chips' numbers follow the
        // kinds: 0 for edited, 1 for deleted invoices, 2 for deleted items. A kind without entries
        // shows no count.
        QCOMPARE(chip("chip_all")->text(), QStringLiteral("All (3)"));
        QCOMPARE(chip("chip_0")->text(), QStringLiteral("Invoice edited (2)"));
        QCOMPARE(chip("chip_1")->text(), QStringLiteral("Invoice deleted"));
        QCOMPARE(chip("chip_2")->text(), QStringLiteral("Item deleted (1)"));
        QVERIFY(chip("chip_all")->isChecked());
        auto* list = screen.findChild<QListView*>(QStringLiteral("entries"));
        auto* body = screen.findChild<QStackedWidget*>();
        QCOMPARE(list->model()->rowCount(), 3);
        // B was edited on 3 May and A on 2 May, so B stands first.
        QCOMPARE(list->model()->index(0, 0).data().toString(), QChar(0x2068) + QStringLiteral("B") + QChar(0x2069));

        QTest::mouseClick(chip("chip_1"), Qt::LeftButton);
        QVERIFY(chip("chip_1")->isChecked());
        // A filter that leaves nothing swaps the list for the empty page in the same stack.
        QCOMPARE(body->currentWidget()->objectName(), QStringLiteral("emptyState"));
        QCOMPARE(body->currentWidget()->findChild<QLabel*>(QStringLiteral("emptyText"))->text(),
                 QStringLiteral("No edits or deletions"));
        // The chips have to stay in view above the empty page, or the user could not get back out
        // of the filter.
        QVERIFY(screen.findChild<QAbstractButton*>(QStringLiteral("chip_1"))->isVisible());

        // Choosing the selected chip again keeps it.
        QTest::mouseClick(chip("chip_1"), Qt::LeftButton);
        QVERIFY(chip("chip_1")->isChecked());

        QTest::mouseClick(chip("chip_2"), Qt::LeftButton);
        // The list returns as the current page once the filter has entries again, now with the one
        // deleted item alone.
        QCOMPARE(body->currentWidget(), list);
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QChar(0x2068) + QStringLiteral("Tea") + QChar(0x2069));
    }

    // The changes other computers made are read from the store as the log
    // opens: when they cannot be read, the entries of the lists still show
    // and the user is told what is missing.
    void theScreenSaysWhenTheReceivedChangesCannotBeRead()
    {
        // The platform comes before the migration, since the store lies in its application support
        // folder, where the saboteur looks for it below.
        test::TestPlatform platform;
        test::await(LocalDb::instance().initAndMigrate());
        const RecordList sales = {parse(R"({"id":"1","invoiceName":"A","lastEditedAt":"2024-05-01T08:00:00.000"})")};
        {
            test::StoreSaboteur saboteur(QDir(platform.folders->applicationSupport()).filePath(QStringLiteral("ledgio.db")));
            // Reads are refused before the screen exists, so even its first look at the store
            // fails.
            saboteur.refuseReads();
            const RecordList products;
            AuditLogScreen screen(sales, products, QStringLiteral("en"));
            screen.resize(900, 600);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            // The message appears some time after the window does, so the check is repeated for up
            // to 20 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(test::snackTextIn(&screen).startsWith(
                                         QStringLiteral("The changes received from other computers could not be read")),
                                     20000);
            auto* list = screen.findChild<QListView*>(QStringLiteral("entries"));
            QCOMPARE(list->model()->rowCount(), 1);
        }
        // Closed only after the inner block has ended, when both the screen and the saboteur are
        // gone.
        test::await(LocalDb::closeAll());
    }
};

QTEST_MAIN(AuditLogTest)
#include "test_audit_log.moc"
