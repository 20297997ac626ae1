#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace ledgio {

// One hand-made movement of the shop's cash box {type, amount, reason,
// notes, date}: money put into the till ("in") or taken out of it ("out").
// Movements carry no identifier; the list is kept newest first and an entry
// is addressed by its position. Sales and expenses are never posted here.
class CashTransaction
{
public:
    // Money in minus money out: `amount` of every "in" entry minus `amount`
    // of every other entry (a missing or unknown type counts as out); a
    // missing amount counts 0. Never stored.
    static double balanceOf(const RecordList& cash);

    // Whether `amount` is more than `balance`. Sums of decimal amounts carry
    // binary rounding (0.3 - 0.1 is 0.19999999999999998), so a difference
    // far below a cent is no difference.
    static bool exceeds(double amount, double balance);
    // Whether there is money in the box to take out.
    static bool hasMoney(double balance) { return exceeds(balance, 0.0); }

    // What the add sheet checks before it records a movement, in order: the
    // amount (trimmed and read as a finite number, anything else counting 0)
    // above 0, a reason that is not blank, and, for money taken out, an
    // amount not above the balance. The text-table key of the first failed
    // check, or nothing when the movement may be recorded.
    static std::optional<QString> refusalOf(bool isIn, const QString& amountText, const QString& reason,
                                            double balance);
    // The typed amount, as people type numbers ("١٢٫٥" and "12,5" read
    // 12.5); 0 when it does not read as a number within the number limit.
    static double readAmount(const QString& text);

    // A new movement with the reason and notes trimmed and `now` as its date.
    static Record make(bool isIn, double amount, const QString& reason, const QString& notes, const DateTime& now);
    // Puts a new movement at the head of the list.
    static void record(RecordList& cash, Record movement);

    // Deleting an "in" entry takes its amount out of the balance: refused
    // when that is more than the balance. Other entries may always go.
    static bool canDelete(const Record& entry, double balance);

    static bool isIn(const Record& entry);
    static double amountOf(const Record& entry);
    static QString reasonOf(const Record& entry);
    static QString notesOf(const Record& entry);
    // "2026-03-05 09:07" in local time; "" when the date is missing or unreadable.
    static QString listDate(const Record& entry);
    // "+50.00 USD" for money in, "-20.00 USD" otherwise.
    static QString signedAmountText(const Record& entry, const QString& currency);

    // The figures shown beside the balance, for reference only: the totals
    // of the sales not in the trash (whatever their payment) and of the
    // expenses; a missing total or amount counts 0.
    static double salesTotal(const RecordList& sales);
    static double expensesTotal(const RecordList& expenses);
};

}  // namespace ledgio
