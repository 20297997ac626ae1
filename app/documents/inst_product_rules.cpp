/*
 * Decides what the products page shows and what its sheet may save, without keeping any product
 * state. For the list it sorts a product's stock into three states, words the quantity, filters by
 * search text and adds up the figures. For the sheet the calls follow an order: inputOf() gives
 * the starting texts, refusalOf() checks what was typed, and applied() writes it over the product.
 * That order matters because readNumber() turns a refused number into 0, the same as a blank one.
 */
#include "documents/inst_product_rules.h"

#include "core/number_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ledgio {

namespace {

QString trimmedText(const std::string& text) { return QString::fromStdString(text).trimmed(); }

}  // namespace

InstProductRules::Stock InstProductRules::stockOf(const InstProduct& product)
{
    if (product.qty <= 0)
        return Stock::Out;
    // With a threshold of 5, a quantity of 5 is low and 5.5 is in stock. A threshold of 0 skips
    // the test.
    if (product.minQty > 0 && product.qty <= product.minQty)
        return Stock::Low;
    return Stock::In;
}

QString InstProductRules::stockLabelKey(Stock stock)
{
    switch (stock) {
    case Stock::Out:
        return QStringLiteral("out_of_stock");
    case Stock::Low:
        return QStringLiteral("low_stock");
    case Stock::In:
        break;
    }
    return {};
}

QString InstProductRules::qtyText(double qty)
{
    if (!std::isfinite(qty))
        return QStringLiteral("—");
    // The whole test looks at the value before rounding: 12 gives "12", 2.46 gives "2.5", and
    // 11.96 gives "12.0".
    return qty == std::trunc(qty) ? QString::number(qty, 'f', 0) : QString::number(qty, 'f', 1);
}

bool InstProductRules::soldInFractions(const std::string& unit)
{
    static const QStringList measures = {
        // Weights.
        QStringLiteral("kg"), QStringLiteral("kilo"), QStringLiteral("kilogram"), QStringLiteral("kilogramme"),
        QStringLiteral("g"), QStringLiteral("gr"), QStringLiteral("gram"), QStringLiteral("gramme"),
        QStringLiteral("t"), QStringLiteral("ton"), QStringLiteral("tonne"), QStringLiteral("lb"), QStringLiteral("oz"),
        QStringLiteral("كغ"), QStringLiteral("كلغ"), QStringLiteral("كجم"), QStringLiteral("كيلو"),
        QStringLiteral("كيلوغرام"), QStringLiteral("كيلوجرام"), QStringLiteral("غ"), QStringLiteral("غرام"),
        QStringLiteral("جرام"), QStringLiteral("طن"),
        // Volumes.
        QStringLiteral("l"), QStringLiteral("litre"), QStringLiteral("liter"), QStringLiteral("ml"), QStringLiteral("cl"),
        QStringLiteral("m3"), QStringLiteral("m³"), QStringLiteral("لتر"), QStringLiteral("ل"), QStringLiteral("مل"),
        QStringLiteral("م3"), QStringLiteral("م³"),
        // Lengths and areas.
        QStringLiteral("m"), QStringLiteral("metre"), QStringLiteral("meter"), QStringLiteral("mètre"),
        QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("km"), QStringLiteral("m2"), QStringLiteral("m²"),
        QStringLiteral("متر"), QStringLiteral("م"), QStringLiteral("سم"), QStringLiteral("مم"), QStringLiteral("كم"),
        QStringLiteral("م2"), QStringLiteral("م²"),
    };
    QString word = QString::fromStdString(unit).trimmed().toLower();
    if (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    if (measures.contains(word))
        return true;
    // "Kgs." is lowered, loses its point and then its "s" to match "kg". The length test keeps
    // two-letter words such as "ms" from being cut down to a one-letter unit.
    return word.size() > 2 && word.endsWith(QLatin1Char('s')) && measures.contains(word.chopped(1));
}

QString InstProductRules::badgeText(const InstProduct& product)
{
    const QString qty = qtyText(product.qty);
    return product.unit.empty() ? qty : qty + QLatin1Char(' ') + QString::fromStdString(product.unit);
}

InstProductRules::Figures InstProductRules::figuresOf(const std::vector<InstProduct>& products)
{
    Figures figures;
    figures.count = static_cast<int>(products.size());
    // Each product's value is its shown price times its quantity, to the
    // cent, and the values add in cents.
    CentSum sell;
    CentSum buy;
    for (const auto& product : products) {
        // A sell price of 10.50 with 3 in stock adds a value of 31.50.
        sell.add(centsExact(product.sellPrice) * product.qty);
        buy.add(centsExact(product.buyPrice) * product.qty);
    }
    figures.sellValue = sell.value();
    figures.buyValue = buy.value();
    // Taken from the two totals rather than summed product by product, so the three figures agree:
    // 120.50 less 80.25 is 40.25.
    figures.profit = CentSum().add(figures.sellValue).subtract(figures.buyValue).value();
    return figures;
}

bool InstProductRules::seesBuyValues(UserRole role)
{
    return role == UserRole::Owner || role == UserRole::Supervisor;
}

std::string InstProductRules::editActor(UserRole role, const QString& userName)
{
    return role == UserRole::Owner ? std::string() : userName.toStdString();
}

std::string InstProductRules::deleteActor(UserRole role, const QString& userName)
{
    return role == UserRole::Owner ? std::string("owner") : userName.toStdString();
}

bool InstProductRules::matches(const InstProduct& product, const QString& search)
{
    if (search.trimmed().isEmpty())
        return true;
    // Only the test for a blank search trims; the needle keeps its blanks, so "tea " finds "Tea
    // box" but not "Tea".
    const QString needle = search.toLower();
    for (const std::string* text : {&product.name, &product.code, &product.category}) {
        if (QString::fromStdString(*text).toLower().contains(needle))
            return true;
    }
    return false;
}

InstProductRules::Input InstProductRules::inputOf(const InstProduct* existing)
{
    if (!existing)
        return {};
    // Prices and the threshold leave their field blank at 0 or below, while the quantity is
    // written out whatever it is.
    const auto positive = [](double value) { return value > 0 ? editableNumber(value) : QString(); };
    return {QString::fromStdString(existing->name),
            QString::fromStdString(existing->code),
            QString::fromStdString(existing->category),
            QString::fromStdString(existing->unit),
            positive(existing->buyPrice),
            positive(existing->sellPrice),
            editableNumber(existing->qty),
            positive(existing->minQty),
            QString::fromStdString(existing->notes)};
}

double InstProductRules::readNumber(const QString& text)
{
    return readTypedNumber(text, NumberField::NonNegative).value.value_or(0.0);
}

namespace {

// A figure typed into the form that is not blank and is refused.
bool refusedNumber(const QString& text)
{
    return !text.trimmed().isEmpty() && !readTypedNumber(text, NumberField::NonNegative).value;
}

}  // namespace

QString InstProductRules::refusalOf(const Input& input, const std::vector<InstProduct>& loaded,
                                    const std::optional<std::string>& editedId)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("required_field");
    // Refused figures are caught before any is read: "abc" would otherwise count as 0 and be
    // reported as a missing price.
    if (refusedNumber(input.buy) || refusedNumber(input.sell))
        return QStringLiteral("price_invalid");
    if (refusedNumber(input.qty) || refusedNumber(input.minQty))
        return QStringLiteral("qty_invalid");
    const double buy = readNumber(input.buy);
    const double sell = readNumber(input.sell);
    // From here a blank price is 0. With a buy price of 100, selling at 100 is refused as equal,
    // and 90 or a blank as too low.
    if (!(buy > 0))
        return QStringLiteral("buy_price_required");
    if (sell == buy)
        return QStringLiteral("price_equal_error");
    if (sell < buy)
        return QStringLiteral("price_error");
    const QString lowered = name.toLower();
    const bool taken = std::any_of(loaded.begin(), loaded.end(), [&](const InstProduct& other) {
        // The product being edited is left out, or keeping its own name would count as a
        // duplicate. Both names are compared trimmed and in lower case, so " Tea" and "tea" clash.
        return (!editedId || other.id != *editedId) && trimmedText(other.name).toLower() == lowered;
    });
    if (taken)
        return QStringLiteral("duplicate_product");
    return {};
}

// Works on its own copy of the product: the id, the status and the audit members pass through
// unchanged.
InstProduct InstProductRules::applied(InstProduct product, const Input& input)
{
    product.name = input.name.trimmed().toStdString();
    product.code = input.code.trimmed().toStdString();
    product.category = input.category.trimmed().toStdString();
    product.unit = input.unit.trimmed().toStdString();
    product.buyPrice = readNumber(input.buy);
    product.sellPrice = readNumber(input.sell);
    product.qty = std::max(0.0, readNumber(input.qty));
    product.minQty = std::max(0.0, readNumber(input.minQty));
    product.notes = input.notes.trimmed().toStdString();
    return product;
}

}  // namespace ledgio
