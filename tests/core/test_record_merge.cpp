// Joining what two computers did to one stored list since they last agreed.
#include "core/json.h"
#include "core/number_series.h"
#include "core/local_db.h"
#include "core/moves_text.h"
#include "core/record_merge.h"
#include "core/store_keys.h"
#include "shell/module_counts.h"

#include <QTest>

#include <limits>
#include <set>

using namespace ledgio;

namespace {

const QString kNone = QStringLiteral("<none>");
const QString kWhole = QStringLiteral("<whole value>");

std::optional<std::string> optionalText(const QString& text)
{
    if (text == kNone)
        return std::nullopt;
    return text.toStdString();
}

}  // namespace

class RecordMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nothing is counted until the modules' counted fields are named, as
    // start-up names them: loading the program names none.
    void initTestCase()
    {
        QVERIFY(!RecordMerge::isCounted("sold"));
        registerModuleCounts();
        QVERIFY(RecordMerge::isCounted("sold") && RecordMerge::isCounted("stock"));
    }

    void joinsByRecord_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("pulled");
        QTest::addColumn<QString>("merged");

        // Records added on both sides.
        QTest::newRow("both sold the last unit: both sales kept, newest first")
            << R"([{"id":"s0"}])" << R"([{"id":"a1","total":5.0},{"id":"s0"}])"
            << R"([{"id":"b1","total":5.0},{"id":"s0"}])"
            << R"([{"id":"b1","total":5.0},{"id":"a1","total":5.0},{"id":"s0"}])";
        QTest::newRow("added at the end there goes after the record it follows")
            << R"([{"id":"x"},{"id":"y"}])" << R"([{"id":"x"},{"id":"y"},{"id":"a"}])"
            << R"([{"id":"x"},{"id":"b"},{"id":"y"}])" << R"([{"id":"x"},{"id":"b"},{"id":"y"},{"id":"a"}])";
        QTest::newRow("no base yet: both lists kept") << kNone << R"([{"id":"a"}])" << R"([{"id":"b"}])"
                                                       << R"([{"id":"b"},{"id":"a"}])";
        QTest::newRow("an empty list on one side") << R"([])" << R"([])" << R"([{"id":"b"}])" << R"([{"id":"b"}])";

        // Changes.
        QTest::newRow("changed here only") << R"([{"id":"p","name":"A"}])" << R"([{"id":"p","name":"B"}])"
                                           << R"([{"id":"p","name":"A"}])" << R"([{"id":"p","name":"B"}])";
        QTest::newRow("changed there only") << R"([{"id":"p","name":"A"}])" << R"([{"id":"p","name":"A"}])"
                                            << R"([{"id":"p","name":"C"}])" << R"([{"id":"p","name":"C"}])";
        QTest::newRow("different fields changed on each side: both kept")
            << R"([{"id":"p","name":"A","price":1.0}])" << R"([{"id":"p","name":"B","price":1.0}])"
            << R"([{"id":"p","name":"A","price":2.0}])" << R"([{"id":"p","name":"B","price":2.0}])";
        QTest::newRow("one field changed on both: the later stamp wins (here)")
            << R"([{"id":"p","name":"A","modifiedAt":"2024-05-01T10:00:00.000"}])"
            << R"([{"id":"p","name":"B","modifiedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"p","name":"C","modifiedAt":"2024-05-01T11:00:00.000"}])"
            << R"([{"id":"p","name":"B","modifiedAt":"2024-05-01T12:00:00.000"}])";
        QTest::newRow("one field changed on both: the later stamp wins (there, updatedAt)")
            << R"([{"id":"p","name":"A"}])" << R"([{"id":"p","name":"B","updatedAt":"2024-05-01T10:00:00.000"}])"
            << R"([{"id":"p","name":"C","updatedAt":"2024-05-01T10:00:00.001"}])"
            << R"([{"id":"p","name":"C","updatedAt":"2024-05-01T10:00:00.001"}])";
        QTest::newRow("an older copy the service kept over the version both held: that version stands")
            << R"([{"id":"s","qty":3,"lastEditedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"s","qty":3,"lastEditedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"s","qty":2,"lastEditedAt":"2024-05-01T11:00:00.000"}])"
            << R"([{"id":"s","qty":3,"lastEditedAt":"2024-05-01T12:00:00.000"}])";
        QTest::newRow("the copy from before the first edit: the edit stands")
            << R"([{"id":"s","qty":3,"lastEditedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"s","qty":3,"lastEditedAt":"2024-05-01T12:00:00.000"}])" << R"([{"id":"s","qty":2}])"
            << R"([{"id":"s","qty":3,"lastEditedAt":"2024-05-01T12:00:00.000"}])";
        QTest::newRow("an older copy that deletes still deletes")
            << R"([{"id":"s","status":"active","modifiedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"s","status":"active","modifiedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"s","status":"deleted","deletedAt":"2024-05-01T11:00:00.000"}])"
            << R"([{"id":"s","status":"deleted","deletedAt":"2024-05-01T11:00:00.000"}])";
        QTest::newRow("no stamp: the pulled one wins") << R"([{"id":"p","name":"A"}])" << R"([{"id":"p","name":"B"}])"
                                                      << R"([{"id":"p","name":"C"}])" << R"([{"id":"p","name":"C"}])";
        QTest::newRow("stamps of another zone compare as instants")
            << R"([{"id":"p","n":0}])" << R"([{"id":"p","n":1,"modifiedAt":"2024-05-01T10:00:00.000Z"}])"
            << R"([{"id":"p","n":2,"modifiedAt":"2024-05-01T11:00:00.000+02:00"}])"
            << R"([{"id":"p","n":1,"modifiedAt":"2024-05-01T10:00:00.000Z"}])";
        QTest::newRow("a field dropped on one side is dropped")
            << R"([{"id":"p","note":"x","n":1}])" << R"([{"id":"p","n":1}])" << R"([{"id":"p","note":"x","n":2}])"
            << R"([{"id":"p","n":2}])";

        // Counters.
        QTest::newRow("sold moved on both: base plus both moves")
            << R"([{"id":"p","sold":3,"quantity":2}])" << R"([{"id":"p","sold":4,"quantity":1}])"
            << R"([{"id":"p","sold":4,"quantity":1}])" << R"([{"id":"p","sold":5,"quantity":0}])";
        QTest::newRow("counters held as reals stay reals")
            << R"([{"id":"c","balance":10.0,"qty":1.5}])" << R"([{"id":"c","balance":12.5,"qty":1.5}])"
            << R"([{"id":"c","balance":7.0,"qty":2.0}])" << R"([{"id":"c","balance":9.5,"qty":2.0}])";
        QTest::newRow("a counter moved here while the record was edited later there")
            << R"([{"id":"p","name":"A","sold":1}])" << R"([{"id":"p","name":"A","sold":2}])"
            << R"([{"id":"p","name":"B","sold":1,"modifiedAt":"2024-05-01T10:00:00.000"}])"
            << R"([{"id":"p","name":"B","sold":2,"modifiedAt":"2024-05-01T10:00:00.000"}])";
        QTest::newRow("a counter that is no number is taken as a field")
            << R"([{"id":"p","sold":"1"}])" << R"([{"id":"p","sold":"2"}])" << R"([{"id":"p","sold":"3"}])"
            << R"([{"id":"p","sold":"3"}])";

        // Deletes.
        QTest::newRow("deleted here, sold there: stays deleted and counts the sale")
            << R"([{"id":"spare","name":"Spare","sold":0}])"
            << R"([{"id":"spare","name":"Spare","sold":0,"status":"deleted","deletedBy":"A","deletedAt":"2024-05-01T10:00:00.000"}])"
            << R"([{"id":"spare","name":"Spare","sold":1}])"
            << R"([{"id":"spare","name":"Spare","sold":1,"status":"deleted","deletedBy":"A","deletedAt":"2024-05-01T10:00:00.000"}])";
        QTest::newRow("trashed there, edited later here: stays trashed with the edit")
            << R"([{"id":"s","total":1.0}])"
            << R"([{"id":"s","total":2.0,"status":"modified","modifiedAt":"2024-05-01T12:00:00.000"}])"
            << R"([{"id":"s","total":1.0,"status":"trashed","deletedAt":"2024-05-01T10:00:00.000"}])"
            << R"([{"id":"s","total":2.0,"status":"trashed","deletedAt":"2024-05-01T10:00:00.000","modifiedAt":"2024-05-01T12:00:00.000"}])";
        QTest::newRow("removed here from the synced copy, unchanged there: gone")
            << R"([{"id":"a"},{"id":"b"}])" << R"([{"id":"a"}])" << R"([{"id":"a"},{"id":"b"}])" << R"([{"id":"a"}])";
        // The pulled side may never have seen the record (another computer's
        // list sent without it): absence there never deletes here.
        QTest::newRow("absent there from the synced copy, unchanged here: kept")
            << R"([{"id":"a"},{"id":"b"}])" << R"([{"id":"a"},{"id":"b"},{"id":"c"}])" << R"([{"id":"a"}])"
            << R"([{"id":"a"},{"id":"b"},{"id":"c"}])";
        QTest::newRow("removed here, changed there: kept as changed")
            << R"([{"id":"a","n":1}])" << R"([])" << R"([{"id":"a","n":2}])" << R"([{"id":"a","n":2}])";
        QTest::newRow("absent there but never synced: no delete")
            << R"([{"id":"a"}])" << R"([{"id":"a"},{"id":"new"}])" << R"([{"id":"a"}])"
            << R"([{"id":"a"},{"id":"new"}])";
        QTest::newRow("removed on both") << R"([{"id":"a"},{"id":"b"}])" << R"([{"id":"a"}])" << R"([{"id":"a"}])"
                                         << R"([{"id":"a"}])";

        // Values that are not joined.
        QTest::newRow("a map") << R"({"name":"A"})" << R"({"name":"B"})" << R"({"name":"C"})" << kWhole;
        // Every list of records is joined: without ids as a set of distinct
        // records, an id held twice as two records, a number id as its text.
        QTest::newRow("records without ids") << R"([{"n":1}])" << R"([{"n":2}])" << R"([{"n":3}])"
                                             << R"([{"n":3},{"n":2}])";
        QTest::newRow("the same record without an id on both") << R"([])" << R"([{"n":2},{"n":1}])"
                                                               << R"([{"n":1}])" << R"([{"n":2},{"n":1}])";
        QTest::newRow("an id twice") << R"([])" << R"([{"id":"a"},{"id":"a","n":2}])" << R"([{"id":"b"}])"
                                     << R"([{"id":"b"},{"id":"a"},{"id":"a","n":2}])";
        QTest::newRow("an id twice on both") << R"([{"id":"a"},{"id":"a"}])" << R"([{"id":"a"},{"id":"a","n":2}])"
                                             << R"([{"id":"a","n":1},{"id":"a"}])"
                                             << R"([{"id":"a","n":1},{"id":"a","n":2}])";
        QTest::newRow("a number id") << R"([])" << R"([{"id":1}])" << R"([{"id":"b"}])" << R"([{"id":"b"},{"id":1}])";
        QTest::newRow("a number id and its text are one record")
            << R"([{"id":5,"n":0}])" << R"([{"id":5,"n":1}])" << R"([{"id":"5","n":0}])" << R"([{"id":"5","n":1}])";
        QTest::newRow("a counter beyond what it holds keeps the higher side")
            << R"([{"id":"p","sold":1}])" << R"([{"id":"p","sold":9223372036854775807}])"
            << R"([{"id":"p","sold":2}])" << R"([{"id":"p","sold":9223372036854775807}])";
        QTest::newRow("an unsigned counter is never read as negative")
            << R"([{"id":"p","sold":1}])" << R"([{"id":"p","sold":18446744073709551615}])"
            << R"([{"id":"p","sold":2}])" << R"([{"id":"p","sold":18446744073709551615}])";
        QTest::newRow("a plain text") << "" << "abc" << "def" << kWhole;
        QTest::newRow("a list against a map") << R"([])" << R"([{"id":"a"}])" << R"({})" << kWhole;
        QTest::newRow("a broken list") << R"([])" << R"([{"id":"a"}])" << R"([{"id":"b"})" << kWhole;

        // Serials.
        QTest::newRow("a serial counted on by both goes on from the higher")
            << "5.0" << "7.0" << "6.0" << "7.0";
        QTest::newRow("a number moved down is no serial") << "5.0" << "4.0" << "6.0" << kWhole;
        QTest::newRow("a number without a synced copy") << kNone << "4.0" << "6.0" << kWhole;
    }
    void joinsByRecord()
    {
        QFETCH(QString, base);
        QFETCH(QString, local);
        QFETCH(QString, pulled);
        QFETCH(QString, merged);
        const auto result = RecordMerge::merge(optionalText(base), local.toStdString(), pulled.toStdString());
        QCOMPARE(result ? QString::fromStdString(*result) : kWhole, merged);
        // Joined by the records' texts, where it can be, it is the same join.
        std::optional<std::string> baseText = optionalText(base);
        if (const auto byText = RecordMerge::joinTexts(baseText, local.toStdString(), pulled.toStdString(), {},
                                                       nullptr, {})) {
            QVERIFY(!baseText);  // let go of once joined
            QVERIFY(result.has_value());
            QCOMPARE(QString::fromStdString(byText->asPulled ? pulled.toStdString() : byText->text), merged);
            std::vector<RecordMerge::Received> received;
            bool asPulled = false;
            QVERIFY(RecordMerge::mergeListTexts(optionalText(base), local.toStdString(), pulled.toStdString(), {},
                                                nullptr, &received, {}, &asPulled));
            QCOMPARE(byText->asPulled, asPulled);
            QCOMPARE(byText->received.size(), received.size());
            for (std::size_t i = 0; i < received.size(); ++i) {
                QCOMPARE(byText->received[i].key, received[i].key);
                QCOMPARE(byText->received[i].label, received[i].label);
                QCOMPARE(byText->received[i].fields, received[i].fields);
                QCOMPARE(byText->received[i].added, received[i].added);
            }
            ++m_joinedByText;
        }
        // Joining is the same seen from the other side, up to the order and
        // to who wins when no stamp tells.
        if (result && merged.startsWith(QLatin1Char('[')) && !QByteArray(QTest::currentDataTag()).startsWith("absent there")
            && !QByteArray(QTest::currentDataTag()).startsWith("removed here")) {
            const auto mirrored = RecordMerge::merge(optionalText(base), pulled.toStdString(), local.toStdString());
            QVERIFY(mirrored.has_value());
            QCOMPARE(Json::parse(*mirrored).size(), Json::parse(*result).size());
        }
    }

    // The table above holds joins the texts settle; the others are for the
    // join by value, and so are lists whose records cannot be told apart by
    // their text alone.
    void aJoinByTextLeavesWhatItCannotTell()
    {
        QVERIFY2(m_joinedByText >= 20, "too few joins of the table went by text");
        const std::string held = R"([{"id":"a","n":1},{"id":"b","n":2}])";
        const auto joinTexts = [](std::string base, std::string_view local, std::string_view pulled,
                                  std::string_view numberField = {}) {
            std::optional<std::string> kept = std::move(base);
            return RecordMerge::joinTexts(kept, local, pulled, {}, nullptr, {}, numberField);
        };
        const std::vector<std::pair<const char*, std::string>> declined = {
            {"a record without a key of its own", R"([{"id":"a","n":1},{"n":2}])"},
            {"a key held twice", R"([{"id":"a","n":1},{"id":"a","n":2}])"},
            {"blanks between records", R"([{"id":"a","n":1}, {"id":"b","n":2}])"},
            {"a changed record that does not read", R"([{"id":"a","n":1},{"id":"b","n":}])"},
            {"a record that is no map", R"([{"id":"a","n":1},2])"},
        };
        for (const auto& [what, pulled] : declined) {
            std::optional<std::string> base = held;
            QVERIFY2(!RecordMerge::joinTexts(base, held, pulled, {}, nullptr, {}), what);
            QVERIFY2(base == held, what);  // kept for the join by value
        }
        // A record the same text on every side is never read: one that does
        // not read passes as it is, as it passed when it was stored.
        const std::string odd = R"([{"id":"a","n":01},{"id":"b","n":2}])";
        const auto same = joinTexts(odd, odd, odd);
        QVERIFY(same && same->asPulled && same->received.empty());

        // The highest number of the joined records, for the caller to count
        // on from; a number two of them hold is settled by the join by value.
        const std::string numbered = R"([{"id":"a","invoiceSerial":4},{"id":"b","invoiceSerial":2}])";
        QVERIFY(!joinTexts(numbered, R"([{"id":"c","invoiceSerial":5},)" + numbered.substr(1),
                           R"([{"id":"d","invoiceSerial":5},)" + numbered.substr(1), "invoiceSerial"));
        const auto apart = joinTexts(numbered, R"([{"id":"c","invoiceSerial":5},)" + numbered.substr(1),
                                     R"([{"id":"d","invoiceSerial":"6"},)" + numbered.substr(1), "invoiceSerial");
        QVERIFY(apart);
        QCOMPARE(apart->highestNumber, std::int64_t(5));
        QCOMPARE(apart->text, std::string(R"([{"id":"d","invoiceSerial":"6"},{"id":"c","invoiceSerial":5},)") + numbered.substr(1));
        QCOMPARE(apart->read.size(), std::size_t(1));
        QCOMPARE(apart->read[0]["id"], Json("d"));
    }

    // A record removed for good leaves a removal beside its list: it takes
    // the record out on every computer, over a change made there meanwhile,
    // until the key comes back later.
    void removalsTakeRecordsOut()
    {
        using Removals = RecordMerge::Removals;
        const Removals gone{{"spare", {true, 2'000}}};
        const std::string base = R"([{"name":"spare","sold":0},{"name":"last","sold":0}])";
        const std::string here = R"([{"name":"last","sold":0}])";
        const std::string there = R"([{"name":"spare","sold":1},{"name":"last","sold":1}])";
        QCOMPARE(QString::fromStdString(*RecordMerge::merge(base, here, there, "name", &gone)),
                 QStringLiteral(R"([{"name":"last","sold":1}])"));
        QCOMPARE(QString::fromStdString(*RecordMerge::merge(base, there, here, "name", &gone)),
                 QStringLiteral(R"([{"name":"last","sold":1}])"));

        // Both sides' removals: the later of each key's stands, a removal
        // over a return at the same time.
        const Removals back{{"spare", {false, 3'000}}, {"old", {true, 1'000}}};
        const Removals joined = RecordMerge::joinRemovals(gone, back);
        QVERIFY(!RecordMerge::removedBy(joined, "spare"));
        QVERIFY(RecordMerge::removedBy(joined, "old"));
        QVERIFY(RecordMerge::removedBy(RecordMerge::joinRemovals(back, Removals{{"spare", {true, 3'000}}}), "spare"));
        QCOMPARE(RecordMerge::readRemovals(RecordMerge::writeRemovals(joined)), joined);
        QVERIFY(RecordMerge::readRemovals("not a map").empty());
    }

    // Two sales numbered alike on two computers: the same one keeps the
    // number on every computer, the other goes after the highest.
    void numbersTakenTwiceAreSettledAlikeEverywhere()
    {
        const std::string joined = R"([{"id":"b","invoiceSerial":5},{"id":"a","invoiceSerial":5},)"
                                   R"({"id":"c","invoiceSerial":3},{"id":"d","invoiceSerial":3},{"id":"e"}])";
        std::int64_t highest = 0;
        auto settled = parseJson(joined);
        QVERIFY(settled);
        QVERIFY(RecordMerge::settleNumbersIn(*settled, "invoiceSerial", 6, &highest));
        QCOMPARE(QString::fromStdString(dumpJson(*settled)),
                 QStringLiteral(R"([{"id":"b","invoiceSerial":7},{"id":"a","invoiceSerial":5},)"
                                R"({"id":"c","invoiceSerial":3},{"id":"d","invoiceSerial":8},{"id":"e"}])"));
        QCOMPARE(highest, std::int64_t(8));
        QVERIFY(!RecordMerge::settleNumbersIn(*settled, "invoiceSerial", 0, &highest));
        QCOMPARE(highest, std::int64_t(8));
    }

    // One computer alone numbers on without a gap, from where the list
    // stood, claiming each next block well before it needs it.
    void aSeriesAloneNumbersOnWithoutAGap()
    {
        NumberSeries::Claim mine;
        const NumberSeries::Others none;
        std::int64_t at = 1000;
        for (std::int64_t expected = 524; expected < 524 + 3 * NumberSeries::kBlockSize; ++expected) {
            QCOMPARE(NumberSeries::take(mine, "A", none, expected - 1, ++at), expected);
            // The block after the one in use is claimed while numbers are left in it.
            const std::int64_t left = mine.blocks.front().to - expected;
            QVERIFY2(left >= NumberSeries::kClaimAhead || mine.blocks.size() == 2, qPrintable(QString::number(expected)));
            QVERIFY(mine.blocks.size() <= 2);
        }
        const auto read = NumberSeries::read(NumberSeries::write(mine));
        QVERIFY(read);
        QVERIFY(*read == mine);
        QVERIFY(!NumberSeries::read("[1,2]"));
        QVERIFY(NumberSeries::read(R"({"next":"x","blocks":[{"from":5,"to":1,"claimed":3},7]})")->blocks.empty());
    }

    // Two computers that claimed the same block before either saw the other's
    // claim: the earlier claim keeps it on both, the other moves after every
    // claim it knows of, and from then on neither gives the other's numbers.
    void seriesClaimedAtOnceSettleAlike()
    {
        NumberSeries::Claim a;
        NumberSeries::Claim b;
        NumberSeries::settle(a, "A", {}, 40, 1000);
        NumberSeries::settle(b, "B", {}, 40, 1000);  // the same moment: A's name comes first
        QCOMPARE(a.blocks.front().from, std::int64_t(41));
        QCOMPARE(b.blocks.front().from, std::int64_t(41));
        QVERIFY(!NumberSeries::settle(a, "A", {{"B", b}}, 40, 1001));
        QVERIFY(NumberSeries::settle(b, "B", {{"A", a}}, 40, 1001));
        QCOMPARE(b.blocks.front().from, std::int64_t(41 + NumberSeries::kBlockSize));
        std::set<std::int64_t> given;
        for (int i = 0; i < 3 * NumberSeries::kBlockSize; ++i) {
            QVERIFY(given.insert(NumberSeries::take(a, "A", {{"B", b}}, 40, 2000 + i)).second);
            QVERIFY(given.insert(NumberSeries::take(b, "B", {{"A", a}}, 40, 2000 + i)).second);
        }
        // A copy of the claims older than the list (a backup) does not give
        // the numbers of its own block that the list already holds.
        NumberSeries::Claim restored;
        restored.blocks.push_back({101, 200, 5});
        restored.next = 110;
        QCOMPARE(NumberSeries::take(restored, "A", {}, 150, 6), std::int64_t(151));
    }

    // Each computer's moves of a count are kept beside the list: a list sent
    // without another computer's move (made before it took that move) does
    // not take the move away, and every computer counts alike.
    // A sale edited on two computers: the stock its edits moved stays with
    // the lines the join keeps, whichever side those come from, so that the
    // products' counts always equal the lines.
    void movedStockStaysWithItsLines()
    {
        const auto tie = StoreKeys::tieOf(LocalDb::kMainStore, "ledgio_sales");
        const std::string base = R"([{"id":"s","items":[{"name":"Tea","qty":2}],"modifiedAt":"2024-05-01T10:00:00.000"}])";
        // One computer made it 4 (2 more moved); the other wrote its 2 lines again.
        const auto at = [](std::string list, const char* time) {
            list.replace(list.find("TIME"), 4, time);
            return list;
        };
        const std::string four = R"([{"id":"s","items":[{"name":"Tea","qty":4}],"stockMoved":{"Tea":2},"modifiedAt":"TIME"}])";
        const std::string two = R"([{"id":"s","items":[{"name":"Tea","qty":2,"price":2.0}],"modifiedAt":"TIME"}])";
        struct Case
        {
            std::string here, there;
            int qty;
            bool moved;
        };
        const Case cases[] = {
            {at(four, "2024-05-01T10:01:00.000"), at(two, "2024-05-01T10:02:00.000"), 2, false},
            {at(four, "2024-05-01T10:03:00.000"), at(two, "2024-05-01T10:02:00.000"), 4, true},
        };
        for (const Case& c : cases) {
            for (const bool mirrored : {false, true}) {
                const auto joined = RecordMerge::merge(base, mirrored ? c.there : c.here, mirrored ? c.here : c.there,
                                                       {}, nullptr, nullptr, tie);
                QVERIFY(joined);
                const Json sale = Json::parse(*joined)[0];
                QCOMPARE(sale["items"][0]["qty"], Json(c.qty));
                QCOMPARE(sale.contains("stockMoved"), c.moved);
            }
        }
    }

    void countsKeepEveryComputersMoves()
    {
        using Counts = RecordMerge::Counts;
        const std::string_view fields[] = {"sold", "quantity"};
        const auto counts = [](Json sold, Json quantity) { return std::vector<Json>{std::move(sold), std::move(quantity)}; };
        const auto countIn = [&](const std::string& list, const RecordMerge::Moves& moves) {
            const std::string counted = RecordMerge::withCounts(list, "name", fields, moves).value_or(list);
            return Json::parse(counted)[0]["sold"];
        };

        // A makes the product; B takes it.
        RecordMerge::Moves onA;
        QVERIFY(RecordMerge::noteMoves(onA, {}, Counts{{"Tea", counts(Json(0), Json(5))}}, fields, "A", 10));
        RecordMerge::Moves onB;
        QVERIFY(RecordMerge::joinMoves(onB, onA));
        // Each sells the last unit before hearing of the other's sale.
        const Counts none{{"Tea", counts(Json(0), Json(5))}};
        const Counts one{{"Tea", counts(Json(1), Json(5))}};
        QVERIFY(RecordMerge::noteMoves(onB, none, one, fields, "B", 20));
        QVERIFY(RecordMerge::noteMoves(onA, none, one, fields, "A", 21));
        // A's list, made before it took B's sale, reaches B and then back.
        const std::string staleList = R"([{"name":"Tea","sold":1,"quantity":5}])";
        RecordMerge::joinMoves(onB, RecordMerge::readMoves(RecordMerge::writeMoves(onA)));
        QCOMPARE(countIn(staleList, onB), Json(2));
        RecordMerge::joinMoves(onA, onB);
        QCOMPARE(countIn(staleList, onA), Json(2));
        QCOMPARE(RecordMerge::writeMoves(onA), RecordMerge::writeMoves(onB));
        QVERIFY(!RecordMerge::joinMoves(onA, onB));

        // A product removed and made again under its name starts from what it is made with.
        QVERIFY(RecordMerge::noteMoves(onA, {}, Counts{{"Tea", counts(Json(0), Json(9))}}, fields, "A", 30));
        QCOMPARE(countIn(R"([{"name":"Tea","sold":7,"quantity":9}])", onA), Json(0));

        // A count beyond what a count holds is left as the list has it, and
        // fractions add without binary dust.
        RecordMerge::Moves edge;
        const Json top(std::numeric_limits<std::int64_t>::max());
        RecordMerge::noteMoves(edge, {}, Counts{{"Big", counts(top, Json(0.1))}}, fields, "A", 1);
        RecordMerge::noteMoves(edge, Counts{{"Big", counts(top, Json(0.1))}}, Counts{{"Big", counts(top, Json(0.3))}},
                               fields, "A", 2);
        edge["Big"]["sold"]["B"] = RecordMerge::Slot{Json(1), 3};
        QVERIFY(!RecordMerge::countOf(edge["Big"]["sold"]));
        QCOMPARE(*RecordMerge::countOf(edge["Big"]["quantity"]), Json(0.3));
        QVERIFY(RecordMerge::readMoves("not a map").empty());
    }

    // A save notes the moves of the few records it moved in the stored
    // text of a long list's moves: the text comes out as reading, noting
    // and writing the whole would make it, byte for byte, and a text the
    // writer would not make is left to be read whole.
    void movesNotedInPlaceAsWhole()
    {
        using Counts = RecordMerge::Counts;
        const std::string_view fields[] = {"sold", "quantity"};
        const auto counts = [](Json sold, Json quantity) { return std::vector<Json>{std::move(sold), std::move(quantity)}; };
        // Names that sort apart, one to escape, one in Arabic.
        const std::vector<std::string> names = {"Apple", "Mint \"green\" \\ tea", "Tea", "Zaatar", "شاي"};
        Counts stored;
        for (std::size_t i = 0; i < names.size(); ++i)
            stored.emplace(names[i], counts(Json(std::int64_t(i)), Json(std::int64_t(10 + i))));
        RecordMerge::Moves held;
        QVERIFY(RecordMerge::noteMoves(held, {}, stored, fields, "A", 5));
        held["Tea"]["sold"]["B"] = RecordMerge::Slot{Json(3), 7};
        const std::string text = RecordMerge::writeMoves(held);

        // The writer writes what a map of the moves dumps.
        Json asMap = Json::object();
        for (const auto& [key, byField] : held) {
            Json fieldsOf = Json::object();
            for (const auto& [field, heldSlots] : byField) {
                Json slotsOf = Json::object();
                for (const auto& [name, slot] : heldSlots)
                    slotsOf[name] = Json::array({slot.value, Json(slot.at)});
                fieldsOf[field] = std::move(slotsOf);
            }
            asMap[key] = std::move(fieldsOf);
        }
        QCOMPARE(text, dumpJson(asMap));
        QCOMPARE(RecordMerge::writeMoves(RecordMerge::readMoves(text)), text);

        struct Case
        {
            const char* what;
            Counts after;
        };
        const auto with = [&](std::initializer_list<std::pair<std::string, std::vector<Json>>> changes) {
            Counts after = stored;
            for (const auto& [name, values] : changes)
                after[name] = values;
            return after;
        };
        const std::vector<Case> cases = {
            {"nothing moved", stored},
            {"one sold", with({{"Tea", counts(Json(5), Json(12))}})},
            {"the first and the last sold", with({{"Apple", counts(Json(2), Json(10))}, {"شاي", counts(Json(9), Json(14))}})},
            {"an escaped name sold", with({{"Mint \"green\" \\ tea", counts(Json(4), Json(11))}})},
            {"made first, between and last",
             with({{"Aa", counts(Json(0), Json(3))}, {"Tz", counts(Json(1), Json(2))}, {"ي", counts(Json(0), Json(1))}})},
            {"a count no number", with({{"Zaatar", counts(Json("x"), Json(13))}})},
            {"a fraction moved", with({{"Apple", counts(Json(0.5), Json(10))}})},
        };
        for (const Case& c : cases) {
            RecordMerge::Moves whole = RecordMerge::readMoves(text);
            const bool changed = RecordMerge::noteMoves(whole, stored, c.after, fields, "A", 100);
            const auto noted = MovesText::noteMoves(text, stored, c.after, fields, "A", 100);
            QVERIFY2(noted, c.what);
            QVERIFY2(noted->changed == changed, c.what);
            if (changed)
                QVERIFY2(noted->text == RecordMerge::writeMoves(whole), c.what);
        }

        // Texts the writer would not make.
        const Counts sold = with({{"Tea", counts(Json(5), Json(12))}});
        for (const std::string& other : {std::string("not a map"), std::string("[]"),
                                         std::string(R"({"Tea":{},"Apple":{}})"),
                                         std::string(R"({"Tea":{},"Tea":{}})"), text + "x",
                                         text.substr(0, text.size() - 1)})
            QVERIFY2(!MovesText::noteMoves(other, stored, sold, fields, "A", 100), other.c_str());
        // An empty map is one.
        const auto fromEmpty = MovesText::noteMoves("{}", {}, sold, fields, "A", 100);
        RecordMerge::Moves fresh;
        RecordMerge::noteMoves(fresh, {}, sold, fields, "A", 100);
        QVERIFY(fromEmpty && fromEmpty->changed);
        QCOMPARE(fromEmpty->text, RecordMerge::writeMoves(fresh));
    }

    // A pull that brings sales sets each one's slot in the moves of the
    // products it names: only the products that hold the slot or are named
    // are read and written, and the text comes out as setting the slots on
    // the whole would make it, with the counts of those products as the
    // whole gives them.
    void slotsSetInPlaceAsWhole()
    {
        RecordMerge::Moves held;
        const auto slot = [](std::int64_t value, std::int64_t at) { return RecordMerge::Slot{Json(value), at}; };
        for (const char* key : {"Apple", "Mint \"green\" \\ tea", "Tea", "Zaatar", "شاي"})
            held[key]["sold"]["~"] = slot(10, 1);
        held["Apple"]["sold"]["sale:1"] = slot(2, 5);
        held["Tea"]["sold"]["sale:1"] = slot(1, 5);
        held["Tea"]["sold"]["sale:12"] = slot(4, 6);
        held["شاي"]["sold"]["sale:7"] = slot(3, 9);
        held["Zaatar"]["quantity"]["sale:3"] = slot(1, 4);
        const std::string text = RecordMerge::writeMoves(held);
        using Moved = std::map<std::string, std::int64_t>;

        struct Case
        {
            const char* what;
            std::vector<MovesText::SlotToSet> toSet;
        };
        const std::vector<Case> cases = {
            {"a new sale's products", {{"sale:40", Moved{{"Apple", 1}, {"شاي", 2}}, 50}}},
            {"a sale that names its products again", {{"sale:1", Moved{{"Apple", 2}, {"Tea", 1}}, 50}}},
            {"a sale edited off a product, onto another", {{"sale:1", Moved{{"Apple", 3}, {"Zaatar", 1}}, 50}}},
            {"a sale that names a product never moved", {{"sale:9", Moved{{"Fig", 2}}, 50}}},
            {"a name held whole in a longer one", {{"sale:12", Moved{}, 50}, {"sale:1", Moved{{"Tea", 1}}, 3}}},
            {"a slot kept in another count", {{"sale:3", Moved{{"Apple", 1}}, 50}}},
            {"a slot written later than the edit", {{"sale:7", Moved{{"شاي", 5}}, 2}}},
            {"sales with nothing in common", {{"sale:40", Moved{{"Apple", 1}}, 50}, {"x", Moved{{"Tea", 1}}, 50}}},
        };
        for (const Case& c : cases) {
            RecordMerge::Moves whole = RecordMerge::readMoves(text);
            bool changed = false;
            for (const MovesText::SlotToSet& one : c.toSet)
                changed = RecordMerge::setSlot(whole, "sold", one.name, one.moved, one.at) || changed;
            const auto set = MovesText::setSlots(text, "sold", c.toSet);
            QVERIFY2(set, c.what);
            QVERIFY2(set->changed == changed, c.what);
            if (!changed)
                continue;
            QVERIFY2(set->text == RecordMerge::writeMoves(whole), c.what);
            for (const auto& [key, counts] : set->touched)
                QVERIFY2(RecordMerge::countOf(counts.at("sold")) == RecordMerge::countOf(whole.at(key).at("sold")), c.what);
            // Every product whose count the whole changed is among those touched.
            const RecordMerge::Moves before = RecordMerge::readMoves(text);
            for (const auto& [key, counts] : whole) {
                const auto was = before.find(key);
                if (was == before.end() || was->second != counts)
                    QVERIFY2(set->touched.count(key), c.what);
            }
        }
        // A name the writer escapes, or a text it would not make, is left to the whole.
        QVERIFY(!MovesText::setSlots(text, "sold", {{"sale:\"1", Moved{{"Apple", 1}}, 50}}));
        QVERIFY(!MovesText::setSlots(text + "x", "sold", {{"sale:1", Moved{{"Apple", 1}}, 50}}));
    }

    // The institution's serials are text with their number last, counted
    // per kind: a clash is settled the same way everywhere, in its kind,
    // and a header's counter never goes back.
    void serialsTakenTwiceAreSettledInTheirKind()
    {
        const std::string joined = R"([{"id":"b","docType":"invoice","serial":"FA-2026-0003"},)"
                                   R"({"id":"a","docType":"invoice","serial":"FA-2026-0003"},)"
                                   R"({"id":"q2","docType":"quote","serial":"DEV-2026-0001"},)"
                                   R"({"id":"q1","docType":"quote","serial":"DEV-2026-0001"},)"
                                   R"({"id":"c","docType":"receipt","serial":"FA-2025-0002"}])";
        std::map<std::string, std::int64_t> highest;
        auto settled = parseJson(joined);
        QVERIFY(settled);
        QVERIFY(RecordMerge::settleSerialsIn(*settled, "serial", "docType", {{"quote", 0}, {"", 4}}, &highest));
        QCOMPARE(QString::fromStdString(dumpJson(*settled)),
                 QStringLiteral(R"([{"id":"b","docType":"invoice","serial":"FA-2026-0005"},)"
                                R"({"id":"a","docType":"invoice","serial":"FA-2026-0003"},)"
                                R"({"id":"q2","docType":"quote","serial":"DEV-2026-0002"},)"
                                R"({"id":"q1","docType":"quote","serial":"DEV-2026-0001"},)"
                                R"({"id":"c","docType":"receipt","serial":"FA-2025-0002"}])"));
        QCOMPARE(highest["quote"], std::int64_t(2));
        QCOMPARE(highest[""], std::int64_t(5));
        QVERIFY(!RecordMerge::settleSerialsIn(*settled, "serial", "docType", {{"quote", 0}, {"", 0}}));

        const std::string_view counters[] = {"nextSerial", "nextQuoteSerial"};
        QCOMPARE(QString::fromStdString(*RecordMerge::withHigherCounters(R"({"name":"New","nextSerial":"3","nextQuoteSerial":"9"})",
                                                                         R"({"name":"Old","nextSerial":"7","nextQuoteSerial":"2"})",
                                                                         counters)),
                 QStringLiteral(R"({"name":"New","nextSerial":"7","nextQuoteSerial":"9"})"));
        QVERIFY(!RecordMerge::withHigherCounters(R"({"nextSerial":"7"})", R"({"nextSerial":"x"})", counters));
    }

    // A join that comes out as the pulled list, record for record and in
    // its order, says so (its text is then the pulled text); any other
    // does not.
    void aJoinTellsWhenItIsThePulledList()
    {
        const auto J = [](const char* text) {
            std::string json(text);
            std::replace(json.begin(), json.end(), '\'', '"');
            return json;
        };
        const std::string held = J("[{'id':'a','n':1},{'id':'b','n':2},{'id':'c','n':3}]");
        struct Case
        {
            const char* what;
            std::string base, local, pulled;
            bool asPulled;
        };
        const std::vector<Case> cases = {
            {"nothing changed", held, held, held, true},
            {"theirs on top", held, held, J("[{'id':'n','n':9},{'id':'a','n':1},{'id':'b','n':2},{'id':'c','n':3}]"), true},
            {"theirs between", held, held, J("[{'id':'a','n':1},{'id':'n','n':9},{'id':'b','n':2},{'id':'c','n':3}]"), true},
            {"one changed there", held, held, J("[{'id':'a','n':1},{'id':'b','n':7},{'id':'c','n':3}]"), true},
            {"one lacking there", held, held, J("[{'id':'a','n':1},{'id':'c','n':3}]"), false},
            {"one added here", held, J("[{'id':'h','n':5},{'id':'a','n':1},{'id':'b','n':2},{'id':'c','n':3}]"), held, false},
            {"changed on both sides", held, J("[{'id':'a','n':1},{'id':'b','n':2,'x':1},{'id':'c','n':3}]"),
             J("[{'id':'a','n':1},{'id':'b','n':7},{'id':'c','n':3}]"), false},
            {"removed here, as it was there", held, J("[{'id':'a','n':1},{'id':'c','n':3}]"), held, false},
            {"in another order there", held, held, J("[{'id':'b','n':2},{'id':'a','n':1},{'id':'c','n':3}]"), false},
        };
        for (const Case& c : cases) {
            bool asPulled = !c.asPulled;
            const auto joined = RecordMerge::mergeListTexts(c.base, c.local, c.pulled, {}, nullptr, nullptr, {}, &asPulled);
            QVERIFY2(joined, c.what);
            QVERIFY2(asPulled == c.asPulled, c.what);
            if (asPulled)
                QVERIFY2(dumpJson(*joined) == c.pulled, c.what);
        }
        // A record the removals name stays out: the join is not the pulled list.
        RecordMerge::Removals removals;
        removals["n"] = RecordMerge::readRemovals(R"({"n":{"gone":true,"at":"2099-01-01T00:00:00.000Z"}})")["n"];
        bool asPulled = true;
        const auto without = RecordMerge::mergeListTexts(held, held, cases[1].pulled, {}, &removals, nullptr, {}, &asPulled);
        QVERIFY(without);
        QCOMPARE(dumpJson(*without), held);
        QVERIFY(!asPulled);
    }

    void aLongListIsJoinedWhole()
    {
        // Long enough to be read on several threads.
        Json base = Json::array();
        for (int i = 0; i < 5000; ++i)
            base.push_back(Json{{"id", "s" + std::to_string(i)}, {"total", 1.0}, {"items", Json::array({Json{{"qty", 1}}})}});
        Json local = base;
        Json pulled = base;
        local[10]["total"] = 2.0;
        pulled[20]["total"] = 3.0;
        local.insert(local.begin(), Json{{"id", "a"}});
        pulled.insert(pulled.begin(), Json{{"id", "b"}});
        // An id held twice, its second turn changed there; a record without
        // an id the same on both sides.
        for (Json* list : {&base, &local, &pulled})
            list->push_back(Json{{"id", "s77"}, {"n", 1}});
        pulled.back()["n"] = 2;
        for (Json* list : {&local, &pulled})
            list->push_back(Json{{"note", "no id"}});
        const auto merged = RecordMerge::merge(base.dump(), local.dump(), pulled.dump());
        QVERIFY(merged.has_value());
        const Json value = Json::parse(*merged);
        QCOMPARE(value.size(), std::size_t(5004));
        QCOMPARE(value[0]["id"], Json("b"));
        QCOMPARE(value[1]["id"], Json("a"));
        QCOMPARE(value[12]["total"], Json(2.0));
        QCOMPARE(value[22]["total"], Json(3.0));
        QCOMPARE(value[79], (Json{{"id", "s77"}, {"total", 1.0}, {"items", Json::array({Json{{"qty", 1}}})}}));
        QCOMPARE(value[5002], (Json{{"id", "s77"}, {"n", 2}}));
        QCOMPARE(value[5003], (Json{{"note", "no id"}}));
        QCOMPARE(*merged, value.dump());

        // Most of the pulled records are this side's own texts; one that does
        // not read leaves the whole list unread, as the plain reader does.
        std::string broken = pulled.dump();
        const std::string changed = R"({"id":"s20","total":3.0,)";
        const std::size_t at = broken.find(changed);
        QVERIFY(at != std::string::npos);
        broken.replace(at, changed.size(), R"({"id":"s20","total":,)");
        QVERIFY(!RecordMerge::merge(base.dump(), local.dump(), broken));
    }

private:
    int m_joinedByText = 0;  // rows of the table joined by text
};

QTEST_GUILESS_MAIN(RecordMergeTest)
#include "test_record_merge.moc"
