/*
 * Holds the rules of the cash box over plain records: reading a typed amount, checking and making
 * a movement, and working out the balance. The balance is summed from the whole list each time,
 * and the callers pass it back in to refusalOf and canDelete. Whatever compares an amount with the
 * balance goes through exceeds, so taking out and deleting follow the same rounding.
 */
#include "merchant/cash_transaction.h"

#include "core/audit.h"
#include "merchant/merchant_expense.h"
#include "merchant/party_transaction.h"
#include "core/number_text.h"
#include "core/shown_dates.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace ledgio {

double CashTransaction::balanceOf(const RecordList& cash)
{
    CentSum balance;
    for (const auto& entry : cash) {
        if (isIn(entry))
            balance.add(amountOf(entry));
        else
            balance.subtract(amountOf(entry));
    }
    return balance.value();
}

bool CashTransaction::exceeds(double amount, double balance)
{
    // As both are shown, in whole cents.
    return moneyCents(amount) > moneyCents(balance);
}

double CashTransaction::readAmount(const QString& text)
{
    return readTypedNumber(text).value.value_or(0.0);
}

std::optional<QString> CashTransaction::refusalOf(bool isIn, const QString& amountText, const QString& reason,
                                                  double balance)
{
    // An unreadable amount reads as 0 and so fails here too; written as a negation, the test would
    // also refuse a value that is not a number.
    const double amount = readAmount(amountText);
    if (!(amount > 0))
        return QStringLiteral("amount_required");
    if (reason.trimmed().isEmpty())
        return QStringLiteral("reason_required");
    // Taking out exactly the balance is allowed: with 50.00 in the box, 50.00 passes and 50.01 is
    // refused.
    if (!isIn && exceeds(amount, balance))
        return QStringLiteral("insufficient_balance");
    return std::nullopt;
}

// Checks nothing itself, so refusalOf has to be asked beforehand.
Record CashTransaction::make(bool isIn, double amount, const QString& reason, const QString& notes,
                             const DateTime& now)
{
    Record movement = Json::object();
    movement["type"] = isIn ? "in" : "out";
    movement["amount"] = amount;
    movement["reason"] = toStd(reason.trimmed());
    movement["notes"] = toStd(notes.trimmed());
    movement["date"] = now.toLocal().toIso();
    return movement;
}

// Inserting at the head moves every other entry down by one, so a position noted earlier no longer
// points at the same entry.
void CashTransaction::record(RecordList& cash, Record movement)
{
    cash.insert(cash.begin(), std::move(movement));
}

bool CashTransaction::canDelete(const Record& entry, double balance)
{
    // With 100 put in and 70 taken out the balance is 30, so the entry of 100 cannot go: 100
    // exceeds 30 and the box would end at -70.
    return !isIn(entry) || !exceeds(amountOf(entry), balance);
}

bool CashTransaction::isIn(const Record& entry)
{
    // An exact match; the balance, the sign and the deletion rule all rest on it, so any other
    // type counts as money out everywhere.
    return textOf(entry, "type") == "in";
}

double CashTransaction::amountOf(const Record& entry)
{
    return numberOf(entry, "amount");
}

QString CashTransaction::reasonOf(const Record& entry)
{
    return toQString(textOf(entry, "reason"));
}

QString CashTransaction::notesOf(const Record& entry)
{
    return toQString(textOf(entry, "notes"));
}

QString CashTransaction::listDate(const Record& entry)
{
    const auto date = DateTime::parse(textOf(entry, "date"));
    if (!date)
        return {};
    return shownDayTime(*date);
}

QString CashTransaction::signedAmountText(const Record& entry, const QString& currency)
{
    // The sign comes from the type alone and the amount is shown as stored.
    return (isIn(entry) ? QStringLiteral("+") : QStringLiteral("-")) + shownMoney(amountOf(entry), currency);
}

double CashTransaction::salesTotal(const RecordList& sales)
{
    CentSum total;
    for (const auto& sale : sales) {
        if (!Audit::isTrashed(sale))
            total.add(numberOf(sale, "total"));
    }
    return total.value();
}

double CashTransaction::expensesTotal(const RecordList& expenses)
{
    return MerchantExpense::total(expenses);
}

}  // namespace ledgio
