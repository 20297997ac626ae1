// The rules of the institution's money accounts and fixed assets: what the
// dialogs store, which movements an account takes, and the register's sums.
#include "institution/asset_register.h"
#include "institution/bank_accounts.h"
#include "institution/derived_values.h"

#include <QTest>
#include <limits>

using namespace ledgio;

namespace {

// The optional is dereferenced unchecked, so the text must be valid JSON. Expected records pass
// through here and dumpJson, the writer used for the actual side too, so the layout of a literal
// does not affect a comparison.
Json parsed(const std::string& text)
{
    return *parseJson(text);
}

using Problem = BankAccounts::Problem;

}  // namespace

// The movement table has a Problem column, and QTest keeps its cells by meta type, so the enum has
// to be known to Qt. The macro must stand outside every namespace, hence its place here and the
// full name.
Q_DECLARE_METATYPE(ledgio::BankAccounts::Problem)

class AccountsAssetsRulesTest : public QObject
{
    Q_OBJECT

    const DateTime m_now = DateTime::fromLocalParts(2025, 12, 20, 10, 0);

private Q_SLOTS:
    void aNewAccountTakesTheClocksMillisecondsAndReadsItsOpening()
    {
        // Words given to readOpening come back as an opening of 0, which the stored 0.0 below
        // confirms.
        BankAccounts::Form form{QStringLiteral("Main"), QStringLiteral("bank"), *BankAccounts::readOpening("abc")};
        // A null old record means a new account: the id comes from the clock and the movements
        // start as an empty list.
        const Record made = BankAccounts::make(form, nullptr, {}, m_now);
        QCOMPARE(dumpJson(made), dumpJson(parsed(R"({"id":")" + std::to_string(m_now.millisSinceEpoch())
                                                 + R"(","name":"Main","type":"bank","opening":0.0,"transactions":[]})")));
        // A second account in the same millisecond gets the next one.
        QCOMPARE(BankAccounts::newId({made}, m_now), QString::number(m_now.millisSinceEpoch() + 1));
        QCOMPARE(BankAccounts::openingFieldText(nullptr), QStringLiteral("0"));
        QCOMPARE(BankAccounts::openingFieldText(&made), QStringLiteral("0"));
        QCOMPARE(*BankAccounts::readOpening(QStringLiteral("-20")), -20.0);
        // A 1 followed by 400 zeros is past the largest double, about 1.8e308, so there is no
        // value to return.
        QVERIFY(!BankAccounts::readOpening(QStringLiteral("1") + QString(400, QLatin1Char('0'))));
    }

    void anEditKeepsTheIdAndMovesTheBalanceByTheOpening()
    {
        // The member "extra" is one the form does not know. It is missing from the expected record
        // below: make() builds the account afresh and takes over the id and the movements, not
        // whatever else the old record held.
        const Record old = parsed(R"({"id":"7","name":"A","type":"cash","opening":100.0,"extra":1,)"
                                  R"("transactions":[{"type":"deposit","amount":50.0,"note":"","date":"2025-12-01T00:00:00.000"}]})");
        const Record edited = BankAccounts::make({QStringLiteral("B"), QStringLiteral("pocket"), 150.0}, &old, {old}, m_now);
        QCOMPARE(dumpJson(edited),
                 dumpJson(parsed(R"({"id":"7","name":"B","type":"pocket","opening":150.0,)"
                                 R"("transactions":[{"type":"deposit","amount":50.0,"note":"","date":"2025-12-01T00:00:00.000"}]})")));
        // Opening plus deposit gives 150 before and 200 after, so the balance moves by the 50 the
        // opening was raised.
        QCOMPARE(bankBalance(edited) - bankBalance(old), 50.0);
        // 200 for the edited account and 150 for the old one.
        QCOMPARE(BankAccounts::totalCash({edited, old}), 350.0);
        // An account stored without a type is labelled as a bank account.
        QCOMPARE(BankAccounts::typeLabelKey(parsed(R"({"name":"x"})")), QStringLiteral("account_type_bank"));
    }

    void movementChecks_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Problem>("problem");
        // The limit is inclusive: 100 out of 100 passes, 100.5 does not.
        QTest::newRow("withdraw the whole balance") << 100.0 << "withdraw" << "100" << "" << Problem::None;
        QTest::newRow("withdraw above the balance") << 100.0 << "withdraw" << "100.5" << "" << Problem::ExceedsBalance;
        // With a balance of -10 even 1 is too much to take out, while the deposit two rows on is
        // accepted.
        QTest::newRow("below zero: withdraw") << -10.0 << "withdraw" << "1" << "" << Problem::ExceedsBalance;
        QTest::newRow("below zero: transfer") << -10.0 << "transfer" << "1" << "B" << Problem::ExceedsBalance;
        QTest::newRow("below zero: deposit") << -10.0 << "deposit" << "1" << "" << Problem::None;
        QTest::newRow("deposit has no limit") << 0.0 << "deposit" << "999999" << "" << Problem::None;
        // Both faults are present here and the balance is the one reported, so it is checked
        // before the target. The next row, with an amount that fits, gets as far as the target.
        QTest::newRow("transfer without a target, above the balance") << 100.0 << "transfer" << "500" << ""
                                                                      << Problem::ExceedsBalance;
        // A missing target is reported with the same problem as a transfer to the account itself.
        QTest::newRow("transfer without a target") << 100.0 << "transfer" << "50" << "" << Problem::SameAccount;
        QTest::newRow("transfer to itself") << 100.0 << "transfer" << "50" << "A" << Problem::SameAccount;
        QTest::newRow("transfer") << 100.0 << "transfer" << "50" << "B" << Problem::None;
        QTest::newRow("words") << 100.0 << "deposit" << "abc" << "" << Problem::NoAmount;
        QTest::newRow("zero") << 100.0 << "deposit" << "0" << "" << Problem::NoAmount;
        QTest::newRow("negative") << 100.0 << "withdraw" << "-5" << "" << Problem::NoAmount;
        // "inf" is a spelling many number readers accept, and an infinite deposit would spoil
        // every later sum, so it has to count as no amount.
        QTest::newRow("infinite") << 100.0 << "deposit" << "inf" << "" << Problem::NoAmount;
    }

    void movementChecks()
    {
        QFETCH(double, opening);
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, target);
        QFETCH(Problem, problem);
        Record account = parsed(R"({"id":"A","name":"A","type":"bank","transactions":[]})");
        // With no movements the balance equals the opening, so the row's figure is the balance
        // being tested.
        account["opening"] = opening;
        QCOMPARE(BankAccounts::check(account, type, BankAccounts::readAmount(amount), target), problem);
    }

    // record() writes to one account at a time, so the caller makes both halves of a transfer and
    // links them by passing the other account's id.
    void aTransferWritesBothEntriesAndKeepsTheTotal()
    {
        Record a = parsed(R"({"id":"A","name":"A","type":"bank","opening":300.0,"transactions":[]})");
        // B has no "transactions" member, so record() has to create the list as well as fill it.
        Record b = parsed(R"({"id":"B","name":"B","type":"cash","opening":0.0})");
        const double total = BankAccounts::totalCash({a, b});
        const QString date = QString::fromStdString(m_now.toIso());
        // The deposit is written first yet is found at index 1 below, because record() puts the
        // newest movement in front. Without a linked id the member "linkedAccountId" is left out.
        BankAccounts::record(a, QStringLiteral("deposit"), 5.0, QString(), date);
        BankAccounts::record(a, QStringLiteral("transfer_out"), 100.0, QStringLiteral("n"), date, QStringLiteral("B"));
        BankAccounts::record(b, QStringLiteral("transfer_in"), 100.0, QStringLiteral("n"), date, QStringLiteral("A"));
        QCOMPARE(dumpJson(a["transactions"][0]),
                 dumpJson(parsed(R"({"type":"transfer_out","amount":100.0,"note":"n","date":"2025-12-20T10:00:00.000","linkedAccountId":"B"})")));
        QCOMPARE(dumpJson(a["transactions"][1]),
                 dumpJson(parsed(R"({"type":"deposit","amount":5.0,"note":"","date":"2025-12-20T10:00:00.000"})")));
        QCOMPARE(dumpJson(b["transactions"][0]),
                 dumpJson(parsed(R"({"type":"transfer_in","amount":100.0,"note":"n","date":"2025-12-20T10:00:00.000","linkedAccountId":"A"})")));
        // A holds 300 + 5 - 100 = 205 and B holds 100, together 305: the transfer cancels out and
        // the deposit remains.
        QCOMPARE(BankAccounts::totalCash({a, b}), total + 5.0);
        // The account itself is left out of its own targets.
        QCOMPARE(BankAccounts::transferTargets({a, b}, a).size(), std::size_t(1));
        QCOMPARE(BankAccounts::movementLabelKey(QStringLiteral("transfer_in")), QStringLiteral("transfer"));
        QVERIFY(BankAccounts::isIncoming(QStringLiteral("transfer_in")));
        QVERIFY(!BankAccounts::isIncoming(QStringLiteral("transfer_out")));
    }

    void anAssetIsStoredInItsWritersOrder()
    {
        AssetRegister::Form form{QStringLiteral("Van"), QStringLiteral("vehicle"), *AssetRegister::readCost("10000"),
                                 *AssetRegister::readLife(QStringLiteral("5")), DateTime::fromLocalParts(2025, 1, 2)};
        const Record made = AssetRegister::make(form);
        QCOMPARE(dumpJson(made),
                 dumpJson(parsed(R"({"name":"Van","category":"vehicle","cost":10000.0,"usefulLifeYears":5,)"
                                 R"("purchaseDate":"2025-01-02T00:00:00.000"})")));
        Record withId = made;
        withId["id"] = "a1";
        withId["extra"] = true;
        // As with accounts, an edit keeps the id and drops members the form does not know.
        const Record edited = AssetRegister::make(form, &withId);
        QCOMPARE(edited["id"].get<std::string>(), std::string("a1"));
        QVERIFY(!edited.contains("extra"));
        QCOMPARE(AssetRegister::costFieldText(&made), QStringLiteral("10000"));
        QCOMPARE(AssetRegister::lifeFieldText(&made), QStringLiteral("5"));
        QCOMPARE(AssetRegister::lifeFieldText(nullptr), QStringLiteral("5"));
        // A negative cost is accepted as typed; what is refused is text that holds no number.
        QCOMPARE(*AssetRegister::readCost(QStringLiteral("-300")), -300.0);
        // Nothing is guessed: words or a blank are refused, never stored as 0.
        QVERIFY(!AssetRegister::readCost(QStringLiteral("abc")));
        QVERIFY(!AssetRegister::readCost(QString()));
    }

    void usefulLives_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("years");
        // A table cell holds a plain int and cannot be empty, so the smallest int stands for
        // "refused" and is turned into an empty optional before the comparison.
        constexpr int kRefused = std::numeric_limits<int>::min();
        QTest::newRow("whole") << "5" << 5;
        QTest::newRow("a fraction") << "2.5" << kRefused;
        QTest::newRow("blank") << "" << kRefused;
        QTest::newRow("words") << "abc" << kRefused;
        // Zero and negative lives are read as typed and not refused; the register's sums then have
        // to cope with them.
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-2" << -2;
        QTest::newRow("arabic digits") << QStringLiteral("٣") << 3;
    }

    void usefulLives()
    {
        QFETCH(QString, typed);
        QFETCH(int, years);
        QCOMPARE(AssetRegister::readLife(typed), years == std::numeric_limits<int>::min() ? std::nullopt : std::optional<int>(years));
    }

    void theRegisterSumsItsAssets()
    {
        // A day in microseconds, the unit addMicros takes: 86,400 seconds times 1,000,000.
        const std::int64_t day = 86'400'000'000LL;
        RecordList assets{
                AssetRegister::make({QStringLiteral("Van"), QStringLiteral("vehicle"), 10000.0, 5, m_now.addMicros(-730 * day)}),
                AssetRegister::make({QStringLiteral("Desk"), QStringLiteral("furniture"), 1000.0, 0, m_now}),
                AssetRegister::make({QStringLiteral("Old"), QStringLiteral("other"), -50.0, 2, m_now.addMicros(-900 * day)}),
        };
        const AssetValues sum = AssetRegister::totals(assets, m_now);
        QCOMPARE(sum.cost, 10950.0);
        QCOMPARE(sum.accumulated, 4000.0);
        // 6000 + 1000 - 50.
        QCOMPARE(sum.current, 6950.0);
        QCOMPARE(sum.annual, 2000.0 - 25.0);
        // A category outside the known ones and a missing one both fall back to "other".
        QCOMPARE(AssetRegister::categoryOf(parsed(R"({"category":"boat"})")), QStringLiteral("other"));
        QCOMPARE(AssetRegister::categoryLabelKey(parsed(R"({})")), QStringLiteral("asset_cat_other"));
    }
};

// No widget is made here, so a run without a GUI application is enough.
QTEST_GUILESS_MAIN(AccountsAssetsRulesTest)
#include "test_accounts_assets_rules.moc"
