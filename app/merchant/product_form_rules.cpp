/*
 * Decides whether a filled product form may enter the stock list, and puts it there. Saving runs
 * its checks in a fixed order (name, numbers, price rule, quantity, duplicate), and the first that
 * fails ends the call, so one refusal is reported at a time. The list is touched only after the
 * last check.
 */
#include "merchant/product_form_rules.h"

#include "l10n/app_localizations.h"
#include "core/number_text.h"

namespace ledgio {

TypedWholeNumber ProductFormRules::quantityOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {0, NumberProblem::None};
    return readTypedWholeNumber(text, NumberField::NonNegative);
}

QString ProductFormRules::quantityNotNumber(const QString& lang)
{
    return LedgioLocalizations::t(lang, QStringLiteral("product_form.quantity_not_number"));
}

ProductFormRules::Outcome ProductFormRules::save(RecordList& items, const ProductForm& form,
                                                 std::optional<std::size_t> editedPosition, const QString& lang)
{
    Outcome outcome;
    // The outcome is still Nothing here, so the caller can tell a nameless form from a refused
    // one.
    if (!InventoryItem::hasName(form))
        return outcome;
    if (const ProductNumberRefusal refusal = InventoryItem::refusedNumber(form);
        refusal.problem != NumberProblem::None) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.message = numberProblemText(refusal.problem, lang);
        outcome.field = refusal.field;
        return outcome;
    }
    if (auto error = InventoryItem::priceError(form)) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.messageKey = *error;
        return outcome;
    }
    const TypedWholeNumber quantity = quantityOf(form.quantity);
    if (!quantity.value) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.message = quantity.problem == NumberProblem::NotANumber ? quantityNotNumber(lang)
                                                                       : numberProblemText(quantity.problem, lang);
        outcome.field = ProductNumberField::Quantity;
        return outcome;
    }
    // A position past the end of the list is dropped, and the form is then saved as a new product.
    // This has to come before the duplicate check and the indexing below, which both use the
    // position.
    if (editedPosition && *editedPosition >= items.size())
        editedPosition.reset();
    if (InventoryItem::isDuplicate(items, form, editedPosition)) {
        outcome.kind = Outcome::Kind::Refused;
        outcome.messageKey = QStringLiteral("duplicate_item");
        return outcome;
    }
    // The quantity goes on as the number that was read, so a blank field reaches build as "0".
    ProductForm whole = form;
    whole.quantity = QString::number(*quantity.value);
    // This points into the list, so it must be used before the list changes; build is done with it
    // before either branch writes.
    const Record* edited = editedPosition ? &items[*editedPosition] : nullptr;
    Record item = InventoryItem::build(whole, edited);
    if (editedPosition) {
        items[*editedPosition] = std::move(item);
        outcome.position = *editedPosition;
    } else {
        items.push_back(std::move(item));
        outcome.position = items.size() - 1;
    }
    outcome.kind = Outcome::Kind::Saved;
    return outcome;
}

}  // namespace ledgio
