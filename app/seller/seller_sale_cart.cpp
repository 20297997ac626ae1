/*
 * Keeps the lines of a sale being put together and decides whether a change to them is allowed. An
 * add reads the typed quantity, checks it against the stock and then the totals, and touches the
 * lines only after every check has passed. The add sheet and the plus step share one totals check,
 * which works out the sale as it would be after the change.
 */
#include "seller/seller_sale_cart.h"

#include "core/number_text.h"

#include <cmath>

namespace ledgio {

std::array<bool, 3> SellerSaleCart::tierChips(const SellerProduct& product)
{
    // Prices 10, 12, 10 offer the first two tiers; 10, 10, 8 offer the first and the third.
    return {true, product.price2 != product.price1,
            product.price3 != product.price1 && product.price3 != product.price2};
}

double SellerSaleCart::tierPrice(const SellerProduct& product, int tier)
{
    switch (tier) {
    case 1:
        return product.price2;
    case 2:
        return product.price3;
    default:
        return product.price1;
    }
}

std::optional<double> SellerSaleCart::typedPrice(const QString& text)
{
    return readTypedNumber(text, NumberField::NonNegative).value;
}

double SellerSaleCart::typedQuantity(const QString& text, bool fractional)
{
    // A negative quantity reads as typed, so that adding refuses it.
    const TypedNumber typed = readTypedNumber(text);
    // For a product in whole units "2.7" becomes 2 and "0.4" becomes 0, which add then ignores.
    if (!typed.value)
        return 1.0;
    // Whole units: a fraction from elsewhere is cut to whole units.
    return fractional ? *typed.value : std::trunc(*typed.value);
}


double SellerSaleCart::total() const
{
    return linesTotal(m_lines);
}

std::optional<std::size_t> SellerSaleCart::lineOf(const QString& productId) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].productId == productId)
            return i;
    }
    return std::nullopt;
}

double SellerSaleCart::inCart(const QString& productId) const
{
    const auto at = lineOf(productId);
    return at ? m_lines[*at].qty : 0.0;
}

double SellerSaleCart::leftOf(const SellerProduct& product) const
{
    return product.available - inCart(product.id);
}

bool SellerSaleCart::canOpenSheet(const SellerProduct& product) const
{
    return product.available > 0.0 && leftOf(product) > 0.0;
}

// With a position, lineTotal stands in for that line's present total; without one it counts as an
// extra line. For lines of 10 and 20, a new total of 35 at position 1 makes 45.
bool SellerSaleCart::totalsFit(std::optional<std::size_t> position, double lineTotal) const
{
    if (!withinNumberLimit(centsExact(lineTotal)))
        return false;
    CentSum sum;
    sum.add(lineTotal);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!position || i != *position)
            sum.add(m_lines[i].total());
    }
    return withinNumberLimit(sum.value());
}

SellerSaleCart::AddOutcome SellerSaleCart::add(const SellerProduct& product, double inCartAtOpen,
                                               const QString& quantityText, double price)
{
    const double quantity = typedQuantity(quantityText, product.fractional);
    // Written as negated comparisons so that a NaN, for which every comparison is false, is
    // ignored as well.
    if (product.fractional ? !(quantity > 0.0) : !(quantity >= 1.0))
        return AddOutcome::Ignored;
    if (quantity > product.available - inCartAtOpen)
        return AddOutcome::OutOfStock;
    if (!std::isfinite(price) || price < 0.0)
        return AddOutcome::Ignored;
    const auto at = lineOf(product.id);
    // Built on the quantity at opening, not the line's present one: opened with 2 in the cart,
    // typing 3 sets the line to 5, and the new price applies to all 5.
    const double newQty = at ? inCartAtOpen + quantity : quantity;
    if (!totalsFit(at, newQty * price))
        return AddOutcome::TooLarge;
    if (at) {
        m_lines[*at].qty = newQty;
        m_lines[*at].unitPrice = price;
    } else {
        SellerSaleLine line;
        line.productId = product.id;
        line.code = product.code;
        line.name = product.name;
        line.qty = quantity;
        line.unitPrice = price;
        line.maxQty = product.available;
        m_lines.push_back(std::move(line));
    }
    return AddOutcome::Added;
}

NumberProblem SellerSaleCart::addProblem(const SellerProduct& product, double inCartAtOpen, double quantity,
                                         double price) const
{
    // Works out the line as add does, so the warning while typing agrees with the totals check of
    // the add itself.
    const auto at = lineOf(product.id);
    const double newQty = at ? inCartAtOpen + quantity : quantity;
    return totalsFit(at, newQty * price) ? NumberProblem::None : NumberProblem::TooLarge;
}

bool SellerSaleCart::increase(std::size_t position)
{
    if (position >= m_lines.size())
        return false;
    SellerSaleLine& line = m_lines[position];
    // The totals are tried with the raised quantity before the line is changed, so a refused step
    // leaves the cart as it was.
    if (!(line.qty < line.maxQty) || !totalsFit(position, (line.qty + 1.0) * line.unitPrice))
        return false;
    line.qty += 1.0;
    return true;
}

void SellerSaleCart::decrease(std::size_t position)
{
    if (position >= m_lines.size())
        return;
    // A line of 1.5 drops to 0.5, and the next step removes it, so no line is lowered to 0 or
    // less.
    if (m_lines[position].qty > 1.0)
        m_lines[position].qty -= 1.0;
    else
        remove(position);
}

void SellerSaleCart::remove(std::size_t position)
{
    if (position < m_lines.size())
        m_lines.erase(m_lines.begin() + std::ptrdiff_t(position));
}

}  // namespace ledgio
