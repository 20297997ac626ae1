#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <optional>

namespace ledgio {

// The rules of the contracts and of their payments (the "invoices" of a
// contract, newest first): totals, the fields of the contract and payment
// sheets, and the date texts of the contract-finance screens. Nothing here
// touches a store; the screens change the held lists with these and save.
class ContractFinance
{
public:
    // --- dates -------------------------------------------------------------

    // The number's decimal text, padded with "0" to at least two characters.
    static QString two(int number);
    // DD/MM/YYYY of a stored date text; "" when it is empty or unreadable.
    static QString fmtDate(const QString& text);
    static QString fmtDate(const std::optional<QString>& text);
    // YYYY-MM-DD of a stored date text, or "—" when empty or unreadable.
    static QString fmtDateOpt(const QString& text);
    // The start of a contract, " → ", and its end.
    static QString periodText(const Record& contract);
    // The day a picker offering [first, last] opens on when it should show
    // `wanted`: that day, or the nearest one it offers.
    static QDate nearestPickable(const QDate& wanted, const QDate& first, const QDate& last);
    static QDate dayOf(const DateTime& moment);

    // The range of the contract sheet's pickers: the start from 1 January
    // 2000 up to today, the end from today on, up to 1 January ten years ahead.
    static QDate firstStartDay();
    static QDate lastStartDay(const DateTime& now) { return dayOf(now); }
    static QDate firstEndDay(const DateTime& now) { return dayOf(now); }
    static QDate lastEndDay(const DateTime& now);
    // The range of the payment date picker: 2020-01-01 to 2100-01-01.
    static QDate firstPaymentDay() { return QDate(2020, 1, 1); }
    static QDate lastPaymentDay() { return QDate(2100, 1, 1); }

    // --- contracts ---------------------------------------------------------

    struct Summary
    {
        double totalValue = 0.0;  // the values of every contract
        int active = 0;           // contracts whose status is "active"
        int expiring = 0;         // ... "expiring"
        int count = 0;            // every contract
    };
    static Summary summarize(const RecordList& contracts, const DateTime& now);

    // What the contract sheet holds when it is saved.
    struct ContractInput
    {
        QString client;
        QString phone;
        QString title;
        QString valueText;
        DateTime start;
        std::optional<DateTime> end;
        bool monthlyRecurring = false;
    };
    enum class ContractProblem { None, NoClient, NoTitle, BadValue };
    // A client and a title of at least one character (blanks count), and a
    // value typed as an amount of 0 or more: an empty value is refused.
    static ContractProblem check(const ContractInput& input);
    // The contract map the sheet writes: "client", "phone", "title",
    // "value", "startDate", "endDate", "monthlyRecurring", "invoices" (the
    // payments of `edited`, or none for a new contract), then the "id" of
    // `edited` when it has one. Other keys of `edited` are dropped.
    static Record buildContract(const ContractInput& input, const Record* edited);
    // The value field of the sheet: the stored number as text (1500.0 shows
    // "1500.0"), "" for a new contract or a missing value.
    static QString valueFieldText(const Record* contract);
    // The sheet's start date: the stored one, else `now`.
    static DateTime startOf(const Record* contract, const DateTime& now);
    // The sheet's end date: the stored one, nothing when there is none.
    static std::optional<DateTime> endOf(const Record* contract);

    // --- payments ----------------------------------------------------------

    // The contract's payments in list order; none when "invoices" is missing.
    static RecordList payments(const Record& contract);
    // Paid only when "paid" holds true.
    static bool isPaid(const Json& payment);
    static double amountOf(const Json& payment);
    static double dealValue(const Record& contract);
    // Amounts of every payment, and of the paid ones.
    static double totalInvoiced(const Record& contract);
    static double totalPaid(const Record& contract);
    static double pending(const Record& contract);
    // The value less what was collected; negative when more was paid.
    static double remaining(const Record& contract);

    // What the payment sheet holds when it is saved.
    struct PaymentInput
    {
        QString amountText;
        QString note;
        DateTime date;
        bool paid = true;
    };
    // The typed amount when it is a number above 0 within the limit.
    static std::optional<double> paymentAmount(const QString& text);
    // The amount field of an edit: the stored amount (0 when missing) with
    // its decimal point ("1500.0").
    static QString amountFieldText(const Json& payment);
    // The date the payment sheet shows: the stored one, else `now`.
    static DateTime paymentDateOf(const Json& payment, const DateTime& now);

    // A new payment at the front of "invoices", which is made when missing.
    // False (nothing changed) when the amount is not above 0.
    static bool addPayment(Record& contract, const PaymentInput& input);
    // The payment at `hint` (found again by equality with `asked` when the
    // list moved) gets the amount, note, date and paid state; its other keys
    // stay. False when the amount is not above 0 or the payment is gone.
    static bool editPayment(Record& contract, std::size_t hint, const Json& asked, const PaymentInput& input);
    // Paid becomes unpaid, anything else becomes paid (true).
    static bool togglePaid(Record& contract, std::size_t hint, const Json& asked);
    static bool removePayment(Record& contract, std::size_t hint, const Json& asked);

private:
    static std::optional<std::size_t> paymentAt(const Record& contract, std::size_t hint, const Json& asked);
};

}  // namespace ledgio
