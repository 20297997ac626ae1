#pragma once

#include "core/json.h"

#include <cstdint>
#include <string>

namespace ledgio {

// The document numbers kept in the institution's header ("org_info"): one
// counter for invoices (shared by every kind of institution invoice) and one
// for quotes. Numbers never restart at a new year; the year in a serial is
// the year it was given.
class OrgSerials
{
public:
    static constexpr char kInvoiceCounter[] = "nextSerial";
    static constexpr char kQuoteCounter[] = "nextQuoteSerial";
    static constexpr char kPrefix[] = "serialPrefix";

    // The number a counter gives next: its text as a whole number from 1 up
    // to 2^53; 1 when it is missing or any other text.
    static std::int64_t counterOf(const Record& orgInfo, const char* key);

    // "FA-2026-0012" with a prefix, "2026-0012" without; at least four digits.
    static std::string invoiceSerial(const std::string& prefix, int year, std::int64_t number);
    // "DEV-2026-0001".
    static std::string quoteSerial(int year, std::int64_t number);

    // Gives the next serial of that kind and advances its counter in
    // `orgInfo` (the prefix is the stored one, blanks around it dropped).
    static std::string takeInvoiceSerial(Record& orgInfo, int year);
    static std::string takeQuoteSerial(Record& orgInfo, int year);

    // The local year of the clock.
    static int currentYear();
};

}  // namespace ledgio
