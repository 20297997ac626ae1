/*
 * Answers questions about a store's keys from fixed tables: which kind of value a key holds, which
 * counters number its records, and which companion keys stand beside a list. kindOf is the centre:
 * it recognises companion keys by suffix or infix, using the other lookups, before it turns to the
 * store's own table. holds then checks a text against the kind found. Nothing here changes at run
 * time, and the spans and field names given back point into constants.
 */
#include "core/store_keys.h"

#include "core/json.h"
#include "core/local_db.h"
#include "core/number_text.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace ledgio::StoreKeys {

namespace {

using Entry = std::pair<std::string_view, Kind>;

// The main store: the shop's lists, the application's own keys, the
// seller register of a shop, and the older copies moved out of the
// preferences once.
constexpr std::array kMain{
    Entry{"ledgio_inventory", Kind::Records},
    Entry{"ledgio_customers", Kind::Records},
    Entry{"ledgio_suppliers", Kind::Records},
    Entry{"ledgio_sales", Kind::Records},
    Entry{"ledgio_purchases", Kind::Records},
    Entry{"ledgio_expenses", Kind::Records},
    Entry{"ledgio_employees", Kind::Records},
    Entry{"ledgio_cash_transactions", Kind::Records},
    Entry{"ledgio_shopinfo", Kind::Map},
    Entry{"ledgio_invoice_seq", Kind::Number},
    Entry{"ledgio_inv_lock", Kind::Map},
    Entry{"ledgio_profile_avatar", Kind::Base64},
    Entry{"ledgio_app_users", Kind::Records},
    Entry{"seller_returns", Kind::Records},
    Entry{"seller_cash_sessions", Kind::Records},
    Entry{"personal_transactions", Kind::Records},
    Entry{"personal_budget", Kind::Number},
    Entry{"inst_employees", Kind::Records},
    Entry{"inst_expenses", Kind::Records},
    Entry{"ledgio_cashbox", Kind::AnyJson},
    Entry{"institution_employees", Kind::AnyJson},
    Entry{"institution_expenses", Kind::AnyJson},
    Entry{"inst_contracts", Kind::AnyJson},
    Entry{"inst_banks", Kind::AnyJson},
    Entry{"inst_assets", Kind::AnyJson},
};

constexpr std::array kPersonal{
    Entry{"debts", Kind::Records},
    Entry{"debt_payments", Kind::Records},
    Entry{"persons", Kind::Records},
    Entry{"transactions", Kind::Records},
    Entry{"budget", Kind::Number},
};

constexpr std::array kInstitution{
    Entry{"employees", Kind::Records},
    Entry{"expenses", Kind::Records},
    Entry{"contracts", Kind::Records},
    Entry{"banks", Kind::Records},
    Entry{"assets", Kind::Records},
    Entry{"org_info", Kind::Map},
    Entry{"inst_contract_expenses", Kind::Records},
    Entry{"inst_documents", Kind::Records},
    Entry{"inst_products", Kind::Records},
    Entry{"seller_returns", Kind::Records},
    Entry{"seller_cash_sessions", Kind::Records},
};

template <std::size_t N>
std::optional<Kind> find(const std::array<Entry, N>& table, std::string_view key)
{
    // Keys match whole and by exact case; the tables are short enough to be searched from the
    // front.
    const auto it = std::find_if(table.begin(), table.end(), [key](const Entry& e) { return e.first == key; });
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

bool carriesNothing(std::string_view data)
{
    // Blank text is caught here first, so a value of spaces and line breaks counts as empty before
    // any JSON is parsed.
    return data.find_first_not_of(" \t\r\n") == std::string_view::npos
           || LocalDb::isEmptyData(std::string(data));
}

bool isBase64(std::string_view data)
{
    // Padding is required: "QUI=" passes, while "QUI" is turned away by its length of 3 before any
    // decoding.
    if (data.size() % 4 != 0)
        return false;
    // Borrows the bytes without copying them, which holds because `data` outlives this call.
    const auto text = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    return QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors).decodingStatus
           == QByteArray::Base64DecodingStatus::Ok;
}

}  // namespace

// The natural keys of lists whose records carry no id.
struct NaturalKey
{
    std::string_view store;
    std::string_view list;
    std::string_view field;
};
constexpr std::array kNaturalKeys{
    NaturalKey{LocalDb::kMainStore, "ledgio_inventory", "name"},
};

std::string_view naturalKeyOf(std::string_view storeName, std::string_view key)
{
    for (const NaturalKey& natural : kNaturalKeys) {
        // Store and list must both match, since stores can share a key name: "seller_returns"
        // stands in the main store and in the institution's.
        if (natural.store == storeName && natural.list == key)
            return natural.field;
    }
    return {};
}

std::optional<NumberedList> numberedListOf(std::string_view storeName, std::string_view key)
{
    // The counter named here must be the one givenInSeries accepts, or a renumbered sale would no
    // longer be placed after the blocks other computers claimed.
    if (storeName == LocalDb::kMainStore && key == "ledgio_sales")
        return NumberedList{"invoiceSerial", "ledgio_invoice_seq"};
    return std::nullopt;
}

std::optional<MovingList> movingListOf(std::string_view storeName, std::string_view key)
{
    // The values follow the order of MovingList's fields. A sale whose record key is "42" thus
    // keeps its moves of "sold" in the slot "sale:42" of the inventory's moves.
    if (storeName == LocalDb::kMainStore && key == "ledgio_sales")
        return MovingList{"stockMoved", "items", "ledgio_inventory", "sold", "sale:"};
    return std::nullopt;
}

RecordMerge::Tie tieOf(std::string_view storeName, std::string_view key)
{
    // Taken from movingListOf, so the tie and the moves cannot name different fields.
    if (const auto moving = movingListOf(storeName, key))
        return {moving->field, moving->lines};
    return {};
}

bool givenInSeries(std::string_view storeName, std::string_view counter)
{
    return storeName == LocalDb::kMainStore && counter == "ledgio_invoice_seq";
}

std::string seriesKeyOf(std::string_view counter, std::string_view computer)
{
    // For a computer named "till1" the invoice counter gives "ledgio_invoice_seq.series.till1".
    return std::string(counter) + std::string(kSeriesInfix) + std::string(computer);
}

std::optional<std::pair<std::string_view, std::string_view>> seriesOf(std::string_view storeName, std::string_view key)
{
    // The first infix splits the key, so a computer name that contains ".series." itself still
    // comes back whole. In "ledgio_invoice_seq.series.till1" it is found at 18, and the name
    // starts at 18 + 8 = 26.
    const std::size_t at = key.find(kSeriesInfix);
    // A key that ends with the infix names no computer and is no series key.
    if (at == std::string_view::npos || at + kSeriesInfix.size() >= key.size())
        return std::nullopt;
    const std::string_view counter = key.substr(0, at);
    if (!givenInSeries(storeName, counter))
        return std::nullopt;
    // Both halves are views into `key`, so its text must outlive the result.
    return std::make_pair(counter, key.substr(at + kSeriesInfix.size()));
}

// The institution's quotes and invoices, numbered from its header.
constexpr SerialCounter kDocumentCounters[] = {{"quote", "nextQuoteSerial"}, {"", "nextSerial"}};
// Has to name every counter of kDocumentCounters: one left out could be taken back by an older
// copy of the header, and a serial given twice.
constexpr std::string_view kHeaderCounters[] = {"nextSerial", "nextQuoteSerial"};

std::optional<SerialList> serialListOf(std::string_view storeName, std::string_view key)
{
    // A document whose "docType" is "quote" is numbered from "nextQuoteSerial"; any other type
    // falls to the "" entry and "nextSerial".
    if (storeName == LocalDb::kInstitutionStore && key == "inst_documents")
        return SerialList{"serial", "docType", "org_info", kDocumentCounters};
    return std::nullopt;
}

std::span<const std::string_view> mapCountersOf(std::string_view storeName, std::string_view key)
{
    if (storeName == LocalDb::kInstitutionStore && key == "org_info")
        return kHeaderCounters;
    return {};
}

std::string removalsKeyOf(std::string_view listKey)
{
    return std::string(listKey) + std::string(kRemovalsSuffix);
}

namespace {

// The list a key kept beside it belongs to, by the key's suffix.
std::optional<std::string_view> listBefore(std::string_view key, std::string_view suffix)
{
    // `<=` also turns away the bare suffix, which would name an empty list. "ledgio_sales.removed"
    // gives "ledgio_sales", as a view into `key`.
    if (key.size() <= suffix.size() || key.substr(key.size() - suffix.size()) != suffix)
        return std::nullopt;
    return key.substr(0, key.size() - suffix.size());
}

}  // namespace

std::optional<std::string_view> listOfRemovals(std::string_view key)
{
    return listBefore(key, kRemovalsSuffix);
}

// The counts of lists that every computer moves: the shop's units sold and
// bought, the institution's units in stock.
constexpr std::string_view kShopCounters[] = {"sold", "quantity"};
constexpr std::string_view kInstitutionCounters[] = {"qty"};
struct CountedList
{
    std::string_view store;
    std::string_view list;
    std::span<const std::string_view> counters;
};
// A list added here also gains a valid moves key, because kindOf asks countersOf.
constexpr std::array kCountedLists{
    CountedList{LocalDb::kMainStore, "ledgio_inventory", kShopCounters},
    CountedList{LocalDb::kInstitutionStore, "inst_products", kInstitutionCounters},
};

std::span<const std::string_view> countersOf(std::string_view storeName, std::string_view key)
{
    for (const CountedList& counted : kCountedLists) {
        if (counted.store == storeName && counted.list == key)
            return counted.counters;
    }
    // An empty span is how callers tell that a list is not counted.
    return {};
}

std::string movesKeyOf(std::string_view listKey)
{
    return std::string(listKey) + std::string(kMovesSuffix);
}

std::optional<std::string_view> listOfMoves(std::string_view key)
{
    return listBefore(key, kMovesSuffix);
}

bool besideList(std::string_view key)
{
    // Looks at the key's form alone, without the store: a key containing ".series." counts even
    // where seriesOf would not accept its counter.
    return listOfRemovals(key).has_value() || listOfMoves(key).has_value()
           || key.find(kSeriesInfix) != std::string_view::npos;
}

std::optional<Kind> kindOf(std::string_view storeName, std::string_view key)
{
    // Companion keys come first because the store tables do not list them. Moves are known only
    // for a counted list: "ledgio_inventory.moves" is a Map, "ledgio_sales.moves" is unknown.
    if (const auto list = listOfMoves(key)) {
        if (!countersOf(storeName, *list).empty())
            return Kind::Map;
        return std::nullopt;
    }
    if (const auto list = listOfRemovals(key)) {
        // Asks again with the suffix cut off, so the recursion ends. "ledgio_sales.removed" is a
        // Map because sales are Records; a second ".removed" after it finds a Map and is unknown.
        if (kindOf(storeName, *list) == Kind::Records)
            return Kind::Map;
        return std::nullopt;
    }
    if (seriesOf(storeName, key))
        return Kind::Map;
    if (storeName == LocalDb::kMainStore)
        return find(kMain, key);
    if (storeName == LocalDb::kPersonalStore)
        return find(kPersonal, key);
    if (storeName == LocalDb::kInstitutionStore)
        return find(kInstitution, key);
    return std::nullopt;
}

bool holds(Kind kind, std::string_view data)
{
    switch (kind) {
    case Kind::Records:
    case Kind::Map: {
        // Comes before the shape check, so that "{}" passes for a list and "[]" for a map, as the
        // text of an empty value.
        if (carriesNothing(data))
            return true;
        const auto parsed = parseJson(data);
        if (!parsed)
            return false;
        if (kind == Kind::Map)
            return parsed->is_object();
        // One element that is not an object fails the whole list: "[{},1]" is refused.
        return parsed->is_array()
               && std::all_of(parsed->begin(), parsed->end(), [](const Json& e) { return e.is_object(); });
    }
    case Kind::Number: {
        if (data.empty())
            return true;
        const auto number = parseNumber(data);
        // Text that parses to infinity or to no number is refused as well.
        return number && std::isfinite(*number);
    }
    case Kind::Base64:
        return data.empty() || isBase64(data);
    case Kind::AnyJson:
        return data.empty() || parseJson(data).has_value();
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return false;
}

}  // namespace ledgio::StoreKeys
