#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace ledgio {

// The rules of the shop's purchase orders (`ledgio_purchases`, newest first):
// {supplier, onCredit, note, date, status, items, total} with the lines
// {product, quantity, price, total}. Older orders hold one line at their top
// level; every reader turns it into a single line. Orders carry no
// identifier: they are addressed by their position in the list.
class PurchaseOrder
{
public:
    static constexpr char kPending[] = "pending";
    static constexpr char kReceived[] = "received";

    // The order's lines: copies of the maps of `items` when that is a list;
    // otherwise one line built from the top-level fields (product "",
    // quantity 0, price 0 and total 0 when absent).
    static RecordList linesOf(const Record& order);

    static bool isReceived(const Record& order);
    static bool isOnCredit(const Record& order);
    static double totalOf(const Record& order);
    static QString supplierOf(const Record& order);

    // A line's quantity in whole units (0 when absent); its price; its total
    // as stored, or quantity times price when it has none.
    static std::int64_t lineQuantity(const Record& line);
    static double linePrice(const Record& line);
    static double lineTotal(const Record& line);

    // The sum of `total` over the orders not received, and over the received ones.
    static double pendingTotal(const RecordList& orders);
    static double receivedTotal(const RecordList& orders);

    // 2024-03-07 09:05 for an ISO-8601 text; "" when it does not read.
    static QString dateText(const QString& iso);

    // The first non-empty phone among the suppliers named exactly like the
    // order's supplier; "" when there is none.
    static QString supplierPhone(const RecordList& suppliers, const Record& order);

    // The first product whose trimmed name equals the trimmed `name`
    // exactly (letter case counts, deleted products included).
    static std::optional<std::size_t> productByTrimmedName(const RecordList& inventory, const QString& name);

    // Adds `units` to the product's stock, written as whole units.
    static void addStock(Record& product, std::int64_t units);
    // Adds `amount` to a supplier's debt, written as a real.
    static void addDebt(Record& supplier, double amount);
    // The first supplier named exactly `name`.
    static std::optional<std::size_t> supplierByName(const RecordList& suppliers, const QString& name);

    // The note of the supplier's entry on receiving: the "purchases" word,
    // ": " and each line as product, " ×" and quantity, joined by "، ".
    static QString receivingNote(const Record& order, const QString& purchasesWord);

    // The product names of the order's lines that match no product of the
    // inventory (productByTrimmedName), in line order, each once.
    static QStringList missingProducts(const Record& order, const RecordList& inventory);

    // Receives the order into stock: each line's quantity goes to the product
    // of the same trimmed name; an order on credit with a supplier adds its
    // total to the first supplier of that name, with an entry dated `now`;
    // the order becomes "received" with `receivedDate` now. False, and
    // nothing changed, when the order was received already or when a line
    // names a product the inventory lacks (missingProducts).
    static bool receive(Record& order, RecordList& inventory, RecordList& suppliers, const QString& purchasesWord,
                        const DateTime& now);
};

}  // namespace ledgio
