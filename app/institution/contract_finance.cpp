/*
 * Holds the rules and sums of contracts and their payments, which live in the contract's
 * "invoices" array. check() judges the typed contract and buildContract() then turns it into a
 * record. Payments are changed in place: the edit, toggle and remove methods first find the
 * payment again through paymentAt() and return false, with the contract unchanged, when that
 * fails. Totals are worked out from the array at each call, so none has to be updated after a
 * change.
 */
#include "institution/contract_finance.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "core/shown_dates.h"
#include "institution/contract_payment.h"
#include "institution/derived_values.h"
#include "institution/inst_contract.h"
#include "institution/inst_fields.h"

#include <QDateTime>
#include <QTimeZone>

namespace ledgio {

namespace {

QString isoOf(const DateTime& moment)
{
    return toQString(moment.toIso());
}

// The calendar day of a moment as it was written: a UTC text keeps its UTC
// day, a local one its local day.
QDate writtenDay(const DateTime& moment)
{
    // A moment written as 23:30 UTC on 1 March is already 2 March on a device three hours ahead,
    // but still shows as 1 March. The local day would make the shown date depend on where the
    // device is.
    if (moment.isUtc())
        return QDateTime::fromMSecsSinceEpoch(moment.millisSinceEpoch(), QTimeZone::utc()).date();
    return localDay(moment);
}

Json& invoicesOf(Record& contract)
{
    // Looking up a missing key adds it as null, which is not an array either, so the caller always
    // gets an array stored in the contract.
    Json& invoices = contract["invoices"];
    if (!invoices.is_array())
        invoices = Json::array();
    return invoices;
}

ContractPayment paymentFrom(const ContractFinance::PaymentInput& input, double amount)
{
    // The amount comes in separately because the input holds it only as text; the callers have
    // already read it with paymentAmount().
    ContractPayment payment;
    payment.amount = amount;
    payment.note = input.note;
    payment.paid = input.paid;
    payment.date = isoOf(input.date);
    return payment;
}

}  // namespace

QString ContractFinance::two(int number)
{
    // 7 becomes "07" and 12 stays "12"; a longer number is not cut.
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

QString ContractFinance::fmtDate(const QString& text)
{
    const std::optional<DateTime> moment = inst::readDate(text);
    if (!moment)
        return QString();
    return shownDay(writtenDay(*moment));
}

QString ContractFinance::fmtDate(const std::optional<QString>& text)
{
    // A missing text is treated as an empty one.
    return fmtDate(text.value_or(QString()));
}

QString ContractFinance::fmtDateOpt(const QString& text)
{
    const std::optional<DateTime> moment = inst::readDate(text);
    // Differs from fmtDate() only here: a dash marks the missing date, where fmtDate() leaves the
    // place empty.
    if (!moment)
        return QStringLiteral("—");
    return shownDay(writtenDay(*moment));
}

QString ContractFinance::periodText(const Record& contract)
{
    return shownDaySpan(fmtDateOpt(inst::text(contract, "startDate")), fmtDateOpt(inst::text(contract, "endDate")));
}

QDate ContractFinance::nearestPickable(const QDate& wanted, const QDate& first, const QDate& last)
{
    // An invalid date must be caught here, as it has no useful place in the order; it gives the
    // first day of the range.
    if (!wanted.isValid() || wanted < first)
        return first;
    if (wanted > last)
        return last;
    return wanted;
}

QDate ContractFinance::dayOf(const DateTime& moment)
{
    // Always the local day, unlike writtenDay(), which keeps the UTC day of a UTC text.
    return localDay(moment);
}

QDate ContractFinance::firstStartDay()
{
    return QDate(2000, 1, 1);
}

QDate ContractFinance::lastEndDay(const DateTime& now)
{
    // For a clock in 2025 this is 1 January 2035, so the rest of 2035 is out of range.
    return QDate(dayOf(now).year() + 10, 1, 1);
}

double ContractFinance::pending(const Record& contract)
{
    // What is invoiced but not yet paid: payments of 200 (paid) and 400 (unpaid) give 600 - 200 =
    // 400.
    return CentSum().add(totalInvoiced(contract)).subtract(totalPaid(contract)).value();
}

double ContractFinance::remaining(const Record& contract)
{
    // Measured against the deal value, not the invoices: a deal of 1000 with 200 paid leaves 800,
    // whatever has been invoiced. It goes below zero when more than the deal value is paid.
    return CentSum().add(dealValue(contract)).subtract(totalPaid(contract)).value();
}

ContractFinance::Summary ContractFinance::summarize(const RecordList& contracts, const DateTime& now)
{
    Summary summary;
    CentSum totalValue;
    for (const Record& contract : contracts) {
        // The sum is kept in totalValue across the rounds, and the summary takes its latest result
        // each time.
        summary.totalValue = totalValue.add(numberOf(contract, "value")).value();
        const QString status = contractStatus(contract, now);
        if (status == QLatin1String("active"))
            ++summary.active;
        else if (status == QLatin1String("expiring"))
            ++summary.expiring;
        // Counts contracts of every status, so count can be larger than active and expiring
        // together.
        ++summary.count;
    }
    return summary;
}

ContractFinance::ContractProblem ContractFinance::check(const ContractInput& input)
{
    // The first problem found is returned, so the order here decides which one the user sees.
    if (input.client.isEmpty())
        return ContractProblem::NoClient;
    if (input.title.isEmpty())
        return ContractProblem::NoTitle;
    const TypedNumber value = readTypedNumber(input.valueText);
    // The value is read only once the text is known to be a number. A deal value of 0 is allowed,
    // unlike a payment of 0.
    if (value.problem != NumberProblem::None || *value.value < 0)
        return ContractProblem::BadValue;
    return ContractProblem::None;
}

Record ContractFinance::buildContract(const ContractInput& input, const Record* edited)
{
    InstContract contract;
    contract.client = input.client;
    contract.phone = input.phone;
    contract.title = input.title;
    // An unreadable value would be stored as 0, so check() has to pass before this is called.
    contract.value = readTypedNumber(input.valueText).value.value_or(0.0);
    contract.startDate = isoOf(input.start);
    // An empty text stands for a contract without an end date.
    contract.endDate = input.end ? isoOf(*input.end) : QString();
    contract.monthlyRecurring = input.monthlyRecurring;
    if (edited) {
        // The input has no payments, so they are copied from the edited contract; otherwise each
        // edit would erase them. Anything but an array becomes an empty one.
        const auto invoices = edited->find("invoices");
        contract.invoices = invoices != edited->end() && invoices->is_array() ? *invoices : Json::array();
        contract.id = inst::text(*edited, "id");
    }
    return contract.toMap();
}

QString ContractFinance::valueFieldText(const Record* contract)
{
    if (!contract || !contract->is_object())
        return QString();
    const auto value = contract->find("value");
    if (value == contract->end())
        return QString();
    // The stored kind of number decides the text: a whole number is printed digit by digit,
    // without passing through double, which cannot hold every large integer exactly.
    if (value->is_number_float())
        return editableNumber(value->get<double>());
    // Tested before is_number_integer(), which is true for unsigned values as well; a value above
    // the signed 64-bit range would come out wrong there.
    if (value->is_number_unsigned())
        return QString::number(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return QString::number(value->get<std::int64_t>());
    return QString();
}

DateTime ContractFinance::startOf(const Record* contract, const DateTime& now)
{
    if (!contract)
        return now;
    // A start date that cannot be read falls back to now, as for a new contract, while endOf()
    // gives nothing in that case.
    return dateOf(*contract, "startDate").value_or(now);
}

std::optional<DateTime> ContractFinance::endOf(const Record* contract)
{
    if (!contract)
        return std::nullopt;
    return dateOf(*contract, "endDate");
}

RecordList ContractFinance::payments(const Record& contract)
{
    RecordList list;
    for (const Json& payment : inst::list(contract, "invoices"))
        list.push_back(payment.is_object() ? payment : Json::object());
    return list;
}

bool ContractFinance::isPaid(const Json& payment)
{
    return booleanOf(payment, "paid");
}

double ContractFinance::amountOf(const Json& payment)
{
    return numberOf(payment, "amount");
}

double ContractFinance::dealValue(const Record& contract)
{
    return numberOf(contract, "value");
}

double ContractFinance::totalInvoiced(const Record& contract)
{
    CentSum total;
    // Paid and unpaid payments both count; totalPaid() takes only the paid ones.
    for (const Json& payment : inst::list(contract, "invoices"))
        total.add(amountOf(payment));
    return total.value();
}

double ContractFinance::totalPaid(const Record& contract)
{
    CentSum total;
    for (const Json& payment : inst::list(contract, "invoices")) {
        if (isPaid(payment))
            total.add(amountOf(payment));
    }
    return total.value();
}

std::optional<double> ContractFinance::paymentAmount(const QString& text)
{
    const TypedNumber typed = readTypedNumber(text);
    // "0" and "-5" are numbers but give nothing, as a payment must be above 0.
    if (typed.problem != NumberProblem::None || !typed.value || !(*typed.value > 0.0))
        return std::nullopt;
    return typed.value;
}

QString ContractFinance::amountFieldText(const Json& payment)
{
    return editableNumber(amountOf(payment));
}

DateTime ContractFinance::paymentDateOf(const Json& payment, const DateTime& now)
{
    return dateOf(payment, "date").value_or(now);
}

bool ContractFinance::addPayment(Record& contract, const PaymentInput& input)
{
    const std::optional<double> amount = paymentAmount(input.amountText);
    // Both conditions are tested before invoicesOf(), which may already change the contract.
    if (!amount || !contract.is_object())
        return false;
    Json& invoices = invoicesOf(contract);
    // New payments go to the front whatever their date, so the array follows the order of entry.
    invoices.insert(invoices.begin(), paymentFrom(input, *amount).toMap());
    return true;
}

std::optional<std::size_t> ContractFinance::paymentAt(const Record& contract, std::size_t hint, const Json& asked)
{
    if (!contract.is_object())
        return std::nullopt;
    const auto invoices = contract.find("invoices");
    if (invoices == contract.end() || !invoices->is_array())
        return std::nullopt;
    // A copy in stored order, so the position found in it is also valid in the contract's own
    // array. The asked payment is passed along with the hint because the list may have changed
    // since the position was taken.
    const RecordList list(invoices->begin(), invoices->end());
    return findAgain(list, asked, hint);
}

bool ContractFinance::editPayment(Record& contract, std::size_t hint, const Json& asked, const PaymentInput& input)
{
    const std::optional<double> amount = paymentAmount(input.amountText);
    const std::optional<std::size_t> at = paymentAt(contract, hint, asked);
    // Nothing is written unless both the amount and the payment are good. A position from
    // paymentAt() also proves that "invoices" is an array holding that element, so the indexing
    // below is in range.
    if (!amount || !at)
        return false;
    // Written into the existing element, so the payment keeps its place even when its date
    // changes.
    paymentFrom(input, *amount).writeOver(contract["invoices"][*at]);
    return true;
}

bool ContractFinance::togglePaid(Record& contract, std::size_t hint, const Json& asked)
{
    const std::optional<std::size_t> at = paymentAt(contract, hint, asked);
    if (!at)
        return false;
    Json& payment = contract["invoices"][*at];
    // An element of another kind cannot hold a "paid" key, so it is replaced by an object first.
    if (!payment.is_object())
        payment = Json::object();
    // Only this key changes; amount, note and date stay as stored.
    payment["paid"] = !isPaid(payment);
    return true;
}

bool ContractFinance::removePayment(Record& contract, std::size_t hint, const Json& asked)
{
    const std::optional<std::size_t> at = paymentAt(contract, hint, asked);
    if (!at)
        return false;
    Json& invoices = contract["invoices"];
    // The payments behind it move one place forward, so positions taken earlier may no longer fit.
    invoices.erase(invoices.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

}  // namespace ledgio
