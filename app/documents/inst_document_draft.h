#pragma once

#include "core/json.h"
#include "core/number_text.h"
#include "documents/inst_document.h"
#include "documents/inst_product.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// The rules of the document editor over its working copy of a quote or
// invoice: quantities and rates as text, the default tax rate of the
// header, the checks of a line and of a save, and the product lines of the
// simple sale and the product picker. Nothing here moves stock.
class InstDocumentDraft
{
public:
    // 2 "2", 2.5 "2.5", 19 "19": whole without decimals, else one decimal.
    static QString quantityText(double value);
    // What an input field holds for a stored number, as the chosen
    // language reads it back: "19", "7.5" ("7,5" in French); "" for 0.
    static QString fieldText(double value);
    // A typed tax rate: 0 when blank, nothing when refused (out of 0 to 100
    // or not a number).
    static std::optional<double> typedRate(const QString& text);

    // The header's default rate when tax is on and the rate reads above 0.
    static std::optional<double> defaultTaxRate(const Record& orgInfo);

    // A line as the line sheet would store it, or the text key of the refusal
    // ("pick_product", "desc_required", "qty_required").
    struct LineInput
    {
        bool product = false;
        std::optional<std::string> productId;
        QString description;
        QString qtyText;
        QString priceText;
        std::string unit;
    };
    static std::optional<QString> lineProblem(const LineInput& input);
    static InstDocLine lineOf(const LineInput& input);
    // TooLarge when the line made of the typed quantity and price, in place
    // of the line at `replaced` of `document` (or added, without one), would
    // bring the line's total or the document's total to 10^12 or beyond;
    // None otherwise, and while the texts do not read.
    static NumberProblem madeProblem(const InstDocument& document, std::optional<std::size_t> replaced,
                                     const QString& qtyText, const QString& priceText);

    // A product line of one product at its sale price.
    static InstDocLine productLine(const InstProduct& product, double qty);
    // The simple sale's tap on a product: one more on its line, or a new
    // line of 1. Answers the position of the line.
    static std::size_t addOneOf(InstDocument& document, const InstProduct& product);
    // The first `limit` products whose name or code holds the search (blank: none).
    static std::vector<InstProduct> matches(const std::vector<InstProduct>& products, const QString& search,
                                            std::size_t limit);
    // A line asks for more than the product's stock.
    static bool overStock(const InstDocLine& line, const std::vector<InstProduct>& products);

    // The key of a save refusal ("client_name", "no_lines"), none to save.
    static std::optional<QString> saveProblem(const InstDocument& document, const QString& clientName, bool simpleSale);

    // Who a save is stamped with: none for a new document; "owner" or the
    // user's name for an existing one.
    static std::optional<std::string> actorOf(bool existing, bool owner, const QString& userName);
};

}  // namespace ledgio
