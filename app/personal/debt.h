#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace ledgio {

// One debt of the personal book: money the user owes to a person ("owe") or
// that a person owes to the user ("lend").
struct Debt
{
    std::string id;
    std::string type = "owe";
    std::string personId;
    double amount = 0;
    DateTime borrowOrLendDate;
    DateTime dueDate;
    std::string reminderOffset = "1d";
    std::optional<std::string> note;
    std::optional<std::string> attachmentPath;
    std::string status = "active";
    std::optional<DateTime> doneDate;
    std::optional<DateTime> trashedAt;
    DateTime createdAt;
    DateTime updatedAt;

    bool isLend() const { return type == "lend"; }
    bool isActive() const { return status == "active" && !trashedAt; }
    bool isDone() const { return status == "done" && !trashedAt; }
    bool isTrashed() const { return trashedAt.has_value(); }

    // The stored form: keys in field order, none-values left out, amounts as reals.
    Record toMap() const;
    // A stored object read leniently: missing or null keys take their
    // defaults (a fresh id, the current time for dates). Call readable()
    // first for a record that must not be taken as a default.
    static Debt fromMap(const Record& map);
    // Whether a stored object is a debt this book can keep: an object whose
    // `amount`, when present, is a number and whose `note` and
    // `attachmentPath`, when present, are texts.
    static bool readable(const Json& map);
    // Whether a stored debt is in the trash, read without the rest of it.
    static bool trashedRecord(const Json& map);
};

// Whether a member of a stored record reads as `text` as the records'
// readers read it: a text as it is, any other value as its JSON, an absent
// or null one as empty.
bool memberReads(const Json& record, const char* key, std::string_view text);

// One payment made or received against a debt.
struct DebtPayment
{
    std::string id;
    std::string debtId;
    double amount = 0;
    DateTime paymentDate;
    std::optional<std::string> attachmentPath;
    DateTime createdAt;

    Record toMap() const;
    static DebtPayment fromMap(const Record& map);
    static bool readable(const Json& map);
};

// The other side of debts.
struct Person
{
    std::string id;
    std::string name;

    // The first code point of the trimmed name; "؟" when it is blank.
    QString avatarLetter() const;

    Record toMap() const;
    static Person fromMap(const Record& map);
    static bool readable(const Json& map);
};

// The local calendar day of a time.

}  // namespace ledgio
