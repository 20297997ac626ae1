/*
 * Decides whether this computer's owner keeps a shop or an institution. OwnerSection::detect reads
 * four stored texts, two from the main store and two from the institution store, and hands them to
 * OwnerSection::of, which makes the choice without touching a store. The shop's texts are judged
 * first, so they win when both sides hold data.
 */
#include "seller/owner_section.h"

#include "core/json.h"
#include "merchant/ledgio_data_manager.h"
#include "core/local_db.h"

#include <iterator>
#include <utility>

namespace ledgio {

namespace {

// Absent text, text that does not parse and JSON other than an array all count as no products.
bool isNonEmptyList(const std::optional<std::string>& text)
{
    if (!text)
        return false;
    const auto value = parseJson(*text);
    return value && value->is_array() && !value->empty();
}

// A map with a value that is not blank once trimmed.
bool hasFilledValue(const std::optional<std::string>& text)
{
    if (!text)
        return false;
    const auto value = parseJson(*text);
    if (!value || !value->is_object())
        return false;
    for (const auto& [key, member] : value->items()) {
        if (member.is_null())
            continue;
        // Only strings are trimmed; a number, boolean, list or map counts as filled whatever it
        // holds. So {"a": "  ", "b": 0} is filled because of b.
        if (!member.is_string() || !toQString(member.get<std::string>()).trimmed().isEmpty())
            return true;
    }
    return false;
}

// The institution's products count by the length of their stored text:
// more than the two characters of an empty list, once trimmed.
bool longerThanEmptyList(const std::optional<std::string>& text)
{
    return text && toQString(*text).trimmed().size() > 2;
}

}  // namespace

QString OwnerSection::of(const Stored& stored)
{
    if (isNonEmptyList(stored.inventory) || hasFilledValue(stored.shopInfo))
        return QString::fromLatin1(kMerchant);
    if (longerThanEmptyList(stored.instProducts) || hasFilledValue(stored.orgInfo))
        return QString::fromLatin1(kInstitution);
    return QString::fromLatin1(kMerchant);
}

QCoro::Task<ServiceOutcome<QString>> OwnerSection::detect()
{
    using Outcome = ServiceOutcome<QString>;
    LocalDb& main = LocalDb::instance();
    LocalDb& institution = LocalDb::named(LocalDb::kInstitutionStore);
    const std::pair<LocalDb*, std::string> entries[] = {{&main, LedgioDataManager::kInventory},
                                                        {&main, LedgioDataManager::kShopInfo},
                                                        {&institution, "inst_products"},
                                                        {&institution, "org_info"}};
    // Filled in the order of entries, which is also the field order of Stored; change all three
    // together, because every field has the same type.
    std::optional<std::string> texts[std::size(entries)];
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        auto read = co_await outcomeOfRead(entries[i].first->getString(entries[i].second));
        if (!read.ok())
            co_return Outcome::failedAs(read);
        texts[i] = std::move(*read.value);
    }
    co_return Outcome::done(of(Stored{texts[0], texts[1], texts[2], texts[3]}));
}

}  // namespace ledgio
