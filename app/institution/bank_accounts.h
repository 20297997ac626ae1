#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ledgio {

// The rules of the institution's cash, bank and pocket accounts: what the
// account dialog stores, and which movements an account takes.
class BankAccounts
{
public:
    // What the account dialog hands over when it saves.
    struct Form
    {
        QString name;             // as typed; must hold at least one character
        QString type;             // "cash", "bank" or "pocket"
        double opening = 0.0;
    };

    // Why a movement is refused, in the order the checks run.
    enum class Problem { None, NoAmount, ExceedsBalance, SameAccount };

    static const QStringList& types();  // "cash", "bank", "pocket"
    // The stored type; "bank" when missing or empty.
    static QString typeOf(const Record& account);
    // "account_type_cash", "account_type_bank" or "account_type_pocket".
    static QString typeLabelKey(const Record& account);
    static QString typeGlyph(const QString& type);

    // A typed opening balance: blank or not a number reads as 0; a figure
    // no amount can be ("inf", 10^12 and more) is refused (nothing). An
    // account may open below zero.
    static std::optional<double> readOpening(const QString& text);
    // The opening as the dialog shows it: "0" for a new account, the stored
    // number ("150.0") for an edit.
    static QString openingFieldText(const Record* account);
    // A typed movement amount: a finite figure above 0 within the number
    // limit, else nothing.
    static std::optional<double> readAmount(const QString& text);

    // A new id: the milliseconds of `now` as text, moved on while another
    // account has it.
    static QString newId(const RecordList& accounts, const DateTime& now);
    // The account the dialog stores: "id" (the edited account's, else a new
    // one), "name", "type", "opening", "transactions" (the edited account's
    // movements, else none). Other keys of the edited account are dropped.
    static Record make(const Form& form, const Record* edited, const RecordList& accounts, const DateTime& now);

    // The sum of the balances of every account.
    static double totalCash(const RecordList& accounts);
    // The accounts a transfer from `account` can go to: every other id.
    static RecordList transferTargets(const RecordList& accounts, const Record& account);

    // Checks a movement of `type` ("deposit", "withdraw" or "transfer") of
    // `amount` (nothing when unreadable) out of `account`: an amount above
    // 0, no more than the balance for a withdrawal or a transfer, and for
    // a transfer a target other than the account itself.
    static Problem check(const Record& account, const QString& type, std::optional<double> amount,
                         const QString& targetId);
    // Puts one movement at the front of the account's list: "type",
    // "amount", "note", "date", and "linkedAccountId" for a transfer type.
    static void record(Record& account, const QString& type, double amount, const QString& note,
                       const QString& date, const QString& linkedAccountId = QString());

    // Whether a movement type counts into the account (a deposit or an
    // incoming transfer).
    static bool isIncoming(const QString& type);
    // The text key of a movement's label: "transfer" for both transfer
    // types, else the type.
    static QString movementLabelKey(const QString& type);
};

}  // namespace ledgio
