// Number texts, money display and the microsecond time type.
#include "core/date_time.h"
#include "core/json.h"
#include "core/json_list_text.h"
#include "core/local_day.h"
#include "core/next_signal.h"
#include "core/number_text.h"
#include "core/record_fields.h"
#include "core/shown_dates.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMetaMethod>
#include <QTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace ledgio;

// A sender with one signal and no state of its own, so that a test can ask whether something still
// listens to it. Its Q_OBJECT, like the one below, sits in a source file, which is why the
// generated test_utils.moc is included at the end.
class Ping : public QObject
{
    Q_OBJECT
public:
    // isSignalConnected is protected in QObject, so the question has to be asked from inside a
    // derived class.
    bool heard() const { return isSignalConnected(QMetaMethod::fromSignal(&Ping::ping)); }
Q_SIGNALS:
    void ping();
};

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot of the same name without that ending then runs once for each row, fetching the
// columns by name and type. All run in one process, so the tests that change the typing language
// or the clock set them back before they end.
class UtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Text literals streamed into a row arrive as QString, so the text columns have that type; a
    // column's type must match the one fetched in the test.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3.0";
        QTest::newRow("twelve") << 12.0 << "12.0";
        QTest::newRow("half") << 0.5 << "0.5";
        // The double nearest to this sum is not the one nearest to 0.3, so "0.3" would read back
        // as another value. Seventeen digits are the fewest that name it.
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -150.0 << "-150.0";
        // The usual six-digit general format would turn this into 1e+06. The number text keeps it
        // plain and ends in .0, so that it still reads as a real.
        QTest::newRow("million stays plain") << 1000000.0 << "1000000.0";
        // Past some size the exponent form takes over, and then no .0 is added. The stored field
        // rows below show 1e16 still written plainly.
        QTest::newRow("large") << 1e21 << "1e+21";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(numberText(value)), text);
        // QCOMPARE on doubles allows a tiny relative difference, so the last digit is held by the
        // text comparison above; this one shows that the text can be read back.
        QCOMPARE(parseNumber(text).value(), value);
    }

    // A field read as text, whatever it holds: a real in its number text,
    // the same one every reader of a field as text gives.
    void aFieldReadsAsTextInItsStoredForm_data()
    {
        // The way a number is written decides its kind: 5 is a whole number and gives "5", while
        // 150.0 and 1e16 are reals and keep a .0 in their text. An absent field, a null and a
        // record that is no map give an empty text, and a list gives its compact JSON.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"({"f":" Villa "})" << " Villa ";
        QTest::newRow("absent") << R"({"g":1})" << "";
        QTest::newRow("null") << R"({"f":null})" << "";
        QTest::newRow("no map") << R"([1,2])" << "";
        QTest::newRow("whole") << R"({"f":5})" << "5";
        QTest::newRow("real") << R"({"f":150.0})" << "150.0";
        QTest::newRow("fraction") << R"({"f":0.1})" << "0.1";
        QTest::newRow("large real stays plain") << R"({"f":1e16})" << "10000000000000000.0";
        QTest::newRow("small real stays plain") << R"({"f":0.00001})" << "0.00001";
        QTest::newRow("very large real") << R"({"f":1e21})" << "1e+21";
        QTest::newRow("boolean") << R"({"f":true})" << "true";
        QTest::newRow("list") << R"({"f":[1,"a"]})" << R"([1,"a"])";
    }
    void aFieldReadsAsTextInItsStoredForm()
    {
        QFETCH(QString, record);
        QFETCH(QString, text);
        const Json parsed = Json::parse(record.toStdString());
        QCOMPARE(fieldText(parsed, "f"), text);
        // The fallback takes the place of an empty result. No row stores an empty text, so an
        // empty expectation here means that nothing was stored.
        QCOMPARE(toQString(textFormOf(parsed, "f", "fallback")), text.isEmpty() ? QStringLiteral("fallback") : text);
    }

    // One stored field read by every reader of a kind: what each finds
    // ("absent", "wrong kind", or the value), and the lenient and strict
    // forms follow it. A number is only a JSON number: a number stored as
    // text, in any language's marks, is of another kind, never guessed.
    void aStoredFieldReadsByItsKind_data()
    {
        // Every expectation is a text, whatever the reader's type, so that one column can hold a
        // value as well as "absent" or "wrong kind".
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boolean");
        QTest::addColumn<QString>("date");
        const QString absent = QStringLiteral("absent");
        const QString wrong = QStringLiteral("wrong kind");
        // The reference in the return type is needed: without it the lambda would return the row
        // by value, and the expectations would not be streamed into the table's own row.
        const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // The quotes in the text column make blanks visible and tell an empty text from no text.
        // The date reader calls a text that is no date absent, and keeps "wrong kind" for values
        // that are not texts.
        row("text") << R"({"f":" Villa "})" << wrong << wrong << "' Villa '" << wrong << absent;
        row("empty text") << R"({"f":""})" << wrong << wrong << "''" << wrong << absent;
        // The same stored text gives two results: the text reader keeps the blanks around it, the
        // date reader ignores them.
        row("date text") << R"({"f":" 2025-03-07T10:30:00.000 "})" << wrong << wrong << "' 2025-03-07T10:30:00.000 '"
                         << wrong << "2025-03-07T10:30:00.000";
        row("whole") << R"({"f":5})" << "5" << "5" << wrong << wrong << wrong;
        row("negative whole") << R"({"f":-12})" << "-12" << "-12" << wrong << wrong << wrong;
        // The whole number reader accepts a real and drops its fraction, so 150.5 gives 150. It
        // does not round: -2.75 below gives -2, not -3.
        row("real") << R"({"f":150.5})" << "150.5" << "150" << wrong << wrong << wrong;
        row("negative real cut toward zero") << R"({"f":-2.75})" << "-2.75" << "-2" << wrong << wrong << wrong;
        row("whole stored as real") << R"({"f":3.0})" << "3" << "3" << wrong << wrong << wrong;
        row("true") << R"({"f":true})" << wrong << wrong << wrong << "true" << wrong;
        row("false") << R"({"f":false})" << wrong << wrong << wrong << "false" << wrong;
        row("missing") << R"({"g":1})" << absent << absent << absent << absent << absent;
        row("null") << R"({"f":null})" << absent << absent << absent << absent << absent;
        // A record that is not a map has no fields at all, so its fields are absent rather than of
        // a wrong kind, even when an element inside it has the key.
        row("record that is a list") << R"([{"f":1}])" << absent << absent << absent << absent << absent;
        row("record that is a number") << "5" << absent << absent << absent << absent << absent;
        row("list") << R"({"f":[1]})" << wrong << wrong << wrong << wrong << wrong;
        row("map") << R"({"f":{"v":1}})" << wrong << wrong << wrong << wrong << wrong;
        row("number as text") << R"({"f":"12.5"})" << wrong << wrong << "'12.5'" << wrong << absent;
        row("number as text, French marks") << R"({"f":"1 234,5"})" << wrong << wrong << "'1 234,5'" << wrong << absent;
        row("number as text, Arabic digits") << R"({"f":"١٢٫٥"})" << wrong << wrong << "'١٢٫٥'" << wrong << absent;
        row("true as text") << R"({"f":"true"})" << wrong << wrong << "'true'" << wrong << absent;
        // As a double this number becomes 2 to the power 63, one more than the stored value. The
        // whole number column expects every digit, so the whole number reader must not go through
        // a double.
        row("largest whole") << R"({"f":9223372036854775807})" << "9.2233720368547758e+18" << "9223372036854775807"
                             << wrong << wrong << wrong;
        row("smallest whole") << R"({"f":-9223372036854775808})" << "-9.2233720368547758e+18" << "-9223372036854775808"
                              << wrong << wrong << wrong;
        // This fits an unsigned 64-bit number but not a signed one. The whole number reader stops
        // at the largest signed value instead of wrapping round to -1.
        row("unsigned past the whole range") << R"({"f":18446744073709551615})" << "1.8446744073709552e+19"
                                             << "9223372036854775807" << wrong << wrong << wrong;
        // A real too large for a 64-bit whole number is held at 9.2e18, a little under the type's
        // limit of about 9.223e18, because converting a double outside the range is undefined in
        // C++. The negative row below is held at the same distance on its side.
        row("huge real") << R"({"f":1e300})" << "1.0000000000000001e+300" << "9200000000000000000" << wrong << wrong
                         << wrong;
        row("huge negative real") << R"({"f":-1e300})" << "-1.0000000000000001e+300" << "-9200000000000000000" << wrong
                                  << wrong << wrong;
        // JSON text holds none; a value made in memory may. "inf" stands for it.
        row("real that is not finite") << "inf" << wrong << wrong << wrong << wrong << wrong;
        row("tiny real") << R"({"f":1e-300})" << "1e-300" << "0" << wrong << wrong << wrong;
    }
    void aStoredFieldReadsByItsKind()
    {
        QFETCH(QString, record);
        QFETCH(QString, number);
        QFETCH(QString, whole);
        QFETCH(QString, text);
        QFETCH(QString, boolean);
        QFETCH(QString, date);
        std::optional<Json> parsed = parseJson(record.toStdString());
        // The marker is not JSON, so this record is built by hand and replaces whatever the parser
        // returned. The check after it then serves both ways of making a record.
        if (record == QLatin1String("inf")) {
            parsed = Json::object();
            (*parsed)["f"] = std::numeric_limits<double>::infinity();
        }
        QVERIFY2(parsed, qPrintable(record));
        const Json& r = *parsed;
        // The lambda is generic because the readers return fields of different value types. The
        // value is looked at last, once the field is known to be neither absent nor of a wrong
        // kind.
        const auto told = [](const auto& field, auto show) -> QString {
            if (field.absent())
                return QStringLiteral("absent");
            if (field.wrongKind())
                return QStringLiteral("wrong kind");
            return show(field.value);
        };
        const auto numberRead = readNumberField(r, "f");
        const auto wholeRead = readWholeNumberField(r, "f");
        const auto textRead = readTextField(r, "f");
        const auto booleanRead = readBooleanField(r, "f");
        const auto dateRead = readDateField(r, "f");
        // Seventeen significant digits tell any two doubles apart, so the number column shows
        // exactly which double was read.
        QCOMPARE(told(numberRead, [](double v) { return QString::number(v, 'g', 17); }), number);
        QCOMPARE(told(wholeRead, [](std::int64_t v) { return QString::number(qint64(v)); }), whole);
        QCOMPARE(told(textRead, [](const std::string& v) { return QLatin1Char('\'') + toQString(v) + QLatin1Char('\''); }),
                 text);
        QCOMPARE(told(booleanRead, [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }), boolean);
        QCOMPARE(told(dateRead, [](const DateTime& v) { return toQString(v.toIso()); }), date);

        // The lenient forms give the value, or the fallback for anything else.
        QCOMPARE(numberOf(r, "f", -7.5), numberRead.read() ? numberRead.value : -7.5);
        // No row stores -7 or -7.5, so a fallback cannot be mistaken for a value that was read.
        QCOMPARE(wholeNumberOf(r, "f", -7), wholeRead.read() ? wholeRead.value : std::int64_t(-7));
        QCOMPARE(textOf(r, "f"), textRead.read() ? textRead.value : std::string());
        // The boolean form takes no fallback here: anything that is not a stored true reads as
        // false, whether it is missing, null or the text "true".
        QCOMPARE(booleanOf(r, "f"), booleanRead.read() && booleanRead.value);
        QCOMPARE(dateOf(r, "f").has_value(), dateRead.read());
        // The strict forms keep what they held for an absent field and
        // refuse another kind.
        double held = -7.5;
        // The result is false only for a wrong kind; an absent field counts as success. With
        // {"f":5} the call returns true and held becomes 5, with {"g":1} it returns true and held
        // stays -7.5, and with {"f":true} it returns false and held stays -7.5 as well.
        QCOMPARE(readField(r, "f", held), !numberRead.wrongKind());
        QCOMPARE(held, numberRead.read() ? numberRead.value : -7.5);
        std::optional<std::string> heldText = std::string("kept");
        QCOMPARE(readField(r, "f", heldText), !textRead.wrongKind());
        QCOMPARE(heldText, std::optional<std::string>(textRead.read() ? textRead.value : std::string("kept")));
        bool thrown = false;
        try {
            // For an absent field strict gives the same empty optional as optional() does, and
            // only a wrong kind throws. Catching just WrongFieldKind lets an exception of another
            // type fail the test.
            QCOMPARE(numberRead.strict("f"), numberRead.optional());
        } catch (const WrongFieldKind&) {
            thrown = true;
        }
        QCOMPARE(thrown, numberRead.wrongKind());
    }

    // A moment's local day and its midnight, from the first to the last
    // microsecond of the day.
    void aMomentFallsOnItsLocalDay_data()
    {
        QTest::addColumn<qint64>("moment");
        QTest::addColumn<QDate>("day");
        const QDate day(2025, 3, 7);
        // The moment is worked out from local parts instead of being written as a number, because
        // local midnight lies at a different instant in each zone the tests run under.
        const qint64 midnight = qint64(DateTime::fromLocalParts(2025, 3, 7).microsSinceEpoch());
        QTest::newRow("midnight") << midnight << day;
        QTest::newRow("noon") << qint64(DateTime::fromLocalParts(2025, 3, 7, 12, 30).microsSinceEpoch()) << day;
        QTest::newRow("last microsecond") << qint64(DateTime::fromLocalParts(2025, 3, 7, 23, 59, 59, 999999).microsSinceEpoch())
                                          << day;
        // One microsecond earlier is already 6 March, so the day has to be found from the full
        // microsecond count and not from a rounded one.
        QTest::newRow("a microsecond before") << midnight - 1 << day.addDays(-1);
        // Moments before 1970 are negative counts. Under UTC this one is -500000 microseconds, and
        // dividing that by the length of a day toward zero would give day 0, which is 1 January
        // 1970. The division has to round down to reach 31 December.
        QTest::newRow("before 1970") << qint64(DateTime::fromLocalParts(1969, 12, 31, 23, 59, 59, 500000).microsSinceEpoch())
                                     << QDate(1969, 12, 31);
    }
    void aMomentFallsOnItsLocalDay()
    {
        QFETCH(qint64, moment);
        QFETCH(QDate, day);
        const DateTime when = DateTime::fromMicros(moment);
        QCOMPARE(localDay(when), day);
        const DateTime midnight = localMidnight(when);
        // localMidnight takes a moment or a date, and both ways must name the same midnight. The
        // lines after it check that this midnight belongs to the day it begins.
        QCOMPARE(midnight.toIso(), localMidnight(day).toIso());
        QCOMPARE(localDay(midnight), day);
        // The first ten characters are the date, so the rest is the time of day, down to the
        // milliseconds.
        QCOMPARE(midnight.toIso().substr(10), std::string("T00:00:00.000"));
    }

    void parsingRefusesWhatIsNotAFiniteNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("inf") << "inf";
        QTest::newRow("nan") << "nan";
        QTest::newRow("Infinity") << "Infinity";
        // The largest double is about 1.8e308, so this would overflow to infinity, which is
        // refused like the written "inf".
        QTest::newRow("out of range") << "1e400";
        // The whole text has to be a number. Reading the leading 12 and dropping the rest would
        // turn a broken text into a value.
        QTest::newRow("words") << "12 apples";
        QTest::newRow("empty") << "";
        // Number texts have one form with a point. The comma belongs to what people type, which
        // readTypedNumber handles by language.
        QTest::newRow("comma") << "1,5";
    }
    void parsingRefusesWhatIsNotAFiniteNumber()
    {
        QFETCH(QString, text);
        QVERIFY(!parseNumber(text).has_value());
    }

    void parsingAcceptsBlanksAndSigns()
    {
        QCOMPARE(parseNumber(QStringLiteral(" 13.0 ")).value(), 13.0);
        QCOMPARE(parseNumber(QStringLiteral("+2.5")).value(), 2.5);
        QCOMPARE(parseNumber(QStringLiteral("-7")).value(), -7.0);
    }

    // How each language reads what people type: a value, or a refusal with
    // its reason.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("problem");
        // The enums travel through the table as int and are cast back in the test, so they need no
        // registration as Qt value types.
        const int none = int(NumberProblem::None);
        const int amount = int(NumberField::Amount);
        const int notANumber = int(NumberProblem::NotANumber);
        const int grouping = int(NumberProblem::Grouping);
        auto u = [](const char* text) { return QString::fromUtf8(text); };
        struct Case
        {
            const char* text;
            // English and Arabic group with a comma, French with a point.
            double commaGroups;
            int commaGroupsProblem;
            double fr;
            int frProblem;
        };
        // When two different marks appear, the last is the decimal mark in every language:
        // "1.250,5" and "1,250.5" are both 1250.5. A single mark before exactly three digits could
        // mean either, and there the language decides, so "1,000" is 1000 in English and Arabic
        // but 1 in French. Exponents are no typed number, so "1e13" is refused as such and not as
        // too large.
        const Case cases[] = {
            {"1,000", 1000.0, none, 1.0, none},
            {"1.000", 1.0, none, 1000.0, none},
            {"1,250.5", 1250.5, none, 1250.5, none},
            {"1.250,5", 1250.5, none, 1250.5, none},
            {"1,250.5.5", 0, grouping, 0, grouping},
            {"3,5", 3.5, none, 3.5, none},
            {"١٬٠٠٠٫٥", 1000.5, none, 1000.5, none},
            {"+-1", 0, notANumber, 0, notANumber},
            {"1e5", 0, notANumber, 0, notANumber},
            {"\u202E21", 0, notANumber, 0, notANumber},
            {"-3", -3.0, none, -3.0, none},
            {"1e13", 0, notANumber, 0, notANumber},
            // A group never starts a number with 0: these are decimals in
            // every language, never a thousand times that.
            {"0,005", 0.005, none, 0.005, none},
            {"0.005", 0.005, none, 0.005, none},
            {"0,285", 0.285, none, 0.285, none},
            {"0,001", 0.001, none, 0.001, none},
            {"00,500", 0.5, none, 0.5, none},
            {"-0.250", -0.25, none, -0.25, none},
            {"1,000.5", 1000.5, none, 1000.5, none},
            {"1.000,5", 1000.5, none, 1000.5, none},
            // Where the mark has to group, a group of 0 is refused.
            {"0.005,5", 0, grouping, 0, grouping},
            {"0,005.5", 0, grouping, 0, grouping},
            {"٠٬٥٠٠", 0, grouping, 0, grouping},
        };
        // Each case is run in three languages. Arabic takes the same columns as English, since
        // both group with a comma.
        for (const char* lang : {"en", "fr", "ar"}) {
            const bool french = QLatin1String(lang) == QLatin1String("fr");
            for (const Case& c : cases) {
                QTest::addRow("%s %s", lang, c.text) << QString::fromLatin1(lang) << u(c.text) << amount
                                                     << (french ? c.fr : c.commaGroups)
                                                     << (french ? c.frProblem : c.commaGroupsProblem);
            }
        }
        // Marks, digits, blanks and the bounds of each kind of field.
        const struct
        {
            // In English a comma before three digits has to group, and a group mark allows at most
            // three digits in front of the first one. So "12345,678" is refused, while in "1250,5"
            // and "1,0000" the digits after the comma are not three and it is the decimal mark.
            const char* lang;
            // Ordinary blanks at the ends are dropped, so " 3.5 " is 3.5. Inside, a blank groups
            // in French and Arabic and needs three digits after it: "1 250,5" is 1250.5 and "1 00"
            // is refused. In English an inner blank makes the text no number. Invisible direction
            // marks and zero-width blanks are refused, not skipped. Digits of several scripts may
            // be mixed in one number.
            const char* text;
            // The field sets the bounds. An amount may be negative, NonNegative starts at 0, and a
            // rate runs from 0 to 100 with both ends allowed, so 100 passes and 100.5 does not. An
            // amount has to stay below 1000000000000 in size: 999999999999.5 passes and the limit
            // itself is refused.
            int field;
            // On refused rows this 0 only fills the column; the test compares the value just where
            // one was read.
            double value;
            int problem;
        } more[] = {
            {"en", "1,000,000.25", amount, 1000000.25, none},
            {"fr", "1.000.000,25", amount, 1000000.25, none},
            {"fr", "1 250,5", amount, 1250.5, none},
            {"fr", "1\u202F250,5", amount, 1250.5, none},
            {"ar", "1250,5", amount, 1250.5, none},
            {"ar", "1 250,5", amount, 1250.5, none},
            {"fr", "1.000,000.5", amount, 0, grouping},
            {"en", "1250,5", amount, 1250.5, none},
            {"en", "1,25", amount, 1.25, none},
            {"en", " 3.5 ", amount, 3.5, none},
            {"en", "٣", amount, 3.0, none},
            {"en", "۱۲۰٫۲۵", amount, 120.25, none},
            {"en", "1٢۳", amount, 123.0, none},
            {"en", "+4", amount, 4.0, none},
            {"en", "-0", amount, 0.0, none},
            {"en", ".5", amount, 0.5, none},
            {"en", "999999999999.5", amount, 999999999999.5, none},
            {"en", "1,00,0", amount, 0, grouping},
            {"en", "1,0000", amount, 1.0, none},  // not three digits: the decimal mark
            {"en", "12345,678", amount, 0, grouping},
            {"en", "1.000.000", amount, 0, grouping},
            {"fr", "1,000,000", amount, 0, grouping},
            {"en", "1.5,000", amount, 0, grouping},
            {"en", "١٬٠٠", amount, 0, grouping},
            {"en", "1 000", amount, 0, notANumber},
            {"fr", "1 00", amount, 0, grouping},
            {"en", "0,005,000", amount, 0, grouping},
            {"ar", "0,005,000", amount, 0, grouping},
            {"fr", "0.005.000", amount, 0, grouping},
            {"fr", "0 500", amount, 0, grouping},
            {"ar", "0 500", amount, 0, grouping},
            {"fr", ".500", amount, 0.5, none},
            {"en", ",500", amount, 0.5, none},
            {"fr", "١٢٥٠٫٥", amount, 1250.5, none},
            {"en", "  ", amount, 0, int(NumberProblem::Blank)},
            {"en", "abc", amount, 0, notANumber},
            {"en", "inf", amount, 0, notANumber},
            {"en", "nan", amount, 0, notANumber},
            {"en", "0x10", amount, 0, notANumber},
            {"en", "--1", amount, 0, notANumber},
            {"en", "1-", amount, 0, notANumber},
            {"en", ".", amount, 0, notANumber},
            {"ar", "\u200F١٠", amount, 0, notANumber},
            {"ar", "١٠\u2069", amount, 0, notANumber},
            {"fr", "\u00A012", amount, 0, grouping},
            {"en", "12\u3000", amount, 0, notANumber},
            {"en", "1\u200B2", amount, 0, notANumber},
            {"en", "1000000000000", amount, 0, int(NumberProblem::TooLarge)},
            {"en", "-1000000000000", amount, 0, int(NumberProblem::TooLarge)},
            {"en", "10000000000000", amount, 0, int(NumberProblem::TooLarge)},
            {"en", "-3", int(NumberField::NonNegative), 0, int(NumberProblem::Negative)},
            {"en", "0", int(NumberField::NonNegative), 0.0, none},
            {"en", "-5", int(NumberField::Rate), 0, int(NumberProblem::Negative)},
            {"en", "100", int(NumberField::Rate), 100.0, none},
            {"en", "100.5", int(NumberField::Rate), 0, int(NumberProblem::AboveHundred)},
            {"fr", "7,5", int(NumberField::Rate), 7.5, none},
        };
        for (const auto& c : more) {
            // The field is part of the row's name because the same text may be accepted for one
            // field and refused for another.
            QTest::addRow("%s %s (field %d)", c.lang, c.text, c.field)
                << QString::fromLatin1(c.lang) << u(c.text) << c.field << c.value << c.problem;
        }
    }
    void typedNumbers()
    {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(int, problem);
        const TypedNumber typed = readTypedNumber(text, lang, NumberField(field));
        QCOMPARE(int(typed.problem), problem);
        // A result holds either a value or a problem, never both and never neither, so callers may
        // test whichever suits them.
        QCOMPARE(typed.value.has_value(), problem == int(NumberProblem::None));
        if (typed.value) {
            QCOMPARE(*typed.value, value);
            // Comparing -0.0 with 0.0 finds them equal, so the check above cannot see the sign.
            // The row "-0" needs the sign bit looked at, or a typed zero could later be shown with
            // a minus.
            QVERIFY(*typed.value != 0 || !std::signbit(*typed.value));  // never "-0"
        }
        // Each refusal has its reason, in every language.
        for (const char* reasonLang : {"ar", "en", "fr"}) {
            // The reason is asked for in each language, whichever one the number was typed in, and
            // it is empty exactly when there is no problem.
            const QString reason = numberProblemText(typed.problem, QLatin1String(reasonLang));
            QCOMPARE(reason.isEmpty(), typed.problem == NumberProblem::None);
            QVERIFY(!reason.startsWith(QLatin1String("number.")));
        }
    }

    // The reader without a language follows the one the user chose.
    void typedNumbersFollowTheChosenLanguage()
    {
        // The typing language is shared by the whole process, so it is noted here and put back at
        // the end; otherwise the tests that follow would start from French.
        const QString before = typingLanguage();
        setTypingLanguage(QStringLiteral("en"));
        // The fallback of -1 makes a refusal show up as a failed comparison instead of an access
        // to an empty optional.
        QCOMPARE(readTypedNumber(QStringLiteral("1,000")).value.value_or(-1), 1000.0);
        setTypingLanguage(QStringLiteral("fr"));
        QCOMPARE(readTypedNumber(QStringLiteral("1,000")).value.value_or(-1), 1.0);
        setTypingLanguage(before);
    }

    void typedCounts()
    {
        // This test does not set a language, so it uses texts that read alike in all three. In
        // "3,0" a single digit follows the comma, which makes it the decimal mark everywhere, and
        // a fraction of zero still counts as whole.
        QCOMPARE(readTypedWholeNumber(QString::fromUtf8("٣")).value.value_or(-1), 3);
        QCOMPARE(readTypedWholeNumber(QStringLiteral("3,0")).value.value_or(-1), 3);
        QCOMPARE(readTypedWholeNumber(QString::fromUtf8("٣٫٥")).problem, NumberProblem::NotWhole);
        QCOMPARE(readTypedWholeNumber(QStringLiteral("x")).problem, NumberProblem::NotANumber);
        // The size is judged before the number becomes an int, which could not hold this value.
        QCOMPARE(readTypedWholeNumber(QStringLiteral("1000000000000")).problem, NumberProblem::TooLarge);
        QCOMPARE(readTypedWholeNumber(QStringLiteral("-2"), NumberField::NonNegative).problem, NumberProblem::Negative);
        QVERIFY(withinNumberLimit(-999999999999.0));
        QVERIFY(!withinNumberLimit(1e12));
        QVERIFY(!withinNumberLimit(std::numeric_limits<double>::infinity()));
        // A NaN compares false with every number, so a test asking only whether the value is too
        // large would let it pass. It has to be refused like infinity.
        QVERIFY(!withinNumberLimit(std::numeric_limits<double>::quiet_NaN()));
    }

    // The rounding every figure follows, shown or edited.
    void roundedFigures_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half up") << 0.125 << 2 << "0.13";
        // The double written as 1.005 lies slightly below it, so rounding the binary value would
        // give 1.00. The rounding follows the decimal digits, where the half is exact, and gives
        // 1.01. The same holds for 0.285 below.
        QTest::newRow("decimal half of a binary fraction") << 1.005 << 2 << "1.01";
        QTest::newRow("negative away from zero") << -0.125 << 2 << "-0.13";
        // Asking for no decimals does not cut cents off: 2.5 shows two places, and only an amount
        // that is whole shows none.
        QTest::newRow("whole figures show cents when there are some") << 2.5 << 0 << "2.50";
        QTest::newRow("whole figures") << 2.0 << 0 << "2";
        QTest::newRow("a binary fraction below the half") << 0.285 << 2 << "0.29";
        QTest::newRow("three places") << 1.0005 << 3 << "1.001";
        // The carry runs through both decimals into the whole part, which gains a digit.
        QTest::newRow("carry") << 9.995 << 2 << "10.00";
        QTest::newRow("whole with decimals") << 150.0 << 2 << "150.00";
        // The sign is settled after rounding. An amount that rounds to zero shows without a minus.
        QTest::newRow("negative rounding to zero") << -0.001 << 2 << "0.00";
        QTest::newRow("no groups") << 1234567.5 << 2 << "1234567.50";
    }
    void roundedFigures()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QCOMPARE(formatAmount(amount, decimals), shown);
    }

    // The one form of money and of dates on every screen and document, in
    // each language.
    void shownForms_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("money");
        // French figures are grouped with the no-break space, so a line cannot break inside an
        // amount. The narrow no-break space is ruled out by a check in the test.
        const QString nb(QChar(0x00A0));
        const struct
        {
            const char* name;
            // Rounding comes before grouping: 999.995 becomes 1000.00 first, then has no cents to
            // show and gets its group mark. Grouping first would miss the new digit.
            double amount;
            const char* english;  // Arabic shows the same
            QString french;
        } rows[] = {
            {"whole", 2.0, "2", QStringLiteral("2")},
            {"half a cent up", 2.005, "2.01", QStringLiteral("2,01")},
            {"cents", 1250.75, "1,250.75", QStringLiteral("1") + nb + QStringLiteral("250,75")},
            {"a fraction shows its two places", 3.5, "3.50", QStringLiteral("3,50")},
            {"negative", -1234.5, "-1,234.50", QStringLiteral("-1") + nb + QStringLiteral("234,50")},
            {"large", 987654321.0, "987,654,321", QStringLiteral("987") + nb + QStringLiteral("654") + nb + QStringLiteral("321")},
            {"cents carry into a group", 999.995, "1,000", QStringLiteral("1") + nb + QStringLiteral("000")},
            {"below a cent", -0.004, "0", QStringLiteral("0")},
            {"zero", 0.0, "0", QStringLiteral("0")},
        };
        for (const auto& row : rows) {
            for (const char* lang : {"ar", "en", "fr"}) {
                const QString figure = QLatin1String(lang) == QLatin1String("fr") ? row.french : QString::fromUtf8(row.english);
                QTest::addRow("%s %s", lang, row.name) << QString::fromLatin1(lang) << row.amount << figure + QStringLiteral(" SAR");
            }
        }
        // A sum that has overflowed has no figure to show, so a dash stands in its place while the
        // currency stays.
        for (const char* lang : {"ar", "en", "fr"})
            QTest::addRow("%s overflowed sum", lang) << QString::fromLatin1(lang) << std::numeric_limits<double>::infinity()
                                                     << QStringLiteral("— SAR");
    }
    void shownForms()
    {
        QFETCH(QString, lang);
        QFETCH(double, amount);
        QFETCH(QString, money);
        QCOMPARE(shownMoney(amount, QStringLiteral("SAR"), lang), money);
        // Money is the shown amount, an ordinary blank and the currency, so the two functions may
        // not drift apart in rounding or grouping.
        QCOMPARE(shownAmount(amount, lang) + QStringLiteral(" SAR"), money);
        // What is shown reads back as the amount shown, in its language.
        if (std::isfinite(amount)) {
            // Reading back gives the amount rounded to cents, not the original: 2.005 comes back
            // as 2.01. Adding 0.0 turns a negative zero, which a value such as -0.004 may round
            // to, into a plain zero. An infinite amount is left out because its dash is no number.
            QCOMPARE(readTypedNumber(shownAmount(amount, lang), lang).value.value_or(-999), centsExact(amount) + 0.0);
        }
        // Without a language, the chosen one.
        const QString chosen = typingLanguage();
        // The form without a language must give the same text once that language is the chosen
        // one. The former choice returns right after the comparison.
        setTypingLanguage(lang);
        QCOMPARE(shownMoney(amount, QStringLiteral("SAR")), money);
        setTypingLanguage(chosen);
        // No character the bundled fonts lack: no narrow blank, no other
        // minus sign.
        QVERIFY(!money.contains(QChar(0x202F)));
        QVERIFY(!money.contains(QChar(0x2212)));

        // Dates are the same in every language: the day first, the figures
        // always two wide but the year's.
        QCOMPARE(shownDay(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(shownDay(QDate(2025, 12, 31)), QStringLiteral("31/12/2025"));
        QCOMPARE(shownDay(QDate()), QStringLiteral("—"));
        QCOMPARE(shownDayTime(QDateTime(QDate(2026, 1, 9), QTime(7, 5))), QStringLiteral("09/01/2026 07:05"));
        QCOMPARE(shownDay(*DateTime::parse("2026-03-05T23:59:00.000")), QStringLiteral("05/03/2026"));
        QCOMPARE(shownDayTime(*DateTime::parse("2026-03-05T14:07:30.123")), QStringLiteral("05/03/2026 14:07"));
        // A moment written in UTC shows on its local day and time.
        const DateTime utc = *DateTime::parse("2026-03-05T23:30:00.000Z");
        // The expected text comes from Qt's own conversion to local time, so it holds in any zone.
        // Three hours east of UTC, for example, 23:30 on 5 March shows as 06/03/2026 02:30.
        QCOMPARE(shownDayTime(utc), QDateTime::fromMSecsSinceEpoch(utc.millisSinceEpoch()).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        QCOMPARE(shownDayOf(QStringLiteral("2026-03-05T10:00:00.000")), QStringLiteral("05/03/2026"));
        QCOMPARE(shownDayOf(QStringLiteral("not a date")), QStringLiteral("—"));
        // The second argument replaces the dash for a text that holds no date, so a caller may
        // leave the place empty.
        QCOMPARE(shownDayOf(QString(), QString()), QString());
        // Each end is isolated as left-to-right text by itself, with the dash between them
        // outside. In an Arabic line the slashes and figures of a date then keep their order,
        // while the two ends follow the line's direction.
        QCOMPARE(shownDaySpan(QStringLiteral("05/03/2026"), QStringLiteral("—")),
                 isolatedLtr(QStringLiteral("05/03/2026")) + QStringLiteral(" – ") + isolatedLtr(QStringLiteral("—")));
    }

    // Prices and totals in rows: a fraction shows its cents, whole amounts none.
    void amountsWithCentsOnlyWhenTheyHaveThem_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a fraction") << 3.5 << "3.50";
        QTest::newRow("whole") << 4.0 << "4";
        QTest::newRow("cents") << 47.05 << "47.05";
        // Whether there are cents is decided after rounding. 3.999 becomes 4.00 and so shows as a
        // whole amount.
        QTest::newRow("rounds to whole") << 3.999 << "4";
        QTest::newRow("negative fraction") << -0.5 << "-0.50";
        QTest::newRow("tiny negative") << -0.001 << "0";
    }
    void amountsWithCentsOnlyWhenTheyHaveThem()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QCOMPARE(formatAmount(amount, 0), shown);
    }

    // Grouped figures, whole cents and the text a stored number is edited as.
    void groupedCentsAndEditableTexts()
    {
        QCOMPARE(toCents(0.285).value_or(0), 29);
        QCOMPARE(toCents(-0.125).value_or(0), -13);
        QCOMPARE(toCents(187.575).value_or(0), 18758);
        // An amount with no cent count gives an empty optional, not some large number that could
        // be added on.
        QVERIFY(!toCents(std::numeric_limits<double>::infinity()));
        // Figures with three decimals, near a half cent or not, small and
        // large, of either sign: the cent their written digits round to,
        // half away from zero.
        for (const std::int64_t base : {std::int64_t(0), std::int64_t(123456789000), std::int64_t(999999999000000)}) {
            // Amounts are counted in thousandths, so every expectation is exact whole number
            // arithmetic. The step of 7 shares no factor with 10, so the last decimal runs through
            // all ten digits, the half cent included.
            for (std::int64_t mills = 0; mills < 200000; mills += 7) {
                const std::int64_t exact = base + mills;
                const double amount = double(exact) / 1000;
                // Adding 5 before the division rounds halves up: 35 thousandths give 40 / 10 = 4
                // cents, and 14 give 19 / 10 = 1. The negative amount is expected to mirror this,
                // which is rounding away from zero.
                const std::int64_t cents = (exact + 5) / 10;
                // The two fallbacks lie on the wrong side of zero for their line, so a missing
                // result cannot pass as a right one.
                QCOMPARE(toCents(amount).value_or(-1), cents);
                QCOMPARE(toCents(-amount).value_or(1), -cents);
            }
        }
        // Figures add as they are shown: 0.295 shows 0.30, and 0.30 and
        // 2.01 make 2.31, kept as the decimal 2.31 itself.
        QCOMPARE(CentSum().add(0.295).add(2.01).value(), 2.31);
        // Added as doubles these make 0.30000000000000004. Counted as 10 and 20 cents they make
        // 30, and the sum is the double written 0.3.
        QCOMPARE(numberText(CentSum().add(0.1).add(0.2).value()), std::string("0.3"));
        // The amount taken off is rounded first: 0.125 counts as 0.13, leaving 9.87. Rounding the
        // difference of 9.875 instead would give 9.88.
        QCOMPARE(CentSum().add(10).subtract(0.125).value(), 9.87);
        QCOMPARE(numberText(centsExact(3 * 0.1)), std::string("0.3"));
        for (const char* lang : {"en", "fr", "ar"}) {
            for (const double value : {1.234, 1250.5, 1000.0, 0.1, 3.0, -2.75}) {
                // The text for editing keeps all decimals, unlike the shown form, so opening and
                // saving a number does not change it. It has to be read in the language it was
                // written in: the French "1,234" would be 1234 in English.
                const QString text = editableNumber(value, QLatin1String(lang));
                QCOMPARE(readTypedNumber(text, QLatin1String(lang)).value.value_or(-999), value);
            }
        }
        // An amount as the screens show it reads back as itself where it
        // groups with commas, and with its cents in every language.
        for (const char* lang : {"en", "ar", "fr"}) {
            // These values have at most two decimals, so showing them loses nothing and the
            // comparison can ask for the value itself.
            for (const double value : {1250.0, 1234567.5, 0.75, -1500.25})
                QCOMPARE(readTypedNumber(shownAmount(value, QLatin1String(lang)), QLatin1String(lang)).value.value_or(-999), value);
        }
        // No group marks go into a text for editing, even where the shown form would have them.
        QCOMPARE(editableNumber(1000.0, QStringLiteral("en")), QStringLiteral("1000"));
        QCOMPARE(editableNumber(1.234, QStringLiteral("fr")), QStringLiteral("1,234"));
    }

    void isoTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // A text has three decimals when the microseconds are whole milliseconds and six when they
        // are not. A trailing Z marks a UTC time and survives the round trip; a text without it
        // stays local.
        QTest::newRow("local with millis") << "2024-05-01T10:15:30.123";
        QTest::newRow("local with micros") << "2024-05-01T10:15:30.123456";
        QTest::newRow("utc") << "2024-05-01T10:15:30.000Z";
        QTest::newRow("utc with micros") << "2024-05-01T10:15:30.123456Z";
    }
    void isoTextsRoundTrip()
    {
        QFETCH(QString, text);
        const auto parsed = DateTime::parse(text.toStdString());
        QVERIFY(parsed);
        QCOMPARE(QString::fromStdString(parsed->toIso()), text);
    }

    void parserAcceptsZonesBlanksAndShortFractions()
    {
        const auto utc = DateTime::parse("2024-05-01T10:15:30Z").value();
        // An offset is taken away to reach UTC: 12:15:30 at +02:00 and, on the next line, 07:45:30
        // at -02:30 are both 10:15:30.
        QCOMPARE(DateTime::parse("2024-05-01 12:15:30+02:00").value(), utc);
        QCOMPARE(DateTime::parse("2024-05-01T07:45:30-02:30").value(), utc);
        // A short fraction is filled up on the right, so .1 is a tenth of a second, 100000
        // microseconds, and not one microsecond.
        QCOMPARE(DateTime::parse("2024-05-01T10:15:30.1Z")->microsSinceEpoch(), utc.microsSinceEpoch() + 100000);
        // Seven decimals go beyond what the type can hold. The text is refused instead of being
        // cut, so no digit is lost unnoticed.
        QVERIFY(DateTime::parse("2024-05-01T10:15:30.1234567Z") == std::nullopt);
        QVERIFY(DateTime::parse("yesterday") == std::nullopt);
        QVERIFY(DateTime::parse("2024-13-01") == std::nullopt);
        QVERIFY(DateTime::parse("2024-05-01T10:15:30Zjunk") == std::nullopt);
        QVERIFY(DateTime::parse("2024-05-01").has_value());
    }

    void timesCompareAsInstants()
    {
        const auto local = DateTime::fromLocalParts(2024, 5, 1, 10, 15, 30, 123456);
        const auto utc = DateTime::parse(local.toUtc().toIso()).value();
        QVERIFY(utc.isUtc());
        // One value is local and the other UTC, and their written hours differ in most zones. They
        // are equal because the instant is compared, not the parts or the kind.
        QCOMPARE(local, utc);
        QVERIFY(local.addMicros(1) > utc);
    }

    // Under whatever zone the test runs in (ctest runs it under several):
    // local texts follow that zone's offset, summer time included, as Qt
    // reckons it.
    void localTimesFollowTheZone_data()
    {
        QTest::addColumn<QDateTime>("local");
        // The winter and summer rows have different offsets in a zone with summer time, so one
        // fixed offset for the whole year would fail one of them.
        QTest::newRow("winter") << QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime);
        QTest::newRow("summer") << QDateTime(QDate(2024, 7, 1), QTime(12, 0, 0, 250), Qt::LocalTime);
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::LocalTime);
    }
    void localTimesFollowTheZone()
    {
        QFETCH(QDateTime, local);
        const QDate d = local.date();
        const QTime t = local.time();
        // The last argument counts microseconds while Qt gives milliseconds, so the summer row's
        // 250 is passed as 250000.
        const DateTime ours = DateTime::fromLocalParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                                                       t.msec() * 1000);
        const QString utcText = local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        QCOMPARE(QString::fromStdString(ours.toUtc().toIso()), utcText);
        // The pattern has three decimals, which fits because the rows hold whole milliseconds;
        // with finer times our text would have six.
        QCOMPARE(QString::fromStdString(ours.toIso()), local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        // The local text read back is the same instant as the UTC text.
        QCOMPARE(DateTime::parse(ours.toIso()).value(), DateTime::parse(utcText.toStdString()).value());
    }

    void impossibleDatesAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // A day past the month's end is refused, not carried over. Otherwise this would quietly
        // become 2 March.
        QTest::newRow("31 February") << "2024-02-31T10:00:00" << false;
        QTest::newRow("29 February, leap year") << "2024-02-29" << true;
        QTest::newRow("29 February, common year") << "2023-02-29" << false;
        // A year divisible by 100 is a leap year only if 400 divides it too, so 1900 has no 29
        // February and 2000 in the next row has one.
        QTest::newRow("29 February 1900") << "1900-02-29" << false;
        QTest::newRow("29 February 2000") << "2000-02-29T00:00:00Z" << true;
        QTest::newRow("31 April") << "2024-04-31" << false;
        QTest::newRow("31 December") << "2024-12-31T23:59:59.999999Z" << true;
    }
    void impossibleDatesAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(DateTime::parse(text.toStdString()).has_value(), valid);
    }

    void jsonNestedTooDeepIsUnreadable()
    {
        const auto nested = [](int depth) {
            return std::string(depth, '[') + std::string(depth, ']');
        };
        // The limit itself is still allowed, and one level more is refused.
        QVERIFY(parseJson(nested(kMaxJsonDepth)).has_value());
        QVERIFY(!parseJson(nested(kMaxJsonDepth + 1)).has_value());
        // Depth far beyond the limit must end in a plain refusal too. A reader that went down
        // level by level without counting could run out of stack here.
        QVERIFY(!parseJson(nested(100000)).has_value());
        // Brackets inside texts are not nesting.
        QVERIFY(parseJson("[\"" + std::string(1000, '[') + "\"]").has_value());
        // The escaped quote does not end the text, so the brackets after it are still inside. A
        // depth count that took it for the end would lose its place from there on.
        QVERIFY(parseJson("[\"a\\\"[[[[\", {\"b\":\"]]]\"}]").has_value());
    }

    void fixedClock()
    {
        const auto when = DateTime::fromLocalParts(2024, 1, 2, 3, 4, 5, 6000);
        // From here until the clock is released, now() gives this moment and moves only through
        // advance. The last part, 6000, is in microseconds and shows as .006.
        Clock::setFixed(when);
        QCOMPARE(QString::fromStdString(Clock::now().toIso()), QStringLiteral("2024-01-02T03:04:05.006"));
        // The clock advances in microseconds. A single one is enough to change the text from three
        // decimals to six.
        Clock::advance(1);
        QCOMPARE(QString::fromStdString(Clock::now().toIso()), QStringLiteral("2024-01-02T03:04:05.006001"));
        QVERIFY(QString::fromStdString(Clock::nowUtc().toIso()).endsWith(QLatin1Char('Z')));
        // The clock is shared too, so an empty value ends the fixed time before other tests run.
        Clock::setFixed(std::nullopt);
    }

    void jsonKeepsOrderAndKinds()
    {
        const auto parsed = parseJson(R"({"b":150.0,"a":3,"c":"x"})");
        QVERIFY(parsed);
        // The key b stays before a, so keys keep the order they were written in. 150.0 keeps its
        // .0 and 3 gets none, so each number's kind survives reading and writing.
        QCOMPARE(QString::fromStdString(dumpJson(*parsed)), QStringLiteral(R"({"b":150.0,"a":3,"c":"x"})"));
        QVERIFY(!parseJson("{oops").has_value());
    }

    // A long list is read and written on several threads: the value and the
    // text are the ones a single reader and writer give, and a list that one
    // reader refuses is refused.
    // The parts of a long list are worked on several threads: each part
    // once, and a part that fails makes the whole fail on the caller's
    // thread instead of ending the program.
    void partsRunOnceEachAndAFailureReachesTheCaller()
    {
        // One counter for each part shows a part that was skipped as well as one that ran twice,
        // which a single total could hide. They are atomic because the parts may run on different
        // threads.
        std::vector<std::atomic<int>> runs(500);
        inParts(runs.size(), [&](std::size_t part) { ++runs[part]; });
        for (const std::atomic<int>& count : runs)
            QCOMPARE(count.load(), 1);

        std::atomic<int> started{0};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, inParts(500, [&](std::size_t part) {
            // The count goes up before the failure, so the failing part is counted as well.
            ++started;
            if (part == 7)
                throw std::runtime_error("no room");
        }));
        // Part 7 counts itself, and parts 0 to 6 must have been started by the time the call ends,
        // which makes at least 8. No upper bound is checked, since other threads may have begun
        // more parts before the failure was noticed.
        QVERIFY(started.load() >= 8);
    }

    void longListsReadAndWriteAsOneReaderDoes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("readable");
        QTest::newRow("as written") << QString() << true;
        QTest::newRow("blanks around the list and its elements") << QStringLiteral("blanks") << true;
        QTest::newRow("text after the list") << QStringLiteral("trailing") << false;
        QTest::newRow("one element broken") << QStringLiteral("broken") << false;
        QTest::newRow("an empty element") << QStringLiteral("empty") << false;
        QTest::newRow("one element nested too deep") << QStringLiteral("deep") << false;
        QTest::newRow("a text never closed") << QStringLiteral("open") << false;
        QTest::newRow("a map, not a list") << QStringLiteral("map") << true;
        // The JSON library skips a byte order mark at the start of a text. An element parsed by
        // itself would therefore pass with one, although a single reader of the whole list refuses
        // it.
        QTest::newRow("a byte order mark before an element") << QStringLiteral("bom") << false;
    }
    void longListsReadAndWriteAsOneReaderDoes()
    {
        QFETCH(QString, change);
        QFETCH(bool, readable);
        Json list = Json::array();
        for (int i = 0; i < 12000; ++i) {
            // The texts hold quotes, brackets and letters of several bytes, so that finding where
            // elements end by looking for marks alone would go wrong. The negative zero, the null
            // and the reals must come out as written.
            list.push_back(Json{{"id", std::to_string(i)}, {"name", "علبة \"شاي\" [" + std::to_string(i) + "]"},
                                {"paid", 150.0}, {"qty", i}, {"lines", Json::array({Json{{"p", -0.0}}, nullptr, true})}});
        }
        std::string text = list.dump();
        // The test is about long texts, so this holds the list above 1 MiB. Fewer or shorter
        // elements would fail here instead of quietly testing a small list.
        QVERIFY(text.size() > (std::size_t(1) << 20));
        if (change == QLatin1String("blanks")) {
            std::string spaced = " \n[ ";
            // The blanks are placed before the comma as well as after it, and the first element
            // gets no comma.
            for (std::size_t i = 0; i < list.size(); ++i)
                spaced += (i ? " ,\t" : "") + list[i].dump();
            text = spaced + " ] \r\n";
        } else if (change == QLatin1String("trailing")) {
            text += "x";
        } else if (change == QLatin1String("broken")) {
            text.replace(text.find("\"qty\":3000"), 11, "\"qty\":30 0");
        } else if (change == QLatin1String("empty")) {
            // A second comma in front of an element far inside the list leaves nothing between two
            // commas, which JSON does not allow.
            text.insert(text.find("{\"id\":\"3000\""), ",");
        } else if (change == QLatin1String("deep")) {
            text.replace(text.find("\"qty\":3000"), 11, "\"qty\":" + std::string(70, '[') + std::string(70, ']'));
        } else if (change == QLatin1String("open")) {
            // The last quote closes the key "p" in the final element. Without it that text runs on
            // to the end of the input.
            text.replace(text.rfind('"'), 1, "x");
        } else if (change == QLatin1String("map")) {
            text = "{\"list\":" + text + "}";
        } else if (change == QLatin1String("bom")) {
            text.insert(text.find("{\"id\":\"3000\""), "\xEF\xBB\xBF");
        }
        const std::optional<Json> read = parseJson(text);
        // The last argument makes the library return a discarded value instead of throwing, so
        // both readers can be compared on refused texts as well.
        const Json single = Json::parse(text, nullptr, false);
        QCOMPARE(read.has_value(), readable);
        QCOMPARE(!single.is_discarded() && change != QLatin1String("deep"), readable);
        if (!readable)
            return;
        QCOMPARE(dumpJson(*read), single.dump());
        // The blanks are gone from what is written, so that case matches the original list. The
        // map case is compared with its own text, which has the list inside it.
        QCOMPARE(dumpJson(*read), change == QLatin1String("map") ? text : list.dump());
    }

    // Two emissions in a row, as when one turn ends and the next ends at
    // once: the waiter moves on once, and nothing is left queued for it.
    void aSignalWaiterResumesOnceAndLeavesNothingBehind()
    {
        Ping ping;
        int resumed = 0;
        // The sender and the counter are parameters, not captures. Parameters are copied into the
        // coroutine and outlive a pause, while captures belong to the lambda object.
        auto waiter = [](Ping* sender, int* count) -> QCoro::Task<> {
            co_await nextSignal(sender, &Ping::ping);
            ++*count;
        };
        {
            // A QCoro task runs at once up to its first wait, so the waiter is already listening
            // when this line ends. An emission before that would go unheard.
            QCoro::Task<> task = waiter(&ping, &resumed);
            QCOMPARE(resumed, 0);
            Q_EMIT ping.ping();
            Q_EMIT ping.ping();
        }
        // Anything the second emission had queued would be delivered here, which is why the count
        // is checked after this call.
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 1);
        // Besides resuming once, the waiter must have dropped its connection, or each wait on a
        // long-lived sender would leave one more behind.
        QVERIFY(!ping.heard());
    }

};

// The guiless form creates a QCoreApplication, which gives the signal test its event processing
// without needing a display.
QTEST_GUILESS_MAIN(UtilsTest)
#include "test_utils.moc"
