/*
 * Turns typed text into document lines and rates, and answers whether a line or a document may be
 * kept. The functions hold no state: the caller passes in the working document, the products and
 * the texts, and addOneOf alone changes a document it is given. For a typed line, lineProblem
 * comes first, madeProblem then checks the size of the result, and lineOf builds the line. All
 * three read the texts with the same number rules, so what was checked is what gets stored.
 */
#include "documents/inst_document_draft.h"

#include "core/number_text.h"

#include <cmath>

namespace ledgio {

QString InstDocumentDraft::quantityText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Below 1e15 a whole double converts to qint64 exactly. Larger whole values take the decimal
    // form, and fractions are rounded for display: 2.46 shows as "2.5", so this text should not be
    // read back as the quantity.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 1);
}

QString InstDocumentDraft::fieldText(double value)
{
    // Zero becomes a blank field, which typedRate reads back as 0, so an untaxed document survives
    // opening and saving.
    if (!std::isfinite(value) || value == 0)
        return {};
    return editableNumber(value);
}

std::optional<double> InstDocumentDraft::typedRate(const QString& text)
{
    // Blank is settled before the number reader sees it: clearing the field means no tax, not a
    // refusal.
    if (text.trimmed().isEmpty())
        return 0.0;
    return readTypedNumber(text, NumberField::Rate).value;
}

std::optional<double> InstDocumentDraft::defaultTaxRate(const Record& orgInfo)
{
    if (!orgInfo.is_object())
        return std::nullopt;
    // A missing key or a value that is not a text reads as blank, so a numeric 1 under
    // "taxEnabled" does not switch the tax on.
    auto text = [&](const char* key) {
        const auto it = orgInfo.find(key);
        return it != orgInfo.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
    };
    if (text("taxEnabled") != QLatin1String("1"))
        return std::nullopt;
    const TypedNumber rate = readTypedNumber(text("defaultTaxRate"), NumberField::Rate);
    if (!rate.value || *rate.value <= 0)
        return std::nullopt;
    return rate.value;
}

std::optional<QString> InstDocumentDraft::lineProblem(const LineInput& input)
{
    if (input.product && (!input.productId || input.productId->empty()))
        return QStringLiteral("pick_product");
    if (input.description.trimmed().isEmpty())
        return QStringLiteral("desc_required");
    // An unreadable quantity falls to 0 and is refused with the same key as a typed 0.
    if (!(readTypedNumber(input.qtyText, NumberField::NonNegative).value.value_or(0) > 0))
        return QStringLiteral("qty_required");
    // A blank price is allowed and lineOf stores it as 0; only a text that does not read is
    // refused.
    if (!input.priceText.trimmed().isEmpty() && !readTypedNumber(input.priceText, NumberField::NonNegative).value)
        return QStringLiteral("price_invalid");
    return std::nullopt;
}

// Checks nothing itself: a quantity or price that does not read becomes 0, so lineProblem has to
// pass first. A service line drops any product id left in the input.
InstDocLine InstDocumentDraft::lineOf(const LineInput& input)
{
    InstDocLine line;
    line.kind = input.product ? "product" : "service";
    line.productId = input.product ? input.productId : std::nullopt;
    line.description = input.description.trimmed().toStdString();
    line.qty = readTypedNumber(input.qtyText, NumberField::NonNegative).value.value_or(0);
    line.unitPrice = readTypedNumber(input.priceText, NumberField::NonNegative).value.value_or(0);
    line.unit = input.unit;
    return line;
}

NumberProblem InstDocumentDraft::madeProblem(const InstDocument& document, std::optional<std::size_t> replaced,
                                            const QString& qtyText, const QString& priceText)
{
    const auto qty = readTypedNumber(qtyText, NumberField::NonNegative).value;
    const auto price = priceText.trimmed().isEmpty() ? std::optional<double>(0.0)
                                                     : readTypedNumber(priceText, NumberField::NonNegative).value;
    // Texts that do not read are reported by lineProblem, so no size problem is raised for them
    // here.
    if (!qty || !price)
        return NumberProblem::None;
    InstDocLine line;
    line.qty = *qty;
    line.unitPrice = *price;
    if (!withinNumberLimit(line.amount()))
        return NumberProblem::TooLarge;
    // Tried on a copy, leaving the working document alone. The total includes tax, so a line can
    // pass by itself and still fail here: 900 billion at 19 percent comes to 1071 billion, over
    // the limit.
    InstDocument made = document;
    if (replaced && *replaced < made.lines.size())
        made.lines[*replaced] = line;
    else
        made.lines.push_back(line);
    return withinNumberLimit(made.total()) ? NumberProblem::None : NumberProblem::TooLarge;
}

// Name, unit and price are copied into the line, so a later change to the product does not alter
// the document.
InstDocLine InstDocumentDraft::productLine(const InstProduct& product, double qty)
{
    InstDocLine line;
    line.kind = "product";
    line.description = product.name;
    line.productId = product.id;
    line.qty = qty;
    line.unit = product.unit;
    line.unitPrice = product.sellPrice;
    return line;
}

std::size_t InstDocumentDraft::addOneOf(InstDocument& document, const InstProduct& product)
{
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        InstDocLine& line = document.lines[i];
        // The first line of that product takes the extra one and keeps its own price, even if the
        // product's price has changed since.
        if (line.kind == "product" && line.productId && *line.productId == product.id) {
            line.qty += 1;
            return i;
        }
    }
    document.lines.push_back(productLine(product, 1));
    return document.lines.size() - 1;
}

std::vector<InstProduct> InstDocumentDraft::matches(const std::vector<InstProduct>& products, const QString& search,
                                                    std::size_t limit)
{
    const QString wanted = search.trimmed().toLower();
    std::vector<InstProduct> found;
    // Every name contains the empty text, so without this return a blank search would list
    // products up to the limit.
    if (wanted.isEmpty())
        return found;
    for (const auto& product : products) {
        if (found.size() >= limit)
            break;
        if (QString::fromStdString(product.name).toLower().contains(wanted)
            || QString::fromStdString(product.code).toLower().contains(wanted))
            found.push_back(product);
    }
    return found;
}

bool InstDocumentDraft::overStock(const InstDocLine& line, const std::vector<InstProduct>& products)
{
    if (!line.productId)
        return false;
    for (const auto& product : products) {
        // Asking for exactly the stock is allowed: 5 of 5 passes, 6 does not. A product that is
        // not in the list never counts as over.
        if (product.id == *line.productId)
            return line.qty > product.qty;
    }
    return false;
}

std::optional<QString> InstDocumentDraft::saveProblem(const InstDocument& document, const QString& clientName, bool simpleSale)
{
    if (!simpleSale && clientName.trimmed().isEmpty())
        return QStringLiteral("client_name");
    if (document.lines.empty())
        return QStringLiteral("no_lines");
    return std::nullopt;
}

// No value and an empty name differ: an existing document saved under a blank user name still
// passes an actor, so upsert stamps the change.
std::optional<std::string> InstDocumentDraft::actorOf(bool existing, bool owner, const QString& userName)
{
    if (!existing)
        return std::nullopt;
    return owner ? std::string("owner") : userName.toStdString();
}

}  // namespace ledgio
