/*
 * Gives out document numbers from the counters in the institution's header. A take function reads
 * its counter, writes the next number back into the record it was handed and formats the serial;
 * saving that record is the caller's part, and until then the same number can be given again.
 */
#include "documents/org_serials.h"

#include "core/date_time.h"

#include <QString>

namespace ledgio {

namespace {

constexpr std::int64_t kLargestNumber = 9007199254740992LL;  // 2^53

std::string padded(std::int64_t number)
{
    std::string digits = std::to_string(number);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

}  // namespace

std::int64_t OrgSerials::counterOf(const Record& orgInfo, const char* key)
{
    const std::string text = QString::fromStdString(textOf(orgInfo, key)).trimmed().toStdString();
    // Sixteen digits are enough for any number below 2^53 and cannot overflow the 64-bit sum
    // below.
    if (text.empty() || text.size() > 16)
        return 1;
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 1;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number < kLargestNumber ? number : 1;
}

std::string OrgSerials::invoiceSerial(const std::string& prefix, int year, std::int64_t number)
{
    const std::string tail = std::to_string(year) + "-" + padded(number);
    return prefix.empty() ? tail : prefix + "-" + tail;
}

std::string OrgSerials::quoteSerial(int year, std::int64_t number)
{
    return "DEV-" + std::to_string(year) + "-" + padded(number);
}

std::string OrgSerials::takeInvoiceSerial(Record& orgInfo, int year)
{
    const std::string prefix = QString::fromStdString(textOf(orgInfo, kPrefix)).trimmed().toStdString();
    const std::int64_t number = counterOf(orgInfo, kInvoiceCounter);
    // A stored "12" gives the serial ending in 0012 and leaves "13"; a missing counter gives 0001
    // and leaves "2".
    orgInfo[kInvoiceCounter] = std::to_string(number + 1);
    return invoiceSerial(prefix, year, number);
}

std::string OrgSerials::takeQuoteSerial(Record& orgInfo, int year)
{
    const std::int64_t number = counterOf(orgInfo, kQuoteCounter);
    orgInfo[kQuoteCounter] = std::to_string(number + 1);
    return quoteSerial(year, number);
}

int OrgSerials::currentYear()
{
    return std::stoi(Clock::now().toIso().substr(0, 4));
}

}  // namespace ledgio
