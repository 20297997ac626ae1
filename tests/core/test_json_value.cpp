// The record value: its text is the reference JSON writer text byte for
// byte, its kinds are those the stored data and the other devices expect,
// and a shared copy never sees a change made to the value it came from, nor
// the other way round.
#include "core/json.h"
#include "core/json_list_text.h"
#include "core/record_snapshot.h"

#include <nlohmann/json.hpp>

#include <QTest>

#include <atomic>
#include <bit>
#include <random>

using namespace ledgio;

namespace {

using Reference = nlohmann::ordered_json;

std::string referenceText(const Reference& value, int indent = -1)
{
    return value.dump(indent, ' ', false, Reference::error_handler_t::replace);
}

}  // namespace

class JsonValueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesAsTheReferenceWriter_data()
    {
        QTest::addColumn<QByteArray>("text");
        const char* cases[] = {
            "null", "true", "0", "-0", "-0.0", "150.0", "1.5", "0.1", "1e2", "1E400", "-1e-400", "123e10",
            "123456789012345678901234", "18446744073709551615", "9223372036854775807", "-9223372036854775808",
            "\"\"", "\"short\"", "\"a\\u0001b\\n\\t\\\"\\\\\\/\\b\\f\\r\"", "\"\\u00e9\\ud83d\\ude00 مرحبا بكم في المتجر\"",
            "\"\\u007f\"", "[]", "{}", "[1,[2,[3,{}]],[]]", "{\"b\":1,\"a\":{\"c\":[1,2.0,\"x\"]},\"b\":5}",
            " { \"z\" : 1 , \"a\" : [ 2 , 3 ] } ", "{\"k\":\"a text longer than fourteen bytes\"}",
            "[1,]", "{\"a\"}", "\"\\ud800\"", "01", "", "[1] x", "\xEF\xBB\xBF[1]",
            // reals whose shortest text is not the one written
            "223877717313954.12", "-0.000893296073", "5.4046168572124136e-195", "1e15", "1e16", "0.0001", "1e-5"};
        for (const char* text : cases)
            QTest::newRow(text) << QByteArray(text);
    }
    void readsAndWritesAsTheReferenceWriter()
    {
        QFETCH(QByteArray, text);
        const Reference reference = Reference::parse(text.toStdString(), nullptr, false);
        const Json value = Json::parse(text.toStdString(), nullptr, false);
        QCOMPARE(value.is_discarded(), reference.is_discarded());
        QCOMPARE(parseJson(text.toStdString()).has_value(), !reference.is_discarded());
        if (reference.is_discarded())
            return;
        QCOMPARE(value.dump(), referenceText(reference));
        QCOMPARE(value.dump(2), referenceText(reference, 2));
        QCOMPARE(value.is_number_float(), reference.is_number_float());
        QCOMPARE(value.is_number_unsigned(), reference.is_number_unsigned());
        const Json copy = value;
        QVERIFY(Json::same(copy, value));
        QVERIFY(copy == value);
    }

    // Texts with broken UTF-8 and control characters, and reals of every
    // bit pattern, written as the reference writer writes them.
    void writesAnyTextAndRealAsTheReferenceWriter()
    {
        std::mt19937_64 random(7);
        for (int n = 0; n < 20000; ++n) {
            std::string text;
            const int length = int(random() % 24);
            for (int i = 0; i < length; ++i)
                text.push_back(char(random() % 256));
            if (Json(text).dump() != referenceText(Reference(text)))
                QFAIL(qPrintable(QString::fromStdString("text " + referenceText(Reference(text)))));
            const double real = std::bit_cast<double>(std::uint64_t(random()));
            if (Json(real).dump() != referenceText(Reference(real)))
                QFAIL(qPrintable(QString::fromStdString("real " + referenceText(Reference(real)))));
        }
    }

    void keepsKindsAndOrder()
    {
        Json record = Json::object();
        record["z"] = 150.0;
        record["a"] = 150;
        record["m"] = "x";
        QCOMPARE(record.dump(), std::string("{\"z\":150.0,\"a\":150,\"m\":\"x\"}"));
        QVERIFY(record["z"] == record["a"]);              // equal as numbers,
        QVERIFY(!Json::same(record["z"], record["a"]));   // yet not the same
        QCOMPARE(record["a"].type(), Json::value_t::number_integer);
        QCOMPARE(Json::parse("150").type(), Json::value_t::number_unsigned);
        record.erase("z");
        record["z"] = 1;
        QCOMPARE(record.dump(), std::string("{\"a\":150,\"m\":\"x\",\"z\":1}"));
        const Json built{{"name", "Tea"}, {"lines", {1, 2.5}}, {"tags", {"a"}}};
        QCOMPARE(built.dump(), std::string("{\"name\":\"Tea\",\"lines\":[1,2.5],\"tags\":[\"a\"]}"));
        QCOMPARE(built.value("missing", 3), 3);
        QCOMPARE(built.value("name", ""), std::string("Tea"));
        QVERIFY_THROWS_EXCEPTION(JsonError, (void)built.value("name", 0));
        QVERIFY_THROWS_EXCEPTION(JsonError, (void)built.at("missing"));
    }

    // A shared copy and its original part at the first change on either
    // side, however deep the change.
    void aSharedCopyNeverSeesAChange()
    {
        Json record = Json::parse("{\"id\":\"1\",\"items\":[{\"name\":\"Tea green long name\",\"qty\":2}],\"total\":3.5}");
        const Json frozen = record.share();
        QVERIFY(record.sharesNodeWith(frozen));
        record["items"][0]["qty"] = 5;
        record["items"].push_back(Json{{"name", "Milk"}});
        record["total"] = 7.0;
        QCOMPARE(frozen.dump(), std::string("{\"id\":\"1\",\"items\":[{\"name\":\"Tea green long name\",\"qty\":2}],\"total\":3.5}"));
        QVERIFY(!record.sharesNodeWith(frozen));

        Json copy = frozen.share();
        copy["items"][0].erase("name");
        QCOMPARE(frozen["items"][0].value("name", ""), std::string("Tea green long name"));

        // A deep copy shares nothing it could change.
        Json deep = record;
        deep["items"][0]["qty"] = 9;
        QCOMPARE(record["items"][0]["qty"].get<int>(), 5);
    }

    // Records of a long list that repeat a map share it as they are read;
    // a change to one record's map leaves the others' alone.
    void repeatedMapsOfALongListPartOnChange()
    {
        std::string text = "[";
        for (int i = 0; i < 12000; ++i)
            text += std::string(i ? "," : "") + "{\"id\":\"" + std::to_string(i) +
                    "\",\"shop\":{\"name\":\"The corner shop of the square\",\"phone\":\"0550\"},\"pad\":\"" + std::string(80, 'x') +
                    "\"}";
        text += "]";
        auto read = RecordSnapshot::readList(text);
        QVERIFY(read);
        RecordList& list = read->first;
        QVERIFY(list[1]["shop"].sharesNodeWith(list[2]["shop"]) || list[2]["shop"].sharesNodeWith(list[3]["shop"]));
        QVERIFY(!list[1].sharesNodeWith(list[2]));
        list[2]["shop"]["name"] = "Renamed";
        QCOMPARE(list[1]["shop"]["name"].get<std::string>(), std::string("The corner shop of the square"));
        QCOMPARE(list[3]["shop"]["name"].get<std::string>(), std::string("The corner shop of the square"));
        QCOMPARE(read->second.at(2)["shop"]["name"].get<std::string>(), std::string("The corner shop of the square"));
        QCOMPARE(read->second.dump(), text);

        RecordSnapshot::Changes changes;
        const RecordSnapshot next = RecordSnapshot::take(list, read->second, &changes);
        QCOMPARE(changes.came, std::vector<std::size_t>{2});
        QCOMPARE(changes.gone, std::vector<std::size_t>{2});
        QVERIFY(!next.asStored());
        QVERIFY(read->second.asStored());
    }

    // A text read on the quick road reads as the plain reader reads it, and
    // whatever that road cannot be sure of is left to the plain reader.
    void aTextReadsAsThePlainReaderReadsIt_data()
    {
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<bool>("quick");  // whether the quick road takes it
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("letters and DEL") << QByteArray("abc\x7f") << true;
        QTest::newRow("every two-byte escape") << QByteArray(R"(a\"b\\c\/d\b\f\n\r\t)") << true;
        QTest::newRow("backslash runs") << QByteArray(R"(\\\\n\\\"\\)") << true;
        QTest::newRow("Arabic, accents, emoji") << QByteArray("مرحبا é 😀 ٣٫٥") << true;
        QTest::newRow("unicode escape") << QByteArray(R"(caf\u00e9)") << false;
        QTest::newRow("lone surrogate escape") << QByteArray(R"(\ud800)") << false;
        QTest::newRow("control byte") << QByteArray("a\x01" "b") << false;
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
        QTest::newRow("quote inside") << QByteArray("a\"b") << false;
        QTest::newRow("unknown escape") << QByteArray(R"(\x)") << false;
        QTest::newRow("escaped closing quote") << QByteArray("ab\\") << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\x80") << false;
        QTest::newRow("surrogate in UTF-8") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("F5 lead") << QByteArray("\xF5\x80\x80\x80") << false;
        QTest::newRow("cut sequence") << QByteArray("\xE2\x82") << false;
        QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
    }
    void aTextReadsAsThePlainReaderReadsIt()
    {
        QFETCH(QByteArray, inside);
        QFETCH(bool, quick);
        const std::string quoted = "\"" + inside.toStdString() + "\"";
        const Reference reference = Reference::parse(quoted, nullptr, false);
        const auto read = readPlainJsonText(quoted);
        QCOMPARE(read.has_value(), quick);
        if (read) {
            QVERIFY(!reference.is_discarded());
            QCOMPARE(*read, reference.get<std::string>());
        }
        QVERIFY(!readPlainJsonText(quoted + " "));
        QVERIFY(!readPlainJsonText(inside.toStdString()));

        // The same amid a list written inside a text, at every place within
        // the stretches of bytes the reader takes at once.
        const std::string list = "[{\\\"id\\\":\\\"a\\\\\\\\b\\/c\\\"},{\\\"n\\\":[1,2]},{\\\"x\\\":\\\"\\\\\\\"\\\"}]";
        for (std::size_t lead = 0; lead < 64; ++lead) {
            const std::string amid = "\"" + std::string(lead, 'x') + list + inside.toStdString() + list + "\"";
            const Reference whole = Reference::parse(amid, nullptr, false);
            const auto readAmid = readPlainJsonText(amid);
            QCOMPARE(readAmid.has_value(), quick);
            if (readAmid)
                QCOMPARE(*readAmid, whole.get<std::string>());
        }
    }

    // A long text is read in parts on several threads: whatever falls where
    // one part ends and the next begins (an escape, a run of backslashes, a
    // character of several bytes, a byte the reader refuses), it reads as
    // the plain reader reads it whole.
    void aLongTextReadsAsOneWhateverFallsBetweenItsParts_data()
    {
        QTest::addColumn<QByteArray>("at");     // put in the text where a part would end
        QTest::addColumn<bool>("quick");
        QTest::newRow("escape") << QByteArray(R"(\n)") << true;
        QTest::newRow("backslashes") << QByteArray(R"(x\\\\\\\")") << true;
        QTest::newRow("two-byte character") << QByteArray("م") << true;
        QTest::newRow("four-byte character") << QByteArray("😀") << true;
        QTest::newRow("unicode escape") << QByteArray(R"(\u00e9)") << false;
        QTest::newRow("control byte") << QByteArray("\x1f") << false;
        QTest::newRow("lone continuation") << QByteArray("\xBF") << false;
    }
    void aLongTextReadsAsOneWhateverFallsBetweenItsParts()
    {
        QFETCH(QByteArray, at);
        QFETCH(bool, quick);
        // Pieces of every kind at random, then the piece under test across
        // each of the first few places a part may end.
        std::mt19937 random(7);
        const char* pieces[] = {"plain text ", R"(\")", R"(\\)", R"(\n\t)", "بيع ", "é", "😀", R"(\/)"};
        std::string inside;
        for (std::size_t boundary = std::size_t(4) << 20; boundary <= (std::size_t(16) << 20);
             boundary += std::size_t(4) << 20) {
            while (inside.size() + 64 < boundary)
                inside += pieces[random() % std::size(pieces)];
            inside.append(boundary - inside.size() - at.size() / 2, 'x');
            inside += at.toStdString();
        }
        inside += "end";
        const std::string quoted = "\"" + inside + "\"";
        const Reference reference = Reference::parse(quoted, nullptr, false);
        const auto read = readPlainJsonText(quoted);
        QCOMPARE(read.has_value(), quick);
        if (read) {
            QVERIFY(!reference.is_discarded());
            QVERIFY(*read == reference.get<std::string>());
        }
    }

    // The quote that closes a text is found however its escapes fall:
    // runs of backslashes of every length, across every place the search
    // steps or a reply is cut, escaped quotes on every side.
    void aTextEndsAtItsFirstQuoteNotEscaped()
    {
        std::mt19937 random(11);
        const char* pieces[] = {"a", "bcdefgh", "\\\"", "\\\\", "\\\\\\\"", "\\\\\\\\", "\\n", "م", "\\"};
        for (int round = 0; round < 400; ++round) {
            std::string inside;
            const std::size_t length = 40 + random() % 300;
            while (inside.size() < length)
                inside += pieces[random() % std::size(pieces)];
            // A text ending in a lone escape has no end of its own yet.
            const std::string text = "\"" + inside + (round % 2 ? "\"," : "");
            std::size_t expected = std::string::npos;
            bool expectedEscaped = false;
            for (std::size_t i = 1; i < text.size(); ++i) {
                if (expectedEscaped)
                    expectedEscaped = false;
                else if (text[i] == '\\')
                    expectedEscaped = true;
                else if (text[i] == '"') {
                    expected = i;
                    break;
                }
            }
            QCOMPARE(jsonPastText(text, 0), expected == std::string::npos ? expected : expected + 1);
            // The same text given in two parts, the escape carried between them.
            for (std::size_t cut = 1; cut < text.size(); ++cut) {
                bool escaped = false;
                std::size_t found = jsonTextCloseIn(std::string_view(text).substr(1, cut - 1), escaped);
                if (found != std::string::npos) {
                    found += 1;
                } else if (found = jsonTextCloseIn(std::string_view(text).substr(cut), escaped);
                           found != std::string::npos) {
                    found += cut;
                }
                QCOMPARE(found, expected);
                if (expected == std::string::npos)
                    QCOMPARE(escaped, expectedEscaped);
            }
        }
    }

    // A byte the plain reader refuses outside texts makes a long list
    // unreadable on every path: read alone, an element would stop at a NUL
    // as at its end and the records after it would be lost.
    void aLongListWithAStrayByteIsRefusedOnEveryPath_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<int>("after");  // the record it follows
        QTest::newRow("nothing") << QByteArray() << 1233;
        QTest::newRow("NUL") << QByteArray(1, '\0') << 1233;
        QTest::newRow("control byte") << QByteArray("\x01") << 1233;
        QTest::newRow("DEL") << QByteArray("\x7f") << 1233;
        QTest::newRow("letter") << QByteArray("x") << 1233;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") << 1233;
        // Far into the list, once most records are read.
        QTest::newRow("NUL near the end") << QByteArray(1, '\0') << 9876;
        QTest::newRow("letter after the last") << QByteArray("x") << 9999;
    }
    void aLongListWithAStrayByteIsRefusedOnEveryPath()
    {
        QFETCH(QByteArray, stray);
        QFETCH(int, after);
        std::string text = "[";
        for (int i = 0; i < 10000; ++i) {
            text += (i > 0 ? "," : "") + ("{\"id\":\"n" + std::to_string(i) + "\",\"qty\":" + std::to_string(i) +
                                          ",\"pad\":\"" + std::string(90, 'x') + "\"}");
            if (i == after)
                text += stray.toStdString();
        }
        text += "]";
        QVERIFY(text.size() > (std::size_t(1) << 20));
        const bool readable = stray.isEmpty();
        QCOMPARE(!Json::parse(text, nullptr, false).is_discarded(), readable);
        const auto parsed = parseJson(text);
        QCOMPARE(parsed.has_value(), readable);
        const auto read = RecordSnapshot::readList(text);
        QCOMPARE(read.has_value(), readable);
        if (readable) {
            QCOMPARE(parsed->size(), std::size_t(10000));
            QCOMPARE(read->first.size(), std::size_t(10000));
            QCOMPARE(read->second.dump(), text);
        }
        const std::string shortList = "[{}" + stray.toStdString() + "]";
        QCOMPARE(listElements(shortList, kMaxJsonDepth).has_value(), readable);
        QCOMPARE(parseListElements(shortList, 1).has_value(), readable);
        QCOMPARE(RecordSnapshot::readElements(shortList).has_value(), readable);
    }

    // A list's text cut in stretches on several threads gives the elements a
    // cut from its start gives, and refuses what it refuses, wherever the
    // stretches begin: inside a text, after an escape, deep in a record.
    void aListCutInStretchesFindsWhatACutFromItsStartFinds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("limit");
        QTest::newRow("records") << QByteArray("[{\"a\":\"x,y]\"},{\"b\":[1,2]},{}]") << 64;
        QTest::newRow("escapes") << QByteArray("[{\"a\":\"\\\\\\\\\"},{\"b\":\"\\\",\\\"\"},\"\\\\\\\\\\\"],\",\"\\u005c\"]") << 64;
        QTest::newRow("nested") << QByteArray("[[[]],{},[{\"x\":{\"y\":[1,[2,3]]}}],4]") << 64;
        QTest::newRow("blanks around") << QByteArray("  [ 1 , { \"a\" : true } , null ]  \n") << 64;
        QTest::newRow("empty") << QByteArray("[]") << 64;
        QTest::newRow("empty elements") << QByteArray("[1,,2,]") << 64;
        QTest::newRow("as deep as allowed") << QByteArray("[[[1]],[[2]]]") << 3;
        QTest::newRow("deeper than allowed") << QByteArray("[[[1]],[[[2]]]]") << 3;
        QTest::newRow("a byte after the end") << QByteArray("[1,2] x") << 64;
        QTest::newRow("a bracket after the end") << QByteArray("[1,2]]") << 64;
        QTest::newRow("closed by a brace") << QByteArray("[{\"a\":1}}") << 64;
        QTest::newRow("never closed") << QByteArray("[1,[2,3]") << 64;
        QTest::newRow("a text never closed") << QByteArray("[1,\"abc]") << 64;
        QTest::newRow("an escaped closing quote") << QByteArray("[\"a\\\"]") << 64;
        QTest::newRow("a backslash outside a text") << QByteArray("[1,\\\"a\",\"b\"]") << 64;
        QTest::newRow("a letter outside a text") << QByteArray("[1,x,\"]\"]") << 64;
        QTest::newRow("no list") << QByteArray("{\"a\":[1,2]}") << 64;
    }
    void aListCutInStretchesFindsWhatACutFromItsStartFinds()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, limit);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        const auto whole = listElements(view, limit);
        for (std::size_t stretch = 1; stretch <= view.size(); ++stretch) {
            const auto cut = listElements(view, limit, stretch);
            QVERIFY2(cut == whole, qPrintable(QStringLiteral("stretches of %1 bytes").arg(stretch)));
        }
    }
    // A long list is cut in stretches of itself, and still refuses one stray
    // byte in its last record.
    void aLongListIsCutInStretchesOfItself()
    {
        std::string longText = "[";
        std::vector<ListElement> expected;
        for (int i = 0; i < 60000; ++i) {
            if (i > 0)
                longText += ",";
            const std::string one = "{\"id\":\"n" + std::to_string(i) + "\",\"note\":\"\\\"" + std::string(i % 7, '\\')
                                    + std::string(i % 7, '\\') + "\\\\\",\"pad\":\"" + std::string(120, 'x') + "\"}";
            expected.emplace_back(longText.size(), longText.size() + one.size());
            longText += one;
        }
        longText += "]";
        QVERIFY(longText.size() > (std::size_t(8) << 20));
        const auto cut = listElements(longText, kMaxJsonDepth);
        QVERIFY(cut.has_value());
        QVERIFY(*cut == expected);
        longText.insert(longText.size() - 2, "x");
        QVERIFY(!listElements(longText, kMaxJsonDepth));
    }

    // A long list is read as it is cut: the records come out in their order
    // whatever thread read them, and a record that is not a map, even the
    // last, leaves the whole list unread, its text given back or not.
    void aLongListIsReadInOrderAndRefusedForOneBadRecord_data()
    {
        QTest::addColumn<int>("bad");  // the record that is not a map; -1 for none
        QTest::newRow("every record a map") << -1;
        QTest::newRow("the first") << 0;
        QTest::newRow("one in the middle") << 7001;
        QTest::newRow("the last") << 11999;
    }
    void aLongListIsReadInOrderAndRefusedForOneBadRecord()
    {
        QFETCH(int, bad);
        std::string text = "[";
        for (int i = 0; i < 12000; ++i) {
            text += i > 0 ? "," : "";
            text += i == bad ? std::string("[1,2]")
                             : "{\"id\":\"" + std::to_string(i) + "\",\"pad\":\"" + std::string(i % 200, 'x') + "\"}";
        }
        text += "]";
        QVERIFY(text.size() > (std::size_t(1) << 20));
        std::string spent = text;
        bool given = false;
        const auto read = RecordSnapshot::readSpentList(spent, given);
        const auto parsed = parseJson(text);
        QVERIFY(parsed);
        QCOMPARE(read.has_value(), bad < 0);
        if (bad >= 0)
            return;
        QCOMPARE(read->first.size(), std::size_t(12000));
        for (std::size_t i = 0; i < read->first.size(); i += 997)
            QCOMPARE(read->first[i]["id"].get<std::string>(), std::to_string(i));
        QVERIFY(Json::same(Json(read->first), *parsed));
        QCOMPARE(read->second.dump(), text);
    }

    // A text decoded as spent is given back as it is decoded, but not while
    // another reader may still read it: it is then left whole.
    void aSpentTextIsLeftWholeWhileAnotherReaderReadsIt()
    {
        std::string text = "[";
        for (int i = 0; i < 40000; ++i)
            text += (i > 0 ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(i) + "\",\"pad\":\"" + std::string(200, 'x') + "\"}";
        text += "]";
        QVERIFY(text.size() > (std::size_t(8) << 20));
        for (const bool othersDone : {false, true}) {
            std::string spent = text;
            bool given = false;
            const std::atomic<bool> mayGiveBack{othersDone};
            const auto read = RecordSnapshot::readSpentList(spent, given, &mayGiveBack);
            QVERIFY(read);
            QCOMPARE(read->first.size(), std::size_t(40000));
            QCOMPARE(given, othersDone);
            QCOMPARE(spent == text, !othersDone);
        }
    }

    // A long text of empty elements, one a byte, is cut and refused on
    // every path.
    void aLongListOfEmptyElementsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("commas") << ("[" + QByteArray(3 << 20, ',') + "]");
        QTest::newRow("commas after a record") << ("[{}" + QByteArray(3 << 20, ',') + "]");
    }
    void aLongListOfEmptyElementsIsRefused()
    {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        QVERIFY(!parseJson(view));
        QVERIFY(!parseListElements(view, 1));
        QVERIFY(!RecordSnapshot::readElements(view, 1));
        QVERIFY(!RecordSnapshot::readList(view));
    }

    // A glance at a few members of a record gives them as the plain reader
    // reads them, whatever the record holds around them; a record that is
    // not a map, or a named member that does not read, gives nothing.
    void aGlanceGivesTheNamedMembersAsTheReaderReadsThem_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("glanced");
        QTest::newRow("plain") << QByteArray("{\"id\":\"a\",\"total\":12.5,\"date\":\"2026-12-15\",\"status\":\"trashed\"}") << true;
        QTest::newRow("blanks") << QByteArray(" {\n \"total\" : 1 ,\t\"x\" : [ 1 , {\"date\":\"no\"} ] ,\"date\":\"d\" } ") << true;
        QTest::newRow("nested names") << QByteArray("{\"items\":[{\"total\":99,\"status\":\"trashed\"}],\"meta\":{\"date\":\"x\"},\"total\":3}") << true;
        QTest::newRow("quotes and braces in texts") << QByteArray("{\"note\":\"}{,\\\"total\\\":5 \\\\\",\"total\":2,\"n\":\"\\\\\"}") << true;
        QTest::newRow("escaped name") << QByteArray("{\"\\u0074otal\":7,\"st\\u0061tus\":\"trashed\"}") << true;
        QTest::newRow("a name twice") << QByteArray("{\"total\":1,\"date\":\"a\",\"total\":{\"x\":[2]}}") << true;
        QTest::newRow("empty") << QByteArray("{ }") << true;
        QTest::newRow("not a map") << QByteArray("[1,2]") << false;
        QTest::newRow("a text") << QByteArray("\"total\"") << false;
        QTest::newRow("no value") << QByteArray("{\"total\":}") << false;
        QTest::newRow("unclosed") << QByteArray("{\"total\":1") << false;
        QTest::newRow("unclosed text") << QByteArray("{\"note\":\"abc,\"total\":1}") << false;
        QTest::newRow("named value unread") << QByteArray("{\"total\":tru}") << false;
        QTest::newRow("after the map") << QByteArray("{\"total\":1} x") << false;
        QTest::newRow("no colon") << QByteArray("{\"total\" 1}") << false;
    }
    void aGlanceGivesTheNamedMembersAsTheReaderReadsThem()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, glanced);
        const std::vector<std::string_view> names = {"total", "date", "status"};
        const std::optional<Json> glance = glanceMembers(std::string_view(element.constData(), element.size()), names);
        QCOMPARE(glance.has_value(), glanced);
        if (!glanced)
            return;
        Json expected = Json::object();
        const Json whole = Json::parse(element.toStdString());
        for (const auto& [name, value] : whole.items()) {
            if (std::find(names.begin(), names.end(), name) != names.end())
                expected[name] = value;
        }
        QCOMPARE(QString::fromStdString(glance->dump()), QString::fromStdString(expected.dump()));
    }

    // Lists and maps nested far deeper than any record go without using the
    // stack, shared or not.
    void aValueOfAnyDepthGoes()
    {
        constexpr int kDepth = 200000;
        std::string text(kDepth, '[');
        text.append(kDepth, ']');
        {
            const Json read = Json::parse(text, nullptr, false);
            QVERIFY(read.is_array());
            const Json shared = read.share();
        }
        QVERIFY(!parseJson(text));

        Json value = Json::array();
        for (int i = 0; i < kDepth; ++i) {
            Json outer = Json::object();
            outer[i % 2 ? "k" : "level"] = std::move(value);
            outer["n"] = i;
            value = std::move(outer);
        }
        const Json* middle = &value;
        for (int i = 0; i < kDepth / 2; ++i)
            middle = &(*middle)[i % 2 ? "level" : "k"];
        Json kept = middle->share();
        const Json frozen = value.share();
        value = nullptr;
        QCOMPARE(kept["n"].get<int>(), kDepth / 2 - 1);
        kept = nullptr;
        QVERIFY(frozen.contains("k"));
    }
};

QTEST_GUILESS_MAIN(JsonValueTest)
#include "test_json_value.moc"
