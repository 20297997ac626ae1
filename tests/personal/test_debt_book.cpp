// The debt book: its records and their stored form, the service's changes,
// due states and figures, the module's texts and formatting, and its
// deletion question.
#include "core/local_db.h"
#include "core/number_text.h"
#include "personal/debt_format.h"
#include "personal/debts_list_model.h"
#include "personal/debts_service.h"
#include "personal/person_profile_model.h"
#include "personal/screens/debt_dialogs.h"
#include "support/form_debt.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "support/zone_guard.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <ctime>

// Lets DateTime travel in a QVariant, as the test tables need for addColumn<DateTime> and QFETCH.
// The macro has to stand at global scope, so it comes before the anonymous namespace.
Q_DECLARE_METATYPE(ledgio::DateTime)

using namespace ledgio;
using namespace ledgio::test;

namespace {

LocalDb& personal()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

// Puts raw text under a key without going through DebtsService, so a test can plant stored forms
// the service would not write itself, such as broken JSON or a debt without an id.
void store(const char* key, const std::string& text)
{
    await(personal().setString(key, text));
}

// An absent key reads as "<absent>", so a comparison can tell a key that was never written from
// one holding empty text.
QString stored(const char* key)
{
    const auto text = await(personal().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// The time of a key's last write, or an empty string when there is none. Comparing it before and
// after a call also shows a rewrite that leaves the text the same. Since the clock is fixed,
// callers advance it in between; otherwise both writes could carry the same time.
QString updatedAt(const char* key)
{
    const auto text = await(personal().getUpdatedAt(key));
    return text ? toQString(*text) : QString();
}

// The parts are read in the local time zone, so a ZoneGuard has to be in place before this is
// called. Leaving out the time gives midnight.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return DateTime::fromLocalParts(year, month, day, hour, minute);
}


// Starts from an empty map, so every field not set here has the default that a missing key gives.
// The debt lives in memory only and never reaches the store.
Debt debtDue(const DateTime& due, const char* offset, const char* status = "active")
{
    Debt debt = Debt::fromMap(Json::object());
    debt.dueDate = due;
    debt.reminderOffset = offset;
    debt.status = status;
    return debt;
}

}  // namespace

// Runs the debt book against a real local store with a fixed clock. Most tests change the book
// through the service or plant text in the store, load a snapshot and check the snapshot, the raw
// text or both; the rest call the due-state, list, formatting and palette functions directly.
// QtTest calls init before and cleanup after each test and each row of a table, so no row sees
// debts left by another. Slots ending in _data only fill the table for the slot of the same name.
class DebtBookTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The service is one instance for the whole run and is not rebuilt between tests; only the
    // stores are wiped.
    DebtsService& service() { return DebtsService::instance(); }

private Q_SLOTS:
    // The test platform is put in place before the database is opened, and stays until the last
    // test has run.
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    // Every test starts at 10:00 on 5 March 2025. The day counts, due states and stored times
    // expected below are worked out from this moment, so changing it breaks them.
    void init() { Clock::setFixed(at(2025, 3, 5, 10)); }
    void cleanup()
    {
        // Gives the clock back before wiping, so neither a fixed or advanced time nor a stored
        // debt reaches the next test.
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // Pins the exact stored text: the order of the keys, 150 written as 150.0, and local times
    // with milliseconds and no zone. The two values passed as nullopt leave no key at all, not
    // even a null one.
    void aNewDebtIsStoredWithItsKeysInOrder()
    {
        const Debt debt = succeeded(await(service().addDebtFor(formDebt("owe", "p1", 150, at(2025, 3, 1, 9, 30), at(2025, 4, 4), "1w",
                                                  std::nullopt, std::nullopt))));
        // An id is the creation time in microseconds, an underscore and more digits. Under the
        // fixed clock, debts added in one test share the first part, so the digits after it must
        // tell them apart.
        const QString micros = QString::number(Clock::now().microsSinceEpoch());
        QVERIFY2(QRegularExpression(QStringLiteral("^%1_\\d+$").arg(micros)).match(toQString(debt.id)).hasMatch(),
                 debt.id.c_str());
        QCOMPARE(stored("debts"),
                 QStringLiteral(R"([{"id":"%1","type":"owe","personId":"%2","amount":150.0,)"
                                R"("borrowOrLendDate":"2025-03-01T09:30:00.000","dueDate":"2025-04-04T00:00:00.000",)"
                                R"("reminderOffset":"1w","status":"active","createdAt":"2025-03-05T10:00:00.000",)"
                                R"("updatedAt":"2025-03-05T10:00:00.000"}])")
                     .arg(toQString(debt.id), toQString(debt.personId)));
    }

    // A debt without status, type or reminderOffset reads as active, owe and 1d.
    void missingKeysReadAsTheirDefaultsAndAnEmptyNoteIsDropped()
    {
        store("debts", R"([{"id":"d1","personId":"p","amount":5.0,"note":"","dueDate":"2025-03-20T00:00:00.000"}])");
        const DebtsData data = succeeded(await(service().load()));
        QCOMPARE(data.debts().size(), std::size_t(1));
        const Debt& debt = data.debts().front();
        QCOMPARE(debt.status, std::string("active"));
        QCOMPARE(debt.type, std::string("owe"));
        QCOMPARE(debt.reminderOffset, std::string("1d"));
        QVERIFY(!debt.note);
        QVERIFY(debt.isActive());
        // Marking the debt done makes the service write it again. That shows what its own form
        // keeps: the empty note is gone, and the amount is still 5.0 rather than 5.
        QVERIFY(succeeded(await(service().markDone("d1"))));
        QVERIFY(!stored("debts").contains(QStringLiteral("note")));
        QVERIFY(stored("debts").contains(QStringLiteral(R"("amount":5.0)")));
    }

    // Each row gives a reminder offset and a due time, with the state and day count expected at
    // 10:00 on 5 March. The offset sets how many days ahead a debt turns urgent: 1 for 1d, 3 for
    // 3d and 7 for 1w.
    void dueStates_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::addColumn<DateTime>("due");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("days");
        // The status comes last and defaults to active, so only the row for a settled debt has to
        // name one.
        const auto row = [](const char* name, const char* offset, DateTime due, const char* state, int days,
                            const char* status = "active") {
            QTest::newRow(name) << QString::fromLatin1(offset) << due << QString::fromLatin1(status)
                                << QString::fromLatin1(state) << days;
        };
        // Due at 08:00, two hours before the fixed time, yet still day 0 and urgent: a debt
        // becomes overdue only once its calendar day has passed.
        row("1d earlier today", "1d", at(2025, 3, 5, 8), "urgent", 0);
        row("1d tomorrow", "1d", at(2025, 3, 6, 23, 59), "urgent", 1);
        row("1d in two days", "1d", at(2025, 3, 7), "upcoming", 2);
        // Only about ten hours ago, but on the previous calendar day, so the count is -1 and the
        // debt is overdue.
        row("1d yesterday", "1d", at(2025, 3, 4, 23, 59), "overdue", -1);
        row("3d in three days", "3d", at(2025, 3, 8), "urgent", 3);
        row("3d in four days", "3d", at(2025, 3, 9), "upcoming", 4);
        row("1w in seven days", "1w", at(2025, 3, 12), "urgent", 7);
        row("1w in eight days", "1w", at(2025, 3, 13), "upcoming", 8);
        // With 2w a debt is urgent at one day and upcoming at two, the same limit as 1d and not
        // fourteen days.
        row("2w tomorrow", "2w", at(2025, 3, 6), "urgent", 1);
        row("2w in two days", "2w", at(2025, 3, 7), "upcoming", 2);
        // Being done wins over being overdue, while the day count still runs: from 5 March back to
        // 1 March is -4.
        row("done though overdue", "1d", at(2025, 3, 1), "done", -4, "done");
    }
    void dueStates()
    {
        QFETCH(QString, offset);
        QFETCH(DateTime, due);
        QFETCH(QString, status);
        // The Latin-1 temporaries live until the end of this statement, and debtDue copies their
        // text into the debt, so no pointer outlives its buffer.
        const Debt debt = debtDue(due, offset.toLatin1().constData(), status.toLatin1().constData());
        QTEST(toQString(DebtsData::dueState(debt)), "state");
        QTEST(DebtsData::daysUntilDue(debt), "days");
    }

    // Counting elapsed hours and dividing by 24 would go wrong in each case here; the count has to
    // come from the calendar dates.
    void dueDaysAreCalendarDaysAcrossSummerTime()
    {
        // Set before any time is built, because at() and the day count use the local zone. The
        // clock is then fixed again, as init fixed it under the previous zone.
        const ZoneGuard paris("Europe/Paris");  // 30 March 2025 has 23 hours there
        // From 00:30 on 30 March to midnight on the 31st is only 22.5 hours, which would count as
        // 0 whole days; the calendar gives 1.
        Clock::setFixed(at(2025, 3, 30, 0, 30));
        const Debt tomorrow = debtDue(at(2025, 3, 31), "1d");
        QCOMPARE(DebtsData::daysUntilDue(tomorrow), 1);
        // From 10:00 on 25 March to midnight on 2 April is 181 hours, or 7 whole days, and 7 would
        // make a 1w debt urgent. The calendar gives 8, so it is upcoming.
        Clock::setFixed(at(2025, 3, 25, 10));
        const Debt inEightDays = debtDue(at(2025, 4, 2), "1w");
        QCOMPARE(DebtsData::daysUntilDue(inEightDays), 8);
        QCOMPARE(DebtsData::dueState(inEightDays), std::string("upcoming"));
        Clock::setFixed(at(2025, 10, 25, 12));  // the night after has 25 hours
        // 37 hours lie between the two times, one whole day and a part, but the dates are two days
        // apart.
        QCOMPARE(DebtsData::daysUntilDue(debtDue(at(2025, 10, 27), "3d")), 2);
    }

    // 60 and 70 are paid on 100. The total paid shows the full 130, while what remains stops at 0
    // and the progress at 100 percent. Only markDone settles a debt; payments alone never change
    // its status, so it still counts among those lent.
    void paymentsBeyondTheAmountCloseTheGapButKeepTheDebtActive()
    {
        const Debt debt =
            succeeded(await(service().addDebtFor(formDebt("lend", "p", 100, at(2025, 3, 1), at(2025, 5, 1), "1d", std::nullopt, std::nullopt))));
        succeeded(await(service().addPayment(debt.id, 60, at(2025, 3, 2), std::nullopt)));
        succeeded(await(service().addPayment(debt.id, 70, at(2025, 3, 3), std::nullopt)));
        const DebtsData data = succeeded(await(service().load()));
        const Debt& read = data.debts().front();
        QCOMPARE(data.totalPaid(read), 130.0);
        QCOMPARE(data.remaining(read), 0.0);
        QCOMPARE(data.progressPercent(read), 100.0);
        QVERIFY(read.isActive());
        QCOMPARE(data.countLend(), 1);
    }

    // 60 paid on 100 leaves 40 owed. Marking done takes those 40 out of the totals because the
    // debt is no longer active, not because a payment of 40 was added.
    void markingDoneWritesNoPaymentAndLeavesTheTotals()
    {
        const Debt debt =
            succeeded(await(service().addDebtFor(formDebt("owe", "p", 100, at(2025, 3, 1), at(2025, 5, 1), "1d", std::nullopt, std::nullopt))));
        succeeded(await(service().addPayment(debt.id, 60, at(2025, 3, 2), std::nullopt)));
        QCOMPARE(succeeded(await(service().load())).totalOwe(), 40.0);
        const QString paymentsText = stored("debt_payments");
        const QString paymentsTime = updatedAt("debt_payments");
        // Moves the time on, so that a rewrite of the payments would show in their update time
        // even with unchanged text.
        Clock::advance(5000000);
        QVERIFY(succeeded(await(service().markDone(debt.id))));
        const DebtsData data = succeeded(await(service().load()));
        QCOMPARE(data.totalOwe(), 0.0);
        QCOMPARE(data.countOwe(), 0);
        QCOMPARE(data.netTotal(), 0.0);
        QVERIFY(data.debts().front().isDone());
        // The done date is taken from the clock when the debt is marked.
        QCOMPARE(fmtDate(*data.debts().front().doneDate), QStringLiteral("05/03/2025"));
        QCOMPARE(stored("debt_payments"), paymentsText);
        QCOMPARE(updatedAt("debt_payments"), paymentsTime);
    }

    // Follows one settled and one active debt into the trash and back. Trashing must keep what
    // each was, so that restoring needs nothing but the id.
    void aTrashedDebtCountsNowhereAndComesBackAsItWas()
    {
        const Debt done =
            succeeded(await(service().addDebtFor(formDebt("owe", "p", 80, at(2025, 3, 1), at(2025, 3, 4), "1d", std::nullopt, std::nullopt))));
        const Debt active =
            succeeded(await(service().addDebtFor(formDebt("lend", "p", 50, at(2025, 3, 1), at(2025, 3, 5), "1d", std::nullopt, std::nullopt))));
        succeeded(await(service().addPayment(active.id, 20, at(2025, 3, 2), std::nullopt)));
        QVERIFY(succeeded(await(service().markDone(done.id))));
        // Only the active debt, due today, is counted. The settled one was due on 4 March, yet
        // being done it is not urgent.
        QCOMPARE(succeeded(await(service().load())).urgentCount(), 1);
        QVERIFY(succeeded(await(service().trashDebt(active.id))));
        QVERIFY(succeeded(await(service().trashDebt(done.id))));
        DebtsData data = succeeded(await(service().load()));
        QCOMPARE(data.totalLend(), 0.0);
        QCOMPARE(data.countLend(), 0);
        QCOMPARE(data.urgentCount(), 0);
        QVERIFY(data.visibleDebts().empty());
        QCOMPARE(data.trashedCount(), 2);
        // A trashed debt is neither done nor active, whatever its stored status, yet debts() still
        // lists it; views that must leave it out use visibleDebts().
        QVERIFY(!data.debts().front().isDone() && !data.debts().front().isActive());

        QVERIFY(succeeded(await(service().restoreDebt(done.id))));
        QVERIFY(succeeded(await(service().restoreDebt(active.id))));
        data = succeeded(await(service().load()));
        QVERIFY(data.debts().front().isDone());
        QVERIFY(data.debts().front().doneDate.has_value());
        // The payment of 20 was kept through the trash, so 50 lent comes back as 30 left.
        QCOMPARE(data.totalLend(), 30.0);
        QCOMPARE(data.trashedCount(), 0);
    }

    void theTrashListsTheLatestFirstAndRemovesOnlyItsOwnPayments()
    {
        const Debt a =
            succeeded(await(service().addDebtFor(formDebt("owe", "p", 10, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        const Debt b =
            succeeded(await(service().addDebtFor(formDebt("owe", "p", 20, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        const Debt kept =
            succeeded(await(service().addDebtFor(formDebt("lend", "p", 30, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        // One payment for each debt, so the number of payments left shows whose went with a
        // removed debt.
        for (const Debt* debt : {&a, &b, &kept})
            succeeded(await(service().addPayment(debt->id, 1, at(2025, 3, 2), std::nullopt)));
        succeeded(await(service().trashDebt(a.id)));
        // The two debts must be trashed at different times, since the trash is ordered by that
        // time.
        Clock::advance(1000000);
        succeeded(await(service().trashDebt(b.id)));
        DebtsData data = succeeded(await(service().load()));
        QCOMPARE(data.trashedDebts().front().id, b.id);
        // Removing a for good takes its payment too, leaving two debts and two payments. Emptying
        // the trash then does the same for b, and only the debt outside the trash and its payment
        // remain.
        succeeded(await(service().removeDebt(a.id)));
        data = succeeded(await(service().load()));
        QCOMPARE(data.debts().size(), std::size_t(2));
        QCOMPARE(data.payments().size(), std::size_t(2));
        succeeded(await(service().emptyTrash()));
        data = succeeded(await(service().load()));
        QCOMPARE(data.debts().size(), std::size_t(1));
        QCOMPARE(data.payments().size(), std::size_t(1));
        QCOMPARE(data.payments().front().debtId, kept.id);
    }

    // A change that matches nothing still succeeds, but with false or with what was already there,
    // and it must not touch the store. The update times are read after the debt is added, as
    // adding it writes.
    void changesThatFindNothingWriteNothing()
    {
        store("persons", R"([{"id":"p1","name":"Ali"}])");
        const Debt debt =
            succeeded(await(service().addDebtFor(formDebt("owe", "p1", 10, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        const QString debtsTime = updatedAt("debts");
        const QString personsTime = updatedAt("persons");
        Clock::advance(5000000);
        succeeded(await(service().emptyTrash()));
        QVERIFY(!succeeded(await(service().trashDebt("no such id"))));
        // The name is matched with the spaces around it trimmed and without regard to case, so "
        // ali " finds the stored Ali instead of making a second person.
        const Person ali = succeeded(await(service().ensurePerson(QStringLiteral("  ali "), std::nullopt)));
        QCOMPARE(ali.id, std::string("p1"));
        // A known id decides over the name: the stored person comes back, and the other name does
        // not rename him.
        const Person byId = succeeded(await(service().ensurePerson(QStringLiteral("Someone else"), std::string("p1"))));
        QCOMPARE(byId.name, std::string("Ali"));
        QCOMPARE(updatedAt("debts"), debtsTime);
        QCOMPARE(updatedAt("persons"), personsTime);

        // A name that matches nobody creates a person at the end of the list, with the surrounding
        // spaces removed.
        const Person sara = succeeded(await(service().ensurePerson(QStringLiteral("  Sara "), std::nullopt)));
        QCOMPARE(sara.name, std::string("Sara"));
        QVERIFY(stored("persons").endsWith(QStringLiteral(R"("name":"Sara"}])")));
        QVERIFY(debt.isActive());
    }

    // Each row plants one key with text that is broken JSON, has the wrong outer shape, or holds a
    // value of the wrong type. Loading still succeeds and gives an empty book; changes that would
    // write that key fail as Unreadable, because writing the empty reading back would wipe the
    // text.
    void anUnreadableKeyReadsEmptyAndRefusesEveryChange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount as text") << "debts" << R"([{"id":"a","amount":"12"}])";
        QTest::newRow("note as number") << "debts" << R"([{"id":"a","amount":1.0,"note":5}])";
        QTest::newRow("not json") << "debts" << "[{oops";
        QTest::newRow("not a list") << "debts" << R"({"id":"a"})";
        QTest::newRow("not objects") << "debts" << R"([1,2])";
        QTest::newRow("payment amount as text") << "debt_payments" << R"([{"id":"x","debtId":"a","amount":"3"}])";
        QTest::newRow("persons not a list") << "persons" << R"("Ali")";
    }
    void anUnreadableKeyReadsEmptyAndRefusesEveryChange()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        const std::string name = key.toStdString();
        store(name.c_str(), text.toStdString());
        const DebtsData data = succeeded(await(service().load()));
        QVERIFY(data.debts().empty() && data.payments().empty() && data.persons().empty());
        // Generic because the calls return outcomes with different value types; only the failure
        // is looked at.
        const auto refused = [](const auto& outcome) { return outcome.failure == ServiceFailure::Unreadable; };
        // Each key is tried through changes that write that key, so the branches follow the key
        // and not the row.
        if (key == QLatin1String("debts")) {
            QVERIFY(refused(await(service().addDebtFor(formDebt("owe", "", 1, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt)))));
            QVERIFY(refused(await(service().trashDebt("a"))));
            QVERIFY(refused(await(service().removeDebt("a"))));
        } else if (key == QLatin1String("debt_payments")) {
            QVERIFY(refused(await(service().addPayment("a", 1, at(2025, 3, 1), std::nullopt))));
        } else {
            QVERIFY(refused(await(service().ensurePerson(QStringLiteral("Ali"), std::nullopt))));
        }
        QCOMPARE(stored(name.c_str()), text);
    }

    // A debt written from elsewhere that the book cannot keep makes every
    // debt read as empty and every change to them refused, its text kept;
    // once it is mended the debts read and change again.
    void aDebtTheBookCannotKeepStopsChangesUntilItIsMended()
    {
        succeeded(await(service().addDebtFor(formDebt("owe", "Ali", 10, at(2025, 3, 1), at(2025, 4, 1)))));
        QCOMPARE(succeeded(await(service().load())).debts().size(), std::size_t(1));
        // Only the first debt is wrong, its amount being text; b is well formed. The list is still
        // read as a whole or not at all, so b is not shown and cannot be trashed either, as
        // rewriting the list would lose a.
        const std::string unreadable = R"([{"id":"a","amount":"12"},{"id":"b","amount":3.0}])";
        store("debts", unreadable);
        DebtsData data = succeeded(await(service().load()));
        QVERIFY(data.debts().empty());
        QCOMPARE(data.totalOwe(), 0.0);
        QCOMPARE(await(service().trashDebt("b")).failure, ServiceFailure::Unreadable);
        QCOMPARE(await(service().addDebtFor(formDebt("owe", "Ali", 5, at(2025, 3, 1), at(2025, 4, 1)))).failure,
                 ServiceFailure::Unreadable);
        QCOMPARE(stored("debts"), toQString(unreadable));

        // With no type stored both debts are owed, so the total is 12 + 3 = 15, and 12 once b is
        // in the trash.
        store("debts", R"([{"id":"a","amount":12.0},{"id":"b","amount":3.0}])");
        data = succeeded(await(service().load()));
        QCOMPARE(data.debts().size(), std::size_t(2));
        QCOMPARE(data.totalOwe(), 15.0);
        QVERIFY(succeeded(await(service().trashDebt("b"))));
        QCOMPARE(succeeded(await(service().load())).totalOwe(), 12.0);
    }

    // The load itself writes the new id to the store. Otherwise each load could give another one,
    // and the trashDebt call that follows would not find the debt.
    void aDebtStoredWithoutAnIdKeepsTheIdItIsGiven()
    {
        store("debts", R"([{"type":"lend","personId":"p","amount":5.0,"status":"active"}])");
        const DebtsData data = succeeded(await(service().load()));
        const std::string id = data.debts().front().id;
        QVERIFY(!id.empty());
        QVERIFY(stored("debts").contains(toQString("\"id\":\"" + id + "\"")));
        QVERIFY(succeeded(await(service().trashDebt(id))));
        QCOMPARE(succeeded(await(service().load())).trashedCount(), 1);
    }

    void thePersonsAloneAreReadWithoutTouchingTheDebts()
    {
        // The debts and payments are not read for the persons: a debt
        // stored without an id is left as stored, while a person without
        // one is given the id he keeps.
        const std::string debts = R"([{"type":"lend","personId":"p1","amount":5.0,"status":"active"}])";
        const std::string payments = R"([{"debtId":"d","amount":1.0}])";
        store("debts", debts);
        store("payments", payments);
        store("persons", R"([{"id":"p1","name":"Ali"},{"name":"Sara"}])");
        const std::vector<Person> persons = succeeded(await(service().allPersons()));
        QCOMPARE(persons.size(), std::size_t(2));
        QCOMPARE(persons.at(0).id, std::string("p1"));
        QCOMPARE(persons.at(1).name, std::string("Sara"));
        QVERIFY(!persons.at(1).id.empty());
        QVERIFY(stored("persons").contains(toQString("\"id\":\"" + persons.at(1).id + "\"")));
        QCOMPARE(stored("debts"), toQString(debts));
        QCOMPARE(stored("payments"), toQString(payments));
        // A second read gives the same id, so it came from the store and was not made anew.
        QCOMPARE(succeeded(await(service().allPersons())).at(1).id, persons.at(1).id);
    }

    // A snapshot is a cheap handle on a book that does not change: copies point to the same lists,
    // as the equal addresses show, and a change builds another book.
    void aCopiedSnapshotSharesItsBook()
    {
        store("persons", R"([{"id":"p1","name":"Ali"}])");
        succeeded(await(service().addDebtFor(formDebt("lend", "p1", 100, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        const DebtsData data = succeeded(await(service().load()));
        const DebtsData copy = data;
        QVERIFY(copy.sharesBookWith(data));
        QCOMPARE(&copy.debts(), &data.debts());
        QCOMPARE(copy.netWithPerson("p1"), 100.0);
        QCOMPARE(copy.personName("p1"), std::string("Ali"));
        // Another load shares the book while nothing changed; a change makes
        // a new one and leaves the snapshot as it was.
        QVERIFY(succeeded(await(service().load())).sharesBookWith(data));
        QVERIFY(succeeded(await(service().markDone(data.debts().front().id))));
        const DebtsData after = succeeded(await(service().load()));
        QVERIFY(!after.sharesBookWith(data));
        QVERIFY(after.debts().front().isDone());
        QVERIFY(data.debts().front().isActive());
        // A text written to the store from elsewhere is read again.
        store("persons", R"([{"id":"p1","name":"Sara"}])");
        QCOMPARE(succeeded(await(service().load())).personName("p1"), std::string("Sara"));
        QVERIFY(DebtsData().debts().empty());
    }

    // The service may keep only a weak hold on the book. If it kept a strong one, the lock below
    // would still succeed after the last snapshot was gone.
    void theBookIsReleasedWhenNoSnapshotHoldsIt()
    {
        store("persons", R"([{"id":"p1","name":"Ali"}])");
        // Held in an optional so the only snapshot can be dropped in the middle of the test while
        // the weak handle stays.
        std::optional<DebtsData> data = succeeded(await(service().load()));
        const DebtsData::Weak held(*data);
        data.reset();
        QVERIFY(!held.lock());
        // A load then decodes the book again.
        QCOMPARE(succeeded(await(service().load())).personName("p1"), std::string("Ali"));
    }

    void overlappingChangesAllLand()
    {
        const Debt a =
            succeeded(await(service().addDebtFor(formDebt("owe", "p", 10, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        const Debt b =
            succeeded(await(service().addDebtFor(formDebt("lend", "p", 20, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        // All three changes are started before any is awaited. A QCoro task begins running when
        // called, so they overlap; if each read the list before the others had written theirs, the
        // last write would undo the earlier ones.
        QCoro::Task<ServiceOutcome<bool>> trash = service().trashDebt(a.id);
        QCoro::Task<ServiceOutcome<bool>> done = service().markDone(b.id);
        QCoro::Task<ServiceOutcome<DebtPayment>> paid = service().addPayment(b.id, 5, at(2025, 3, 2), std::nullopt);
        // A task can only be moved, so each is handed over to await.
        QVERIFY(succeeded(await(std::move(trash))));
        QVERIFY(succeeded(await(std::move(done))));
        succeeded(await(std::move(paid)));
        const DebtsData data = succeeded(await(service().load()));
        QVERIFY(data.debts().at(0).isTrashed());
        QVERIFY(data.debts().at(1).isDone());
        QCOMPARE(data.payments().size(), std::size_t(1));
    }

    void personsAndFiguresByPerson()
    {
        store("persons", R"([{"id":"p1","name":"Ali"},{"id":"p2","name":"Sara"}])");
        succeeded(await(service().addDebtFor(formDebt("lend", "p1", 100, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        succeeded(await(service().addDebtFor(formDebt("owe", "p1", 30, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        succeeded(await(service().addDebtFor(formDebt("owe", "p2", 45, at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        const DebtsData data = succeeded(await(service().load()));
        // Lent counts as plus and owed as minus: 100 - 30 = 70 with p1, and with the 45 owed to p2
        // the whole book nets 25.
        QCOMPARE(data.netWithPerson("p1"), 70.0);
        QCOMPARE(data.netTotal(), 25.0);
        QCOMPARE(data.personName("p2"), std::string("Sara"));
        QCOMPARE(data.personName("gone"), std::string());
        QCOMPARE(data.debtsWith("p1").size(), std::size_t(2));
        QVERIFY(succeeded(await(service().updatePerson("p2", QStringLiteral("  Sara K ")))));
        // A name of spaces only is refused with false, and the name set just before stays.
        QVERIFY(!succeeded(await(service().updatePerson("p2", QStringLiteral("   ")))));
        // A person with debts outside the trash stays; once they are all in
        // the trash he goes, and they stay.
        QVERIFY(!succeeded(await(service().removePerson("p1"))));
        QVERIFY(stored("persons").contains(QStringLiteral("Ali")));
        // data is a snapshot, so trashing the debts one by one does not alter the list being
        // walked.
        for (const Debt& debt : data.debtsWith("p1"))
            succeeded(await(service().trashDebt(debt.id)));
        QVERIFY(succeeded(await(service().removePerson("p1"))));
        QCOMPARE(stored("persons"), QStringLiteral(R"([{"id":"p2","name":"Sara K"}])"));
        QCOMPARE(succeeded(await(service().load())).trashedCount(), 2);
    }

    // What is lent, owed, paid and left, by person and over the book, is the
    // sum in whole cents of the amounts the debts and payments show, however
    // the amounts add as binary fractions.
    void figuresAreTheSumOfTheShownAmounts_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("debt");  // paid every amount
        QTest::addColumn<QString>("left");
        // What is left is 10 less the sum of the amounts as shown, here 10 - 2.31 = 7.69.
        QTest::newRow("0.30 and 2.01") << QStringList{"0.30", "2.01"} << "2.31" << "10" << "7.69";
        QTest::newRow("ten times 0.1") << QStringList(10, QStringLiteral("0.1")) << "1.00" << "10" << "9.00";
        // Each amount is rounded before adding: 1.01 + 1.01 + 0.13 = 2.15. Adding first would give
        // 2.135, shown as 2.14.
        QTest::newRow("half cents shown rounded") << QStringList{"1.005", "1.005", "0.125"} << "2.15" << "10"
                                                  << "7.85";
        QTest::newRow("near the limit") << QStringList{"999999999998.99", "0.99", "0.01"} << "999999999999.99"
                                        << "999999999999.99" << "0.00";
    }
    void figuresAreTheSumOfTheShownAmounts()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, sum);
        QFETCH(QString, debt);
        QFETCH(QString, left);
        store("persons", R"([{"id":"p1","name":"Ali"},{"id":"p2","name":"Sara"},{"id":"p3","name":"Omar"}])");
        // Reads the amount as text typed in English. Text that cannot be read becomes -1, which
        // upsets the sums and fails the test instead of passing unseen.
        const auto typed = [](const QString& text) { return readTypedNumber(text, QStringLiteral("en")).value.value_or(-1); };
        for (const QString& amount : amounts) {
            // Each amount is both lent to Ali and owed to Sara, so over the whole book the two
            // cancel and only what is left of Omar's debt remains in the net total. The type is
            // compared as a string, since comparing the pointers would not compare the text.
            for (const char* type : {"lend", "owe"}) {
                succeeded(await(service().addDebtFor(formDebt(type, type == std::string("lend") ? "p1" : "p2", typed(amount),
                                                  at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
            }
        }
        const Debt paidOff = succeeded(
            await(service().addDebtFor(formDebt("owe", "p3", typed(debt), at(2025, 3, 1), at(2025, 4, 1), "1d", std::nullopt, std::nullopt))));
        for (const QString& amount : amounts)
            succeeded(await(service().addPayment(paidOff.id, typed(amount), at(2025, 3, 2), std::nullopt)));

        const DebtsData data = succeeded(await(service().load()));
        const std::optional<Debt> read = data.debtById(paidOff.id);
        QVERIFY(read);
        const PersonProfileModel::Figures ali = PersonProfileModel::figures(data, "p1");
        const PersonProfileModel::Figures sara = PersonProfileModel::figures(data, "p2");
        const PersonProfileModel::Figures omar = PersonProfileModel::figures(data, "p3");
        // Every figure here must come to the same sum by its own route. The total owed also holds
        // what is left of Omar's debt, so that is taken off first, and Sara's net is negated
        // because owing counts as minus.
        const std::vector<std::pair<const char*, double>> figures = {
            {"lent", data.totalLend()},
            {"owed", CentSum().add(data.totalOwe()).subtract(data.remaining(*read)).value()},
            {"net with Ali", data.netWithPerson("p1")},
            {"net with Sara", -data.netWithPerson("p2")},
            {"paid", data.totalPaid(*read)},
            {"Ali's lent", ali.remainingLend},
            {"Sara's owed", sara.remainingOwe},
            {"Omar's paid", omar.paidOwe},
        };
        for (const auto& [name, figure] : figures) {
            QVERIFY2(formatAmount(figure, 2) == sum, name);
            // Checks the double itself and not only its text, so no hidden fraction of a cent is
            // carried on into later sums.
            QVERIFY2(figure == centsExact(figure), name);  // kept as it shows
        }
        QCOMPARE(formatAmount(data.remaining(*read), 2), left);
        QCOMPARE(formatAmount(omar.remainingOwe, 2), left);
        // Compared exactly and not within a tolerance, so the expected value is built with CentSum
        // as well.
        QCOMPARE(data.netTotal(), CentSum().subtract(data.remaining(*read)).value());
    }

    void listSectionsAndFilters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("shown");
        // Debts: o1 owe due tomorrow, o2 owe in 5 days, o3 owe overdue, l1 lend due today,
        // l2 lend in 9 days, d1 done owe, t1 trashed owe overdue.
        // Past its due date a debt is overdue, never "due soon".
        QTest::newRow("all") << 0 << QStringList{"sec_overdue:o3", "sec_urgent:l1", "sec_urgent:o1", "sec_owe:o2",
                                                 "sec_lend:l2", "sec_done:d1"};
        QTest::newRow("I owe") << 1 << QStringList{"sec_overdue:o3", "sec_urgent:o1", "sec_owe:o2"};
        QTest::newRow("owed to me") << 2 << QStringList{"sec_urgent:l1", "sec_lend:l2"};
        QTest::newRow("done") << 3 << QStringList{"sec_done:d1"};
    }
    void listSectionsAndFilters()
    {
        QFETCH(int, filter);
        // Returns the stored form, because a DebtsData is built from records. The 1d offset makes
        // the active debts due today or tomorrow urgent.
        const auto make = [](const char* id, const char* type, DateTime due, const char* status = "active") {
            Debt debt = debtDue(due, "1d", status);
            debt.id = id;
            debt.type = type;
            return debt.toMap();
        };
        // The debt is in the trash through its trashedAt alone; its status is still active. It was
        // due on 1 March, so it would appear under overdue if the trash were not left out.
        Record trashed = make("t1", "owe", at(2025, 3, 1));
        trashed["trashedAt"] = at(2025, 3, 4).toIso();
        const DebtsData data({make("o1", "owe", at(2025, 3, 6)), make("o2", "owe", at(2025, 3, 10)),
                              make("o3", "owe", at(2025, 3, 2)), make("l1", "lend", at(2025, 3, 5, 18)),
                              make("l2", "lend", at(2025, 3, 14)), make("d1", "owe", at(2025, 3, 1), "done"), trashed},
                             {}, {});
        QStringList shown;
        // Each debt is written as section:id, so one list checks the sections, their order and the
        // order inside them. In the urgent section l1, due today, comes before o1, due tomorrow,
        // though o1 was given first.
        for (const auto& group : DebtsListModel::sections(data, DebtsListModel::Filter(filter))) {
            for (const Debt& debt : group.debts)
                shown << DebtsListModel::sectionKey(group.section) + QLatin1Char(':') + toQString(debt.id);
        }
        QTEST(shown, "shown");
    }

    void cardTexts()
    {
        Debt debt = debtDue(at(2025, 3, 5, 23), "1d", "done");
        // A settled debt without a done date gets the words with nothing after them, and the call
        // must not read the missing date.
        QCOMPARE(DebtsListModel::dueText(debt, QStringLiteral("en")), QStringLiteral("Settled on "));
        debt.doneDate = at(2025, 3, 4);
        QCOMPARE(DebtsListModel::dueText(debt, QStringLiteral("fr")), QStringLiteral("Soldé le 04/03/2025"));
        debt.status = "active";
        // Once active again, the text uses the due date and ignores the done date still set. Due
        // at 23:00 today counts as 0 days.
        QCOMPARE(DebtsListModel::dueText(debt, QStringLiteral("en")), QStringLiteral("Due in 0 day(s) – 05/03/2025"));
        debt.id = "d";
        debt.amount = 1000;
        const DebtsData data({debt.toMap()},
                             {DebtPayment{"p", "d", 5, at(2025, 3, 1), std::nullopt, at(2025, 3, 1)}.toMap()}, {});
        // 5 paid of 1000 is a share of 0.005, but the bar gets at least 0.02 once something is
        // paid, and the text shows 1%. With no payment the share is exactly 0.
        QCOMPARE(DebtsListModel::progressShare(data, debt), 0.02);
        QCOMPARE(DebtsListModel::percentText(data, debt), QStringLiteral("1%"));
        QCOMPARE(DebtsListModel::progressShare(DebtsData({debt.toMap()}, {}, {}), debt), 0.0);
    }

    // Cents are shown only when they are not zero after rounding: 999.5 gives 999.50, but 999.995
    // rounds to 1000.00 and shows as 1,000.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents shown") << 999.5 << "999.50 USD";
        QTest::newRow("thousand") << 1000.0 << "1,000 USD";
        QTest::newRow("a cent below") << 999.99 << "999.99 USD";
        QTest::newRow("half a cent rounds up") << 999.995 << "1,000 USD";
        // The double nearest to 0.285 lies slightly below it, so rounding the binary value would
        // give 0.28. The rounding has to go by the decimal value.
        QTest::newRow("on the decimal value") << 0.285 << "0.29 USD";
        QTest::newRow("millions") << 1234567.5 << "1,234,567.50 USD";
        QTest::newRow("negative") << -1234.0 << "1,234 USD";
        QTest::newRow("paid part") << 100.5 << "100.50 USD";
        QTest::newRow("below a half cent") << 0.004 << "0 USD";
        // Larger than any 64-bit integer holds, so the digits cannot be made through a whole
        // number of that size.
        QTest::newRow("beyond 64 bits") << 1e20 << "100,000,000,000,000,000,000 USD";
        QTest::newRow("not a number") << std::nan("") << "—";
    }
    void money()
    {
        QFETCH(double, amount);
        QTEST(fmtMoney(amount, QStringLiteral("USD")), "text");
    }

    void signsDatesAndLetters()
    {
        QCOMPARE(fmtSigned(-25, QStringLiteral("USD")), QStringLiteral("+ 25 USD"));
        QCOMPARE(fmtSigned(25, QStringLiteral("USD")), QStringLiteral("+ 25 USD"));
        QCOMPARE(fmtDate(at(2025, 12, 9, 23, 59)), QStringLiteral("09/12/2025"));
        QCOMPARE(fmtDate(at(2025, 10, 10)), QStringLiteral("10/10/2025"));
        // A blank name gives the Arabic question mark as its letter. Otherwise leading spaces are
        // skipped and the case is kept, so "  sara" gives a small s.
        QCOMPARE(firstLetter(QStringLiteral("   ")), QStringLiteral("؟"));
        QCOMPARE(firstLetter(QStringLiteral("  sara")), QStringLiteral("s"));
        // The thumb is two code points, the hand and its skin tone, and each takes two UTF-16
        // units. firstLetter keeps the whole visible character, while avatarLetter takes the first
        // code point alone and so drops the tone.
        const QString thumb = QStringLiteral("👍🏽 Omar");
        QCOMPARE(firstLetter(thumb), QStringLiteral("👍🏽"));
        QCOMPARE((Person{"x", thumb.toStdString()}.avatarLetter()), QStringLiteral("👍"));
        QCOMPARE((Person{"x", "  "}.avatarLetter()), QStringLiteral("؟"));
        // The accent is a separate combining mark after the e, and the two must stay together.
        QCOMPARE(firstLetter(QStringLiteral("e\u0301lise")), QStringLiteral("e\u0301"));
    }

    void textsFallBackToArabicThenToTheKey()
    {
        // There is no German text, so the Arabic one is used. A key unknown in every language
        // comes back as it is.
        QCOMPARE(dtr(QStringLiteral("de"), QStringLiteral("debts")), QStringLiteral("الذمم"));
        QCOMPARE(dtr(QStringLiteral("en"), QStringLiteral("debts")), QStringLiteral("Debts"));
        QCOMPARE(dtr(QStringLiteral("fr"), QStringLiteral("due_done")), QStringLiteral("Soldé le"));
        QCOMPARE(dtr(QStringLiteral("en"), QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
        QCOMPARE(ptr(QStringLiteral("fr"), QStringLiteral("choose_service")), QStringLiteral("Choisir un service"));
    }

    // The type picks the colour until the debt is done, which then wins over it. A type that is
    // neither owe nor lend gets the colour of lend.
    void palette()
    {
        Debt debt = Debt::fromMap(Json::object());
        QCOMPARE(DebtPalette::forDebt(debt), QColor(0xE5, 0x39, 0x35));
        debt.type = "lend";
        QCOMPARE(DebtPalette::forDebt(debt), QColor(0x43, 0xA0, 0x47));
        debt.status = "done";
        QCOMPARE(DebtPalette::forDebt(debt), QColor(0x9E, 0x9E, 0x9E));
        QCOMPARE(DebtPalette::forType("something"), QColor(0x43, 0xA0, 0x47));
    }

    void theDeleteQuestionAnswersOnlyItsDeleteButton()
    {
        auto window = screenWindow(QSize(800, 600));
        showExposed(window.get());
        bool answered = false;
        // Starts as true, so the false expected after Escape can only come from the dialog.
        bool answer = true;
        // The coroutine reads its captures through the lambda object after it has been suspended,
        // so the lambda is kept in a named variable that outlives both runs. Called as a
        // temporary, it would leave them dangling.
        const auto ask = [&]() -> QCoro::Task<> {
            answer = co_await confirmDelete(window.get(), QStringLiteral("fr"), QStringLiteral("Vraiment ?"));
            answered = true;
        };
        auto running = ask();
        QPushButton* confirm = nullptr;
        // The dialog may not be there as soon as the coroutine starts, so this waits for the
        // button. The assignment inside the condition is meant: it keeps the pointer that was
        // found.
        QVERIFY(QTest::qWaitFor([&] { return (confirm = window->findChild<QPushButton*>("confirmButton")); }));
        QCOMPARE(confirm->text(), QStringLiteral("Supprimer"));
        QCOMPARE(window->findChild<QLabel*>("dialogTitle")->text(), QStringLiteral("Confirmer la suppression"));
        QCOMPARE(window->findChild<QPushButton*>("cancelButton")->text(), QStringLiteral("Annuler"));
        // The key goes to the delete button itself, and Escape must still answer no there.
        QTest::keyClick(confirm, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return answered; }));
        QVERIFY(!answer);

        // Cleared so the wait below is for the second answer. answer is now false from the first
        // run, so only the confirm button can make it true.
        answered = false;
        auto again = ask();
        QVERIFY(answerQuestionIn(window.get(), true));
        QVERIFY(QTest::qWaitFor([&] { return answered; }));
        QVERIFY(answer);
    }
};

// Supplies main with a QApplication, which the dialog test needs for its widgets. The moc output
// is included below it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DebtBookTest)
#include "test_debt_book.moc"
