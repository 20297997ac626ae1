#pragma once

#include "core/number_text.h"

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

    // The quantity typed, a count of units taken into stock: blank reads 0;
    // a fraction ("5.5", "٥٫٥"), a negative number, a text that is not a
    // number or one beyond the number limit is refused with its reason,
    // never cut or stored as 0.
    static TypedWholeNumber quantityOf(const QString& text);

    // Checks the form and, when it passes, appends the new product or puts
    // it in place of the edited one. Nothing at all for a form without a
    // name; the list is unchanged unless the outcome is Saved.
    static Outcome save(RecordList& items, const ProductForm& form, std::optional<std::size_t> editedPosition,
                        const QString& lang);

    static QString quantityNotNumber(const QString& lang);
};

}  // namespace ledgio
