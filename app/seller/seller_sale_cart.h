#pragma once

#include "seller/seller_data_source.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace ledgio {

// The cart of one new sale at the cash register and the rules of its add
// sheet: which price tiers are offered, how the typed price and quantity
// are read, what stock is left beside the cart, and the steps of a line.
// Quantities are whole; a price or quantity that is not a finite number
// never reaches a line.
class SellerSaleCart
{
public:
    // Which of the three tier chips the sheet shows: tier 1 always, tier 2
    // when it differs from tier 1, tier 3 when it differs from both.
    static std::array<bool, 3> tierChips(const SellerProduct& product);
    static double tierPrice(const SellerProduct& product, int tier);  // tier 0, 1 or 2

    // A price typed in the sheet: a finite number of 0 or more within the
    // number limit; nothing for anything else (the chosen price stays).
    static std::optional<double> typedPrice(const QString& text);
    // The quantity typed in the sheet: blank or no number counts as 1. A
    // product sold in whole units takes whole units; one sold in fractions
    // of its unit (2.5 kg) takes the fraction.
    static double typedQuantity(const QString& text, bool fractional = false);


    const std::vector<SellerSaleLine>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.empty(); }
    // The sum of the line totals.
    double total() const;

    // The quantity of the product's line, 0 without one.
    double inCart(const QString& productId) const;
    // What the sheet may still add: on hand less what the cart holds.
    double leftOf(const SellerProduct& product) const;
    // The sheet opens only while something is on hand and left beside the cart.
    bool canOpenSheet(const SellerProduct& product) const;

    enum class AddOutcome {
        Ignored,     // a quantity below 1 (of a fractional product, 0): nothing happens
        OutOfStock,  // more than was left when the sheet opened
        TooLarge,    // the line or the sale total would pass the number limit
        Added,
    };
    // The sheet's add: `inCartAtOpen` is what the cart held of the product
    // when the sheet opened. A product already in the cart gets that plus the
    // new quantity at the new price on its line; its maximum stays.
    AddOutcome add(const SellerProduct& product, double inCartAtOpen, const QString& quantityText, double price);
    // What the sheet's add of `quantity` at `price` would make: TooLarge when
    // the product's line or the sale's total would reach 10^12, None
    // otherwise. The sheet asks it as the fields are typed.
    NumberProblem addProblem(const SellerProduct& product, double inCartAtOpen, double quantity, double price) const;

    // Plus stops at the line's maximum (false when nothing changed).
    bool increase(std::size_t position);
    // Minus lowers by 1; at 1 or below the line goes.
    void decrease(std::size_t position);
    void remove(std::size_t position);
    void clear() { m_lines.clear(); }

private:
    std::optional<std::size_t> lineOf(const QString& productId) const;
    bool totalsFit(std::optional<std::size_t> position, double lineTotal) const;

    std::vector<SellerSaleLine> m_lines;
};

}  // namespace ledgio
