// Institution quotes and invoices: their records and figures, the stored
// list, the header's counters and what a write does over a list it cannot read.
#include "core/audit.h"
#include "core/date_time.h"
#include "core/local_db.h"
#include "documents/inst_docs_service.h"
#include "documents/inst_inventory_service.h"
#include "documents/org_serials.h"
#include "support/store_saboteur.h"
#include "support/succeeded.h"
#include "support/test_platform.h"

#include <QDir>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// The tests read and plant raw text through this store, beneath the service, so they can check the
// exact stored form and set up lists the service itself would refuse.
LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }

// A missing key comes back as a marker text, so a comparison can tell "nothing stored" from a
// stored empty string.
QString stored(const char* key)
{
    const auto text = await(store().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// Skips the service's reading and stamping, which is what lets a test store something like "oops"
// under a list's key.
void put(const char* key, const QString& text)
{
    await(store().setString(key, text.toStdString()));
}

Record parse(const QString& text) { return Json::parse(text.toStdString()); }

// Aborts the run on a bad fixture, because QVERIFY expands to a bare return and so cannot be used
// in a function that returns a value.
InstDocument document(const char* json)
{
    auto read = InstDocument::fromMap(Json::parse(json));
    if (!read)
        qFatal("unreadable fixture");
    return *read;
}

// The two lines come to 2 × 100 + 1 × 50 = 250 before tax, the base for the expected figures
// below.
InstDocument lines(double taxRate)
{
    InstDocument doc("d1", "invoice");
    doc.lines = {InstDocLine{"service", "A", std::nullopt, 2, "", 100}, InstDocLine{"service", "B", std::nullopt, 1, "", 50}};
    doc.taxRate = taxRate;
    return doc;
}

// The paid date is what makes the amount count: a payment without one is only planned and adds
// nothing to paidTotal().
InstPayment paid(double amount, const char* id = "p1")
{
    InstPayment payment;
    payment.id = id;
    payment.amount = amount;
    payment.paidDate = "2026-03-01T00:00:00.000";
    return payment;
}

}  // namespace

// The platform and its migrated database are made once and shared by the tests, while the fixed
// clock and the stored values are dropped after each test and each data row. A test therefore
// plants whatever it needs itself and must not lean on what an earlier one stored.
class InstDocumentsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // Bound when the test object is constructed, so instance() is first called before
    // initTestCase() has made the platform.
    InstDocsService& service = InstDocsService::instance();

private Q_SLOTS:
    void initTestCase()
    {
        // The platform must come before the migration, since the database files live in its
        // folders.
        m_platform = std::make_unique<TestPlatform>();
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase() { m_platform.reset(); }
    void cleanup()
    {
        // Qt Test calls cleanup() even after a failed check, so a test that stops halfway cannot
        // leave its fixed time to the next one.
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    // Follows one document from its lines to its payment state: 19.5 % of 250 is 48.75, which
    // gives a total of 298.75.
    void figuresFollowTheLinesAndThePaidPayments()
    {
        InstDocument doc = lines(19.5);
        QCOMPARE(doc.subtotal(), 250.0);
        QCOMPARE(doc.taxAmount(), 48.75);
        QCOMPARE(doc.total(), 298.75);
        QCOMPARE(doc.paymentState(), std::string("unpaid"));
        QCOMPARE(doc.progressPercent(), 0.0);

        // Only 0.05 is missing here, and the state must still be partial: a shortfall of that size
        // is not rounded away.
        doc.payments = {paid(298.7)};
        QCOMPARE(doc.paymentState(), std::string("partial"));
        // An overpayment of 1.25 neither makes the remainder negative nor takes the progress past
        // 100. QCOMPARE is fuzzy for doubles, but against 0.0 only an exact zero passes.
        doc.payments = {paid(300)};
        QCOMPARE(doc.paymentState(), std::string("paid"));
        QCOMPARE(doc.remaining(), 0.0);
        QCOMPARE(doc.progressPercent(), 100.0);

        // With no paidDate set, the 500 is a planned payment and leaves the paid total at zero.
        InstPayment planned;
        planned.id = "p2";
        planned.amount = 500;
        doc.payments = {planned};
        QCOMPARE(doc.paidTotal(), 0.0);

        // Without lines the total is zero, so any paid amount covers it and the state is paid,
        // while the progress stays at 0 instead of coming from a division by zero.
        InstDocument empty("d2", "invoice");
        empty.payments = {paid(10)};
        QCOMPARE(empty.total(), 0.0);
        QCOMPARE(empty.paymentState(), std::string("paid"));
        QCOMPARE(empty.progressPercent(), 0.0);
    }

    // A missing or null member takes its default, but a member of the wrong kind makes the whole
    // document unreadable, even when it sits deep inside one line or one payment.
    void storedMembersReadWithTheirDefaultsAndWrongKindsFail_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("reads");
        QTest::newRow("no qty") << R"({"id":"a","lines":[{"unitPrice":5}]})" << true;
        QTest::newRow("null qty") << R"({"id":"a","lines":[{"qty":null}]})" << true;
        QTest::newRow("number id") << R"({"id":5})" << false;
        QTest::newRow("text tax") << R"({"id":"a","taxRate":"19"})" << false;
        QTest::newRow("text lines") << R"({"id":"a","lines":"none"})" << false;
        QTest::newRow("line not a map") << R"({"id":"a","lines":[3]})" << false;
        QTest::newRow("number payment label") << R"({"id":"a","payments":[{"label":1}]})" << false;
    }
    void storedMembersReadWithTheirDefaultsAndWrongKindsFail()
    {
        QFETCH(QString, map);
        QFETCH(bool, reads);
        const auto doc = InstDocument::fromMap(parse(map));
        QCOMPARE(doc.has_value(), reads);
        // Both rows that read hold one line without a usable quantity, which must then count as 1.
        // Refused rows have nothing more to check.
        if (doc && !doc->lines.empty())
            QCOMPARE(doc->lines.front().qty, 1.0);
    }

    // An empty text is treated like a missing one, whereas a quantity of 0 is a real value and
    // must not turn into the default of 1.
    void emptyTextsTakeTheirDefaultsAndQtyZeroStays()
    {
        const InstDocument doc = document(R"({"id":"a","docType":"","status":"","lines":[{"qty":0}]})");
        QCOMPARE(doc.docType, std::string("invoice"));
        QCOMPARE(doc.status, std::string("draft"));
        QCOMPARE(doc.paymentMode, std::string("full"));
        QCOMPARE(doc.lines.front().qty, 0.0);
        QCOMPARE(doc.lines.front().kind, std::string("service"));
        // A map without an id still reads and is given one, so a document in memory can be
        // addressed.
        QVERIFY(!InstDocument::fromMap(parse(R"({"docType":"quote"})"))->id.empty());
        const InstDocument copy = doc.clone();
        QCOMPARE(copy, doc);
    }

    // Compares the whole stored text, so the order of the keys, the reals written as 2.0 and 19.0,
    // and the leaving out of unset optionals are all part of what must not change.
    void aNewInvoiceIsStoredInItsKeyOrderWithReals()
    {
        // Fixed before the document is made, because both its issue date and its creation date are
        // expected to carry this time.
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 5, 14));
        InstDocument doc(Audit::newId(), "invoice");
        doc.clientName = "ACME";
        doc.lines = {InstDocLine{"service", "Audit", std::nullopt, 2, "", 100}};
        doc.taxRate = 19;
        const ServiceOutcome<InstDocsChange> write = await(service.upsert(doc));
        QVERIFY(write.ok());
        const QString expected = QStringLiteral(
                R"([{"id":"%1","docType":"invoice","serial":"","status":"draft","clientName":"ACME","clientPhone":"",)"
                R"("projectName":"","issueDate":"2026-03-05T14:00:00.000","lines":[{"kind":"service","description":"Audit",)"
                R"("qty":2.0,"unit":"","unitPrice":100.0}],"taxRate":19.0,"paymentMode":"full","payments":[],"notes":"",)"
                R"("createdAt":"2026-03-05T14:00:00.000"}])").arg(toQString(doc.id));
        QCOMPARE(stored("inst_documents"), expected);

        // A change with an actor is stamped; without one its stamps stay as passed.
        doc = *write.value->document;
        // Moving to the next day lets the change stamp be told apart from createdAt, which must
        // keep its first value.
        Clock::setFixed(DateTime::fromLocalParts(2026, 3, 6, 9));
        doc.notes = "n";
        // An empty actor is still an actor: modifiedBy is stored as an empty text and modifiedAt
        // is set. Only a call that passes no actor skips the stamps.
        QVERIFY(await(service.upsert(doc, std::string())).ok());
        auto back = succeeded(await(service.byId(doc.id)));
        QCOMPARE(back->modifiedBy, std::optional<std::string>(""));
        QCOMPARE(back->modifiedAt, std::optional<std::string>("2026-03-06T09:00:00.000"));
        QCOMPARE(back->createdAt, std::optional<std::string>("2026-03-05T14:00:00.000"));
        // Clearing the stamps and writing without an actor shows that the stored entry is replaced
        // as passed, with no old stamp carried over.
        back->modifiedBy.reset();
        back->modifiedAt.reset();
        QVERIFY(await(service.upsert(*back)).ok());
        QVERIFY(!succeeded(await(service.byId(doc.id)))->modifiedAt);
    }

    // The newest issue date comes first. Document b has no docType and so reads as an invoice, the
    // only one left once c is in the trash.
    void listsSortByIssueDateAndLeaveTrashedOut()
    {
        put("inst_documents", QStringLiteral(R"([{"id":"a","docType":"quote","issueDate":"2026-01-01T00:00:00.000"},)"
                                             R"({"id":"b","issueDate":"2026-03-01T00:00:00.000"},)"
                                             R"({"id":"c","issueDate":"2026-02-01T00:00:00.000"}])"));
        QVERIFY(await(service.trash("c", "owner")).ok());
        // Trashing an id that is not in the list succeeds and adds nothing.
        QVERIFY(await(service.trash("zzz", "owner")).ok());
        const auto all = succeeded(await(service.all()));
        QCOMPARE(all.size(), std::size_t(2));
        QCOMPARE(all[0].id, std::string("b"));
        QCOMPARE(all[1].id, std::string("a"));
        QCOMPARE(succeeded(await(service.invoices())).size(), std::size_t(1));
        // A trashed document stays in the stored list and can still be fetched by its id, with who
        // trashed it and when.
        const auto trashed = succeeded(await(service.byId("c")));
        QCOMPARE(trashed->status, std::string("trashed"));
        QCOMPARE(trashed->deletedBy, std::optional<std::string>("owner"));
        QVERIFY(trashed->deletedAt);
    }

    // Payments are matched by id: the new p1 takes the place of the old one at the same position,
    // 5 becoming 7, and the unknown p2 goes to the end, so 7 + 3 gives 10 paid.
    void aPaymentReplacesItsNamesakeOrIsAppended()
    {
        put("inst_documents", QStringLiteral(R"([{"id":"a","payments":[{"id":"p1","amount":5}]}])"));
        QVERIFY(await(service.savePayment("a", paid(7, "p1"))).ok());
        QVERIFY(await(service.savePayment("a", paid(3, "p2"))).ok());
        const auto doc = succeeded(await(service.byId("a")));
        QCOMPARE(doc->payments.size(), std::size_t(2));
        QCOMPARE(doc->payments[0].amount, 7.0);
        QCOMPARE(doc->paidTotal(), 10.0);
    }

    // Each row gives the stored header, the serial it must produce and the counter afterwards. The
    // prefix " FA " is trimmed and "12" padded to 0012, leaving "13" as the next number. 12345 is
    // wider than four digits and is not cut. A blank prefix also drops its dash, and a counter
    // that is no number starts again at 1.
    void numberingTakesTheHeadersCounters_data()
    {
        QTest::addColumn<QString>("orgInfo");
        QTest::addColumn<QString>("docType");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("next");
        QTest::newRow("first quote") << "" << "quote" << "DEV-2026-0001" << "nextQuoteSerial" << "2";
        QTest::newRow("prefix") << R"({"serialPrefix":" FA ","nextSerial":"12"})" << "invoice" << "FA-2026-0012"
                                << "nextSerial" << "13";
        QTest::newRow("no prefix") << R"({"nextSerial":"12345"})" << "invoice" << "2026-12345" << "nextSerial"
                                   << "12346";
        QTest::newRow("blank prefix") << R"({"serialPrefix":"  ","nextSerial":"abc"})" << "invoice" << "2026-0001"
                                      << "nextSerial" << "2";
    }
    void numberingTakesTheHeadersCounters()
    {
        QFETCH(QString, orgInfo);
        QFETCH(QString, docType);
        QFETCH(QString, serial);
        QFETCH(QString, counter);
        QFETCH(QString, next);
        // The year inside the serial comes from the clock, so it is fixed to keep the expected
        // texts valid.
        Clock::setFixed(DateTime::fromLocalParts(2026, 6, 1, 10));
        // An empty column means no header is stored at all, the case in which numbering starts
        // from 1.
        if (!orgInfo.isEmpty())
            put("org_info", orgInfo);
        const ServiceOutcome<InstDocsChange> write = await(service.assignSerial(InstDocument("d", docType.toStdString())));
        QVERIFY(write.ok());
        QCOMPARE(toQString(write.value->serial), serial);
        QCOMPARE(toQString(write.value->document->serial), serial);
        QCOMPARE(toQString(textOf(parse(stored("org_info")), counter.toLatin1().constData())), next);
    }

    // A document that already has a serial must not use up a number, or the sequence would show a
    // gap.
    void aSetSerialStaysAndTheHeaderIsNotWritten()
    {
        Clock::setFixed(DateTime::fromLocalParts(2026, 6, 1, 10));
        put("org_info", QStringLiteral(R"({"nextSerial":"4"})"));
        const auto before = await(store().getUpdatedAt("org_info"));
        // Time moves on before the call, so that a header written again would show a later update
        // time.
        Clock::advance(5'000'000);
        InstDocument doc("d", "invoice");
        doc.serial = "X-1";
        QCOMPARE(succeeded(await(service.assignSerial(doc))).serial, std::string("X-1"));
        QCOMPARE(await(store().getUpdatedAt("org_info")), before);
        // A serial of spaces counts as none, so the document takes the waiting number 4, without a
        // prefix since the header has none.
        doc.serial = "   ";
        QCOMPARE(succeeded(await(service.assignSerial(doc))).serial, std::string("2026-0004"));
    }

    // The conversion makes a second document that shares the quote's content but has its own id,
    // no serial yet and draft status, and links the two in both directions.
    void conversionWritesTheInvoiceAndTheQuoteOnce()
    {
        put("inst_documents", QStringLiteral(
                R"([{"id":"q","docType":"quote","serial":"DEV-2026-0001","status":"approved","clientName":"ACME",)"
                R"("lines":[{"description":"Audit","qty":2,"unitPrice":100}],"payments":[{"id":"p1","amount":50}],)"
                R"("modifiedBy":"Sara","modifiedAt":"2026-01-02T00:00:00.000"}])"));
        const InstDocument quote = *succeeded(await(service.byId("q")));
        const ServiceOutcome<InstDocsChange> write = await(service.convertQuoteToInvoice(quote));
        QVERIFY(write.ok());
        const InstDocument& invoice = *write.value->document;
        QVERIFY(invoice.id != quote.id);
        QCOMPARE(invoice.docType, std::string("invoice"));
        QCOMPARE(invoice.serial, std::string());
        QCOMPARE(invoice.status, std::string("draft"));
        QCOMPARE(invoice.lines, quote.lines);
        QCOMPARE(invoice.payments.front().id, std::string("p1"));
        QCOMPARE(invoice.quoteSourceId, std::optional<std::string>("q"));
        // The stamps belong to the history of the quote, so the invoice must start without them.
        QVERIFY(!invoice.modifiedBy && !invoice.modifiedAt);

        // Two entries, not three: the quote is updated in place and only the invoice is added.
        const auto all = succeeded(await(service.all()));
        QCOMPARE(all.size(), std::size_t(2));
        const auto storedQuote = succeeded(await(service.byId("q")));
        QCOMPARE(storedQuote->status, std::string("converted"));
        QCOMPARE(storedQuote->convertedToId, std::optional<std::string>(invoice.id));
        // The invoice handed back equals the stored one, so a caller can go on with it without
        // reading again.
        QCOMPARE(*succeeded(await(service.byId(invoice.id))), invoice);
    }

    // Sums what is still owed on a client's invoices, leaving out quotes and the trash. By phone
    // 0555 only the first counts, giving 100, although the name passed is "x". By name with no
    // phone it is 100 + 40 + (7 − 2) = 145, and 45 once the first is excluded by its id.
    void oldCreditCountsTheClientsOtherInvoices()
    {
        put("inst_documents", QStringLiteral(
                R"([{"id":"1","clientName":"ACME","clientPhone":"0555","lines":[{"unitPrice":100}]},)"
                R"({"id":"2","clientName":"ACME","clientPhone":"0666","lines":[{"unitPrice":40}]},)"
                R"({"id":"3","clientName":" ACME ","lines":[{"unitPrice":7}],"payments":[{"amount":2,"paidDate":"2026-01-01"}]},)"
                R"({"id":"4","docType":"quote","clientName":"ACME","clientPhone":"0555","lines":[{"unitPrice":1000}]},)"
                R"({"id":"5","status":"trashed","clientName":"ACME","clientPhone":"0555","lines":[{"unitPrice":1000}]}])"));
        QCOMPARE(succeeded(await(service.oldCreditForClient("x", " 0555 "))), 100.0);
        QCOMPARE(succeeded(await(service.oldCreditForClient("ACME", ""))), 147.0 - 2.0);
        QCOMPARE(succeeded(await(service.oldCreditForClient("ACME", "", "1"))), 45.0);
        // Names are trimmed but compared with their case. When both name and phone are blank the
        // answer is 0, so invoices without a client are never lumped together.
        QCOMPARE(succeeded(await(service.oldCreditForClient("acme", ""))), 0.0);
        QCOMPARE(succeeded(await(service.oldCreditForClient(" ", " "))), 0.0);
    }

    // Document b counts as an invoice although it names no type, and d would lead the invoices by
    // its date were it not trashed. The expected ids are in order, newest first.
    void aListOfOneTypeLeavesTheOtherTypeAndTheTrashOut_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("invoices") << "invoice" << QStringList{"b", "c"};
        QTest::newRow("quotes") << "quote" << QStringList{"e", "a"};
    }
    void aListOfOneTypeLeavesTheOtherTypeAndTheTrashOut()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, ids);
        put("inst_documents", QStringLiteral(R"([{"id":"a","docType":"quote","issueDate":"2026-01-01T00:00:00.000"},)"
                                             R"({"id":"b","issueDate":"2026-03-01T00:00:00.000"},)"
                                             R"({"id":"c","docType":"invoice","issueDate":"2026-02-01T00:00:00.000"},)"
                                             R"({"id":"d","docType":"invoice","issueDate":"2026-04-01T00:00:00.000",)"
                                             R"("status":"trashed"},)"
                                             R"({"id":"e","docType":"quote","issueDate":"2026-05-01T00:00:00.000"}])"));
        QStringList shown;
        for (const InstDocument& document : succeeded(await(service.ofType(type.toStdString()))))
            shown << QString::fromStdString(document.id);
        QCOMPARE(shown, ids);
        // One document that does not read, of whichever type, empties every list.
        put("inst_documents", QStringLiteral(R"([{"id":"a","docType":"%1"},{"id":5,"docType":"other"}])").arg(type));
        QVERIFY(succeeded(await(service.ofType(type.toStdString()))).empty());
    }

    // Three ways for the text to be unusable: an array with a document that does not read, valid
    // JSON that is not an array, and text that is not JSON.
    void aListOfOtherKindsIsShownEmptyAndNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("number id") << R"([{"id":5}])";
        QTest::newRow("object") << R"({"id":"a"})";
        QTest::newRow("not json") << "oops";
    }
    // Reading and writing part ways here: reads succeed with an empty list and no credit, while
    // every write is refused as Unreadable. Were a write to start from that empty list, it would
    // replace text that may still be recoverable.
    void aListOfOtherKindsIsShownEmptyAndNeverWrittenOver()
    {
        QFETCH(QString, text);
        put("inst_documents", text);
        QVERIFY(succeeded(await(service.all())).empty());
        QCOMPARE(succeeded(await(service.oldCreditForClient("ACME", ""))), 0.0);
        InstDocument doc("d", "invoice");
        const ServiceOutcome<InstDocsChange> write = await(service.upsert(doc));
        QVERIFY(!write.ok());
        QVERIFY(write.failure == ServiceFailure::Unreadable);
        QVERIFY(!await(service.trash("d", "owner")).ok());
        QVERIFY(!await(service.savePayment("d", paid(1))).ok());
        QVERIFY(!await(service.convertQuoteToInvoice(InstDocument("q", "quote"))).ok());
        QCOMPARE(stored("inst_documents"), text);
    }

    // A store that fails to read answers the failure, never an empty list
    // or no credit, so that a screen keeps what it shows; nothing stored is
    // touched.
    void readsOfAFailingStoreAnswerTheFailure()
    {
        const QString documents = QStringLiteral(
                R"([{"id":"1","clientName":"ACME","lines":[{"kind":"product","productId":"p1","unitPrice":100}]}])");
        const QString products = QStringLiteral(R"([{"id":"p1","name":"Cement","code":"CM-1","status":"active"}])");
        put("inst_documents", documents);
        put("inst_products", products);
        // Fetched while the store still reads, as the PDF call below needs a document in hand and
        // byId() is about to fail.
        const InstDocument invoice = *succeeded(await(service.byId("1")));
        QVERIFY(InstDocsService::printsAsCommercial(invoice));
        {
            // Works on the database file itself. The refusal lasts only for this block: the reads
            // after it succeed again, which is how the stored values can be compared.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("institution.db"));
            saboteur.refuseReads();
            // Generic because the outcomes carry different value types. The value must be absent
            // too, so that no caller can take a failed read for an empty result.
            const auto storeFailed = [](const auto& outcome) {
                return !outcome.ok() && outcome.failure == ServiceFailure::StoreFailed && !outcome.value;
            };
            QVERIFY(storeFailed(await(service.all())));
            QVERIFY(storeFailed(await(service.invoices())));
            QVERIFY(storeFailed(await(service.byId("1"))));
            QVERIFY(storeFailed(await(service.oldCreditForClient("ACME", ""))));
            QVERIFY(storeFailed(await(InstInventoryService::instance().active())));
            QVERIFY(storeFailed(await(service.buildPdfFor(invoice, Json::object(), {}, QStringLiteral("EUR"),
                                                          QStringLiteral("en")))));
        }
        QCOMPARE(stored("inst_documents"), documents);
        QCOMPARE(stored("inst_products"), products);
        // The same question answers 100 once the store reads again, so the earlier failure has
        // left nothing behind in the service.
        QCOMPARE(succeeded(await(service.oldCreditForClient("ACME", ""))), 100.0);
    }

    // Numbering from 1 over a header that cannot be read could repeat serials already given out
    // and would replace the text, so the call fails without a value and the header stays as it
    // was.
    void anUnreadableHeaderIsNeitherNumberedNorWrittenOver()
    {
        put("org_info", QStringLiteral("oops"));
        const ServiceOutcome<InstDocsChange> write = await(service.assignSerial(InstDocument("d", "invoice")));
        QVERIFY(!write.ok() && write.failure == ServiceFailure::Unreadable);
        QVERIFY(!write.value);
        QCOMPARE(stored("org_info"), QStringLiteral("oops"));
    }

    // Numbers are padded to four digits and longer ones kept whole. Counters below 1 fall back to
    // 1, as does a missing one; spaces around a number are ignored. The long value would still fit
    // in std::int64_t, yet it is also answered with 1, so the accepted range is narrower than the
    // type.
    void serialFormsAndCounters()
    {
        QCOMPARE(OrgSerials::invoiceSerial("FA", 2027, 7), std::string("FA-2027-0007"));
        QCOMPARE(OrgSerials::quoteSerial(2027, 123456), std::string("DEV-2027-123456"));
        const Record counters = parse(R"({"a":"0","b":"-3","c":" 9 ","d":"99999999999999999","e":12})");
        QCOMPARE(OrgSerials::counterOf(counters, "a"), std::int64_t(1));
        QCOMPARE(OrgSerials::counterOf(counters, "b"), std::int64_t(1));
        QCOMPARE(OrgSerials::counterOf(counters, "c"), std::int64_t(9));
        QCOMPARE(OrgSerials::counterOf(counters, "d"), std::int64_t(1));
        QCOMPARE(OrgSerials::counterOf(counters, "missing"), std::int64_t(1));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. As the Q_OBJECT
// class is defined in this .cpp, its moc file has to be included after it.
QTEST_GUILESS_MAIN(InstDocumentsTest)
#include "test_inst_documents.moc"
