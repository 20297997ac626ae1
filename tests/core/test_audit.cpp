// Record identifiers and audit stamps.
#include "core/audit.h"
#include "core/date_time.h"

#include <QSet>
#include <QTest>

using namespace ledgio;

class AuditTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixed time belongs to the whole process: left in place, it would reach into the next
    // test.
    void cleanup() { Clock::setFixed(std::nullopt); }

    void newIdsDifferEvenWhenTheClockStands()
    {
        Clock::setFixed(DateTime::fromLocalParts(2024, 6, 10, 8, 0, 0));
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i)
            seen.insert(QString::fromStdString(Audit::newId()));
        // All thousand ids share the same microseconds, so what follows the underscore must tell
        // them apart.
        QCOMPARE(seen.size(), 1000);
        const QString id = QString::fromStdString(Audit::newId());
        const QString micros = QString::number(Clock::now().microsSinceEpoch());
        QVERIFY2(id.startsWith(micros + QLatin1Char('_')), qPrintable(id));
    }

    // Two edits made while the clock stands are still ordered: the second
    // one's stamp comes after the first's, never level with it.
    void stampsGoOnWhenTheClockStands()
    {
        Clock::setFixed(DateTime::fromLocalParts(2024, 6, 10, 8, 0, 0));
        Record sale;
        // Stamping the same record twice puts the second time over the first, which is why the
        // first is copied out in between.
        Audit::stampModified(sale, "Amina");
        const std::string first = sale["modifiedAt"].get<std::string>();
        Audit::stampModified(sale, "Amina");
        QVERIFY2(DateTime::parse(sale["modifiedAt"].get<std::string>()) > DateTime::parse(first),
                 sale["modifiedAt"].get<std::string>().c_str());
    }

    void ensureIdKeepsOnlyANonEmptyText()
    {
        Record withText = {{"id", "abc"}};
        QCOMPARE(Audit::ensureId(withText), std::string("abc"));

        // An empty text, a number and a missing key each get a new id, which is also written into
        // the record. The loop copies each record because the elements of an initializer list are
        // const.
        for (Record record : {Record{{"id", ""}}, Record{{"id", 42}}, Record{{"name", "tea"}}}) {
            const std::string id = Audit::ensureId(record);
            QVERIFY(id.find('_') != std::string::npos);
            QCOMPARE(record["id"].get<std::string>(), id);
        }
    }

    void statuses()
    {
        // A record without a status counts as active. For isModified either of the two time keys
        // is enough, without any status.
        QCOMPARE(Audit::statusOf(Record{{"name", "x"}}), std::string("active"));
        QVERIFY(Audit::isModified(Record{{"lastEditedAt", "2024-01-01T00:00:00.000"}}));
        QVERIFY(Audit::isModified(Record{{"modifiedAt", "2024-01-01T00:00:00.000"}}));
        QVERIFY(!Audit::isModified(Record{{"status", "active"}}));
        QVERIFY(Audit::isTrashed(Record{{"status", "trashed"}}));
        QVERIFY(Audit::isDeleted(Record{{"status", "deleted"}}));
    }

    void stampsAddTheirKeysAtTheEndInOrder()
    {
        Clock::setFixed(DateTime::fromLocalParts(2024, 6, 10, 8, 30, 0));
        Record sale = {{"name", "tea"}, {"status", "active"}, {"total", 150.0}};
        Audit::stampModified(sale, "Amina");
        Audit::stampDeleted(sale, "Omar");
        std::vector<std::string> keys;
        for (const auto& item : sale.items())
            keys.push_back(item.key());
        // Keys already there keep their place even when their value changes, as status does here;
        // new ones are added behind them.
        const std::vector<std::string> expected = {"name",       "status",    "total",    "modifiedBy",
                                                   "modifiedAt", "deletedBy", "deletedAt"};
        QCOMPARE(keys, expected);
        QCOMPARE(sale["status"].get<std::string>(), std::string("trashed"));
        // Stamped after the edit of the same instant.
        QCOMPARE(sale["deletedAt"].get<std::string>(), std::string("2024-06-10T08:30:00.000001"));

        // Without the third argument a deletion only moves the record to the trash, as checked
        // above; kDeleted marks it as deleted.
        Audit::stampDeleted(sale, "Omar", Audit::kDeleted);
        QCOMPARE(Audit::statusOf(sale), std::string("deleted"));

        // Restoring takes back the deletion alone: its two keys go and the status is active again,
        // while the stamp of the earlier edit stays.
        Audit::restore(sale);
        QCOMPARE(Audit::statusOf(sale), std::string("active"));
        QVERIFY(!sale.contains("deletedBy"));
        QVERIFY(!sale.contains("deletedAt"));
        QCOMPARE(sale["modifiedBy"].get<std::string>(), std::string("Amina"));
    }
};

QTEST_GUILESS_MAIN(AuditTest)
#include "test_audit.moc"
