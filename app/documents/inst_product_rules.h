#pragma once

#include "core/app_user.h"
#include "documents/inst_product.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// The rules of the products page: stock states, figures, search and the
// checks of the add and edit sheet.
class InstProductRules
{
public:
    enum class Stock { Out, Low, In };
    // Out at 0 or less; low above 0 and at or below a positive threshold.
    static Stock stockOf(const InstProduct& product);
    // The text-table key of the stock label; "" in stock.
    static QString stockLabelKey(Stock stock);
    // A quantity without decimals when whole, else with one: "2.5", "12".
    static QString qtyText(double qty);
    // The quantity and, when set, the unit: "12 kg".
    static QString badgeText(const InstProduct& product);
    // Whether the product's unit is a measure that is sold in fractions (a
    // weight, a volume, a length or an area: "kg", "litre", "m", "م²"…),
    // rather than counted in whole pieces. The unit is the text the owner
    // typed: its letters are compared case aside, a trailing point and a
    // plural "s" aside.
    static bool soldInFractions(const std::string& unit);

    struct Figures
    {
        int count = 0;
        double sellValue = 0;  // sell price × quantity
        double buyValue = 0;   // buy price × quantity
        double profit = 0;     // (sell − buy) × quantity
    };
    static Figures figuresOf(const std::vector<InstProduct>& products);

    // The owner and the supervisor see buy prices and what comes of them.
    static bool seesBuyValues(UserRole role);
    // Who a change of a product is stamped with: "" for the owner, the
    // user's name for others.
    static std::string editActor(UserRole role, const QString& userName);
    // Who a deletion is stamped with: "owner", or the user's name.
    static std::string deleteActor(UserRole role, const QString& userName);

    // The products whose name, code or category holds the search text
    // (case aside; blanks around it count); all of them for a blank search.
    static bool matches(const InstProduct& product, const QString& search);

    // The texts of the sheet.
    struct Input
    {
        QString name, code, category, unit, buy, sell, qty, minQty, notes;
        bool operator==(const Input&) const = default;
    };
    // The texts a sheet starts from: the product's, or empty for a new one.
    static Input inputOf(const InstProduct* existing);
    // A typed number; 0 when blank or not a number. Arabic-Indic digits and
    // a decimal comma read too.
    static double readNumber(const QString& text);
    // The text-table key of the first refusal; "" when the input may be saved.
    // `editedId` is the id of the product being edited, none for a new one.
    static QString refusalOf(const Input& input, const std::vector<InstProduct>& loaded,
                             const std::optional<std::string>& editedId);
    // The product with the input written over it (texts trimmed, blank
    // numbers 0, quantities never below 0).
    static InstProduct applied(InstProduct product, const Input& input);
};

}  // namespace ledgio
