#pragma once

#include "core/json.h"
#include "core/number_text.h"
#include "core/record_fields.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ledgio {

// What the product form holds when it is saved, each field as typed.
struct ProductForm
{
    QString name;
    QString barcode;
    QString buyPrice;
    QString sellPrice;
    QString sellPrice2;
    QString sellPrice3;
    QString quantity;
    QString lowStockThreshold;
    QString imagePath;  // empty: no picture
};

// The number fields of the product form, to tell which one a refusal is about.
enum class ProductNumberField { None, BuyPrice, SellPrice, SellPrice2, SellPrice3, Quantity, LowStockThreshold };

struct ProductNumberRefusal
{
    ProductNumberField field = ProductNumberField::None;
    NumberProblem problem = NumberProblem::None;
};

// The rules shared by every reader and writer of the shop's products
// (`ledgio_inventory`): stock on hand, low stock, stock values, the price
// checks, the duplicate rule, the record an edit builds and deletion.
class InventoryItem
{
public:
    // Not in the trash: the status is not "deleted".
    static bool isLive(const Record& item);
    // `quantity` minus `sold`, in whole units; may be negative. Saturates
    // instead of wrapping when the stored counts are absurd.
    static std::int64_t stockOnHand(const Record& item);
    // Figures shown to people stay within this magnitude.
    static constexpr double kShownLimit = 1e12;
    // The stock on hand as shown: its whole units, or "—" when `quantity`,
    // `sold` or their difference is beyond kShownLimit in magnitude.
    static QString stockText(const Record& item);
    // A threshold above 0 and the stock on hand at or below it.
    static bool isLowStock(const Record& item);
    // How many products of the list are low, deleted ones included.
    static int lowStockCount(const RecordList& items);

    // Sums over the live products of price times stock on hand.
    static double valueAtBuyPrice(const RecordList& items);
    static double valueAtSellPrice(const RecordList& items);

    // The table key of the first failed price check, or nothing when the
    // prices pass. A form with no name at all is not checked here: the form
    // does nothing then (see hasName).
    static std::optional<QString> priceError(const ProductForm& form);
    // The first number of the form that is refused as typed: a buy or sale
    // price beyond the number limit, a tier 2 or 3 price or a low-stock
    // level that is no number, negative or beyond it (a level that is no
    // whole number too). Blank fields and the quantity are left to their own
    // checks; None when all pass.
    static NumberProblem numberProblem(const ProductForm& form);
    // The same, with the field it was found in.
    static ProductNumberRefusal refusedNumber(const ProductForm& form);
    static bool hasName(const ProductForm& form) { return !form.name.isEmpty(); }

    // Whether the form's name or code belongs to another product than the
    // one at `editedPosition` (none for a new product), deleted ones included.
    static bool isDuplicate(const RecordList& items, const ProductForm& form,
                            std::optional<std::size_t> editedPosition);

    // The first product whose code equals `code` exactly, deleted ones included.
    static std::optional<std::size_t> findByBarcode(const RecordList& items, const QString& code);
    // The first product whose name equals `name` exactly, compared as text
    // whatever kind the stored name has: a name stored as the number 123
    // is the product "123" a sale line names.
    static std::optional<std::size_t> findByName(const RecordList& items, const std::string& name);

    // The whole check of a save: nothing when the form does nothing (no name),
    // else "" when it may be saved, else the key of the message to show.
    static std::optional<QString> validate(const RecordList& items, const ProductForm& form,
                                           std::optional<std::size_t> editedPosition);

    // The record a save writes: a fresh map in the fixed key order that keeps
    // only `sold` of the edited product.
    static Record build(const ProductForm& form, const Record* edited);

    // Moves the product to the trash with the actor's name.
    static void markDeleted(Record& item, const std::string& actor);
};

}  // namespace ledgio
