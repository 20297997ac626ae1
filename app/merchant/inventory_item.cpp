/*
 * Works out stock, stock values and the checks behind the product form, straight from the stored
 * records. validate asks for a name, then checks the prices, then looks for a duplicate; build
 * makes the record to store. refusedNumber is a separate check that validate does not run, and it
 * gives the exact field and reason. Positions in the list identify products, so an editedPosition
 * holds only as long as the list keeps its order. Deletion stamps the record and does not take it
 * out of the list.
 */
#include "merchant/inventory_item.h"

#include "core/audit.h"
#include "core/record_fields.h"
#include "core/number_text.h"

#include <cmath>
#include <limits>

namespace ledgio {

namespace {

// A decimal field of the form, typed as people type numbers: a finite
// real within the number limit, or nothing.
std::optional<double> realField(const QString& text)
{
    return readTypedNumber(text).value;
}

// A whole-number field of the form: "5" and "٥" read 5; "5.5", letters and
// numbers beyond the number limit read nothing.
std::optional<std::int64_t> integerField(const QString& text)
{
    return readTypedWholeNumber(text).value;
}

}  // namespace

bool InventoryItem::isLive(const Record& item)
{
    return !Audit::isDeleted(item);
}

std::int64_t InventoryItem::stockOnHand(const Record& item)
{
    const std::int64_t quantity = wholeNumberOf(item, "quantity");
    const std::int64_t sold = wholeNumberOf(item, "sold");
    std::int64_t stock = 0;
    // A sold count below 0 can only push the result past the top, any other past the bottom: the
    // largest quantity with -1 sold gives the largest value instead of wrapping to a negative one.
    if (__builtin_sub_overflow(quantity, sold, &stock))
        return sold < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return stock;
}

QString InventoryItem::stockText(const Record& item)
{
    const auto bounded = [](double value) { return std::isfinite(value) && std::fabs(value) <= kShownLimit; };
    const double quantity = std::trunc(numberOf(item, "quantity"));
    const double sold = std::trunc(numberOf(item, "sold"));
    // The difference is tested too: a quantity of 900 billion and -900 billion sold each fit, but
    // their difference of 1.8 trillion does not, so a dash is shown.
    if (!bounded(quantity) || !bounded(sold) || !bounded(quantity - sold))
        return QStringLiteral("—");
    return QString::number(stockOnHand(item));
}

bool InventoryItem::isLowStock(const Record& item)
{
    const double threshold = numberOf(item, "lowStockThreshold");
    // A threshold of 0 turns the warning off; with 5, a stock of 5 or less is low, and so is a
    // stock below 0.
    return threshold > 0 && static_cast<double>(stockOnHand(item)) <= threshold;
}

int InventoryItem::lowStockCount(const RecordList& items)
{
    int count = 0;
    for (const auto& item : items) {
        if (isLowStock(item))
            ++count;
    }
    return count;
}

double InventoryItem::valueAtBuyPrice(const RecordList& items)
{
    CentSum sum;
    for (const auto& item : items) {
        // Stock below 0 counts against the sum: a quantity of 5 with 7 sold takes off twice the
        // price.
        if (isLive(item))
            sum.add(centsExact(numberOf(item, "buyPrice")) * static_cast<double>(stockOnHand(item)));
    }
    return sum.value();
}

double InventoryItem::valueAtSellPrice(const RecordList& items)
{
    CentSum sum;
    for (const auto& item : items) {
        if (isLive(item))
            sum.add(centsExact(numberOf(item, "sellPrice")) * static_cast<double>(stockOnHand(item)));
    }
    return sum.value();
}

std::optional<QString> InventoryItem::priceError(const ProductForm& form)
{
    // A blank or unreadable price becomes 0, so a missing buy price fails the first test and a
    // missing sale price ends as price_error.
    const double buy = realField(form.buyPrice).value_or(0.0);
    const double sell = realField(form.sellPrice).value_or(0.0);
    if (!(buy > 0))
        return QStringLiteral("buy_price_required");
    // With a buy price of 10, a sale price of 12 passes, 10 gives price_equal_error and 8 gives
    // price_error.
    if (sell > buy)
        return std::nullopt;
    if (sell == buy)
        return QStringLiteral("price_equal_error");
    return QStringLiteral("price_error");
}

NumberProblem InventoryItem::numberProblem(const ProductForm& form)
{
    return refusedNumber(form).problem;
}

ProductNumberRefusal InventoryItem::refusedNumber(const ProductForm& form)
{
    using Field = ProductNumberField;
    // The buy and first sale prices: a blank one is told by priceError,
    // anything else typed and refused by its own reason.
    for (const auto& [text, field] : {std::pair{&form.buyPrice, Field::BuyPrice}, std::pair{&form.sellPrice, Field::SellPrice}}) {
        const NumberProblem problem = readTypedNumber(*text, NumberField::NonNegative).problem;
        if (problem != NumberProblem::None && problem != NumberProblem::Blank)
            return {field, problem};
    }
    for (const auto& [text, field] :
         {std::pair{&form.sellPrice2, Field::SellPrice2}, std::pair{&form.sellPrice3, Field::SellPrice3}}) {
        // Read without the non-negative mode, so the sign is tested separately below.
        const TypedNumber typed = readTypedNumber(*text);
        if (typed.problem != NumberProblem::None && typed.problem != NumberProblem::Blank)
            return {field, typed.problem};
        if (typed.value && *typed.value < 0)
            return {field, NumberProblem::Negative};
    }
    const TypedWholeNumber level = readTypedWholeNumber(form.lowStockThreshold);
    if (level.problem != NumberProblem::None && level.problem != NumberProblem::Blank)
        return {Field::LowStockThreshold, level.problem};
    // A level of 0 passes here; build then leaves it out of the record.
    if (level.value && *level.value < 0)
        return {Field::LowStockThreshold, NumberProblem::Negative};
    return {};
}

bool InventoryItem::isDuplicate(const RecordList& items, const ProductForm& form,
                                std::optional<std::size_t> editedPosition)
{
    const QString nameKey = form.name.trimmed().toLower();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (fieldText(items[i], "name").trimmed().toLower() == nameKey) {
            // For a new product editedPosition is empty and differs from every index, so a name
            // match counts at once.
            if (i != editedPosition)
                return true;
            break;
        }
    }
    const QString code = form.barcode.trimmed();
    // Products without a code do not clash with one another.
    if (code.isEmpty())
        return false;
    const auto match = findByBarcode(items, code);
    return match && *match != editedPosition;
}

std::optional<std::size_t> InventoryItem::findByBarcode(const RecordList& items, const QString& code)
{
    if (code.isEmpty())
        return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (fieldText(items[i], "barcode") == code)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> InventoryItem::findByName(const RecordList& items, const std::string& name)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].is_object()) {
            const auto it = items[i].find("name");
            // A missing or null name matches nothing, not even an empty name.
            if (it != items[i].end() && !it->is_null() && textFormOf(items[i], "name") == name)
                return i;
        }
    }
    return std::nullopt;
}

std::optional<QString> InventoryItem::validate(const RecordList& items, const ProductForm& form,
                                               std::optional<std::size_t> editedPosition)
{
    if (!hasName(form))
        return std::nullopt;
    // Prices come first, so a form with a bad price and a taken name reports the price.
    if (auto error = priceError(form))
        return error;
    if (isDuplicate(items, form, editedPosition))
        return QStringLiteral("duplicate_item");
    return QString();
}

Record InventoryItem::build(const ProductForm& form, const Record* edited)
{
    Record item = Json::object();
    // The name is kept as typed, spaces included; isDuplicate trims both sides when it compares.
    item["name"] = toStd(form.name);
    item["barcode"] = toStd(form.barcode.trimmed());
    const std::pair<const char*, const QString*> prices[] = {
        {"buyPrice", &form.buyPrice},
        {"sellPrice", &form.sellPrice},
        {"sellPrice2", &form.sellPrice2},
        {"sellPrice3", &form.sellPrice3},
    };
    for (const auto& [key, text] : prices) {
        // A blank or unreadable price leaves its key out instead of storing 0.
        if (const auto value = realField(*text))
            item[key] = *value;
    }
    item["quantity"] = integerField(form.quantity).value_or(0);
    // The count sold is kept as it was stored, integer or real.
    const Json* sold = nullptr;
    if (edited && edited->is_object()) {
        const auto it = edited->find("sold");
        // A count stored as text or null is not carried over; the new record then starts at 0.
        if (it != edited->end() && it->is_number())
            sold = &*it;
    }
    item["sold"] = sold ? *sold : Json(0);
    const auto threshold = integerField(form.lowStockThreshold);
    // isLowStock ignores levels of 0 or less, so just those above 0 are written.
    if (threshold && *threshold > 0)
        item["lowStockThreshold"] = *threshold;
    if (!form.imagePath.isEmpty())
        item["imagePath"] = toStd(form.imagePath);
    return item;
}

void InventoryItem::markDeleted(Record& item, const std::string& actor)
{
    // build writes no identifier, so a product may reach this point without one.
    Audit::ensureId(item);
    Audit::stampDeleted(item, actor, Audit::kDeleted);
}

}  // namespace ledgio
