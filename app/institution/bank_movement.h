#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One movement of an account, an element of the account's "transactions"
// (newest first); never edited or removed. A transfer is two movements with
// the same amount, note and date, each naming the other account.
struct BankMovement
{
    static constexpr char kDeposit[] = "deposit";
    static constexpr char kWithdraw[] = "withdraw";
    static constexpr char kTransferOut[] = "transfer_out";
    static constexpr char kTransferIn[] = "transfer_in";

    QString type;             // one of the four above
    double amount = 0.0;
    QString note;
    QString date;             // ISO date and time of the moment of saving
    QString linkedAccountId;  // the other account of a transfer; "" otherwise

    bool isTransfer() const { return type == QLatin1String(kTransferOut) || type == QLatin1String(kTransferIn); }

    static BankMovement fromMap(const Record& map);
    // "type", "amount", "note", "date", then "linkedAccountId" for the two
    // transfer types.
    Record toMap() const;
};

}  // namespace ledgio
