#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One cash, bank or pocket account, an element of "banks".
struct InstBankAccount
{
    static constexpr char kCash[] = "cash";
    static constexpr char kBank[] = "bank";
    static constexpr char kPocket[] = "pocket";

    QString id;                  // milliseconds since the epoch at creation, as text
    QString name;
    QString type = kBank;        // "cash", "bank" or "pocket"
    double opening = 0.0;        // the opening balance
    Json transactions = Json::array();  // BankMovement maps, newest first

    // A missing type reads as "bank".
    static InstBankAccount fromMap(const Record& map);
    // "id", "name", "type", "opening", "transactions".
    Record toMap() const;
};

}  // namespace ledgio
