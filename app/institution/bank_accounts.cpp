/*
 * Holds the rules for accounts and their movements. The dialog's text is read by readOpening()
 * into a Form, and make() builds the stored record from it, keeping the id and movements of an
 * edited account. For a movement, readAmount() and check() come first and record() then writes it;
 * record() does not check again. A transfer needs a record() call on each of the two accounts.
 * Balances come from bankBalance(), so no running balance is updated here.
 */
#include "institution/bank_accounts.h"

#include "core/number_text.h"
#include "institution/bank_movement.h"
#include "institution/derived_values.h"
#include "institution/inst_bank_account.h"
#include "institution/inst_fields.h"

#include <algorithm>

namespace ledgio {

const QStringList& BankAccounts::types()
{
    static const QStringList all{QString::fromLatin1(InstBankAccount::kCash), QString::fromLatin1(InstBankAccount::kBank),
                                 QString::fromLatin1(InstBankAccount::kPocket)};
    return all;
}

QString BankAccounts::typeOf(const Record& account)
{
    return InstBankAccount::fromMap(account).type;
}

QString BankAccounts::typeLabelKey(const Record& account)
{
    return QStringLiteral("account_type_") + typeOf(account);
}

QString BankAccounts::typeGlyph(const QString& type)
{
    if (type == QLatin1String(InstBankAccount::kCash))
        return QStringLiteral("💵");
    if (type == QLatin1String(InstBankAccount::kPocket))
        return QStringLiteral("👛");
    // The bank type and any unknown one share this glyph.
    return QStringLiteral("🏦");
}

std::optional<double> BankAccounts::readOpening(const QString& text)
{
    const TypedNumber typed = readTypedNumber(text);
    // Only these two problems turn into 0, so an empty field or "abc" opens the account at 0.
    // Other problems pass through as typed.value, which lets the caller tell a refused figure from
    // a real zero.
    if (typed.problem == NumberProblem::Blank || typed.problem == NumberProblem::NotANumber)
        return 0.0;
    return typed.value;
}

QString BankAccounts::openingFieldText(const Record* account)
{
    if (!account)
        return QStringLiteral("0");
    return editableNumber(numberOf(*account, "opening"));
}

std::optional<double> BankAccounts::readAmount(const QString& text)
{
    const std::optional<double> value = readTypedNumber(text).value;
    // Written as "not above 0" so that a NaN, for which every comparison is false, would be
    // refused as well.
    if (!value || !(*value > 0.0))
        return std::nullopt;
    return value;
}

QString BankAccounts::newId(const RecordList& accounts, const DateTime& now)
{
    std::int64_t millis = now.millisSinceEpoch();
    const auto taken = [&accounts](const std::string& id) {
        return std::any_of(accounts.begin(), accounts.end(),
                           [&id](const Record& account) { return textOf(account, "id") == id; });
    };
    // With ids "1000" and "1001" in use and a clock at 1000, the result is "1002". Ids are
    // compared as text, as they are stored.
    while (taken(std::to_string(millis)))
        ++millis;
    return QString::number(millis);
}

Record BankAccounts::make(const Form& form, const Record* edited, const RecordList& accounts, const DateTime& now)
{
    InstBankAccount account;
    if (edited) {
        account.id = inst::text(*edited, "id");
        // The form has no movements, so they are taken from the edited record; without this line
        // an edit of the name would empty the account's history.
        account.transactions = inst::list(*edited, "transactions");
    }
    // Covers a new account and also an edited one stored without an id, which gets one at its next
    // save.
    if (account.id.isEmpty())
        account.id = newId(accounts, now);
    account.name = form.name;
    // An unknown type is stored as bank, so a saved account has one of the types in types().
    account.type = types().contains(form.type) ? form.type : QString::fromLatin1(InstBankAccount::kBank);
    account.opening = form.opening;
    return account.toMap();
}

double BankAccounts::totalCash(const RecordList& accounts)
{
    CentSum total;
    for (const Record& account : accounts)
        total.add(bankBalance(account));
    return total.value();
}

RecordList BankAccounts::transferTargets(const RecordList& accounts, const Record& account)
{
    const std::string own = textOf(account, "id");
    RecordList targets;
    for (const Record& other : accounts) {
        // Left out by id and not by position, so any record sharing this account's id is left out
        // too.
        if (textOf(other, "id") != own)
            targets.push_back(other);
    }
    return targets;
}

BankAccounts::Problem BankAccounts::check(const Record& account, const QString& type, std::optional<double> amount,
                                          const QString& targetId)
{
    // Must come first: the balance test below reads *amount, which needs a value.
    if (!amount || !(*amount > 0.0))
        return Problem::NoAmount;
    // "transfer" is the word for the user's choice; stored movements use the two types
    // transfer_out and transfer_in instead.
    const bool transfer = type == QLatin1String("transfer");
    // Deposits skip this test. With a balance of 100, taking out 100 passes and 100.01 is refused.
    if ((transfer || type == QLatin1String(BankMovement::kWithdraw)) && *amount > bankBalance(account))
        return Problem::ExceedsBalance;
    if (transfer && (targetId.isEmpty() || targetId == inst::text(account, "id")))
        return Problem::SameAccount;
    return Problem::None;
}

void BankAccounts::record(Record& account, const QString& type, double amount, const QString& note,
                          const QString& date, const QString& linkedAccountId)
{
    // Setting a key needs an object, so a record of another kind is replaced by an empty one, and
    // a missing or wrongly typed list by an empty array.
    if (!account.is_object())
        account = Json::object();
    if (!account.contains("transactions") || !account["transactions"].is_array())
        account["transactions"] = Json::array();
    BankMovement movement;
    movement.type = type;
    movement.amount = amount;
    movement.note = note;
    movement.date = date;
    movement.linkedAccountId = linkedAccountId;
    Json& list = account["transactions"];
    // Inserted at the front to keep the list newest first. toMap() leaves the linked id out unless
    // the type is a transfer type.
    list.insert(list.begin(), movement.toMap());
}

bool BankAccounts::isIncoming(const QString& type)
{
    return type == QLatin1String(BankMovement::kDeposit) || type == QLatin1String(BankMovement::kTransferIn);
}

QString BankAccounts::movementLabelKey(const QString& type)
{
    // "transfer_out" and "transfer_in" both become "transfer"; "deposit" stays as it is.
    return type.startsWith(QLatin1String("transfer")) ? QStringLiteral("transfer") : type;
}

}  // namespace ledgio
