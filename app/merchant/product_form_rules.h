#pragma once

#include "merchant/inventory_item.h"
#include "core/json.h"

#include <QString>

#include <optional>

namespace ledgio {

// What saving the product form does to the list: the checks of the stock
// rules in their order, with the quantity read as a count of whole units.
class ProductFormRules
{
public:
    struct Outcome
    {
        enum class Kind { Nothing, Refused, Saved };
        Kind kind = Kind::Nothing;
        QString messageKey;  // Refused by a rule of the text table
        QString message;     // Refused with a text of its own (a number refused as typed)
        ProductNumberField field = ProductNumberField::None;  // the number field refused, if any
        std::size_t position = 0;  // Saved: where the product now stands
    };

    // The quantity typed: blank reads 0, "5.5" and "٥٫٥" read 5; nothing
    // when the text is not a number or is beyond the number limit.
    static std::optional<std::int64_t> quantityOf(const QString& text);

    // Checks the form and, when it passes, appends the new product or puts
    // it in place of the edited one. Nothing at all for a form without a
    // name; the list is unchanged unless the outcome is Saved.
    static Outcome save(RecordList& items, const ProductForm& form, std::optional<std::size_t> editedPosition,
                        const QString& lang);

    static QString quantityNotNumber(const QString& lang);
};

}  // namespace ledgio
