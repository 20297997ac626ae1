#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/number_text.h"
#include "merchant/inventory_item.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ledgio {

// The working state of the purchase order editor and every rule behind it:
// opening an order, the product search, the add-line and new-product
// sheets, the line fields and the save, which for a received order moves
// stock and supplier debt by the difference. It works on the merchant
// frame's own lists, in place.
//
// A working line is {name, qty, price, total}; the save turns it back into
// an order line {product, quantity, price, total}.
class PurchaseOrderEditor : public QObject
{
    Q_OBJECT

public:
    // Opens the order at `editIndex`, or a new order when it is absent or
    // outside the order list.
    PurchaseOrderEditor(RecordList& inventory, RecordList& suppliers, RecordList& orders,
                        std::optional<std::size_t> editIndex, QObject* parent = nullptr);

    // The order being edited, when one was loaded.
    std::optional<std::size_t> editIndex() const { return m_editIndex; }

    const RecordList& suppliers() const { return m_suppliers; }
    const QString& supplierName() const { return m_supplierName; }
    void setSupplierName(const QString& name);
    bool onCredit() const { return m_onCredit; }
    void setOnCredit(bool credit);
    const QString& openingNote() const { return m_openingNote; }

    const RecordList& lines() const { return m_lines; }
    // The lines differ from those the editor opened with.
    bool linesChanged() const { return m_lines != m_openingLines; }
    double total() const;
    static std::int64_t qtyOf(const Record& line);
    static double priceOf(const Record& line);
    std::optional<std::size_t> lineOf(const std::string& name) const;

    // --- search -------------------------------------------------------------
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // Positions of the live products whose name holds the trimmed query.
    const std::vector<std::size_t>& results() const { return m_results; }

    // --- the add-line sheet ---------------------------------------------------
    struct AddSheet
    {
        std::size_t productIndex = 0;
        std::string name;
        double buyPrice = 0.0;       // the product's buy price
        double shownPrice = 0.0;     // the price field's first value
        std::optional<std::size_t> line;  // the product's line, when it has one
        std::int64_t lineQty = 0;    // that line's quantity when the sheet opened
    };
    std::optional<AddSheet> addSheetFor(std::size_t productIndex) const;

    // A change of the lines: applied (true), or refused with the problem of
    // the number typed (None when there is nothing to tell).
    struct Change
    {
        bool applied = false;
        NumberProblem problem = NumberProblem::None;
        explicit operator bool() const { return applied; }
    };
    // "add": nothing when the quantity is 0 or less (the sheet stays open).
    // A quantity that is no whole number, a price that is no number or is
    // negative, and a line or order total beyond the number limit are refused
    // with their problem; numbers are read as people type them. A blank price
    // counts as the product's buy price. Empties the query once added.
    Change addFromSheet(const AddSheet& sheet, const QString& quantityText, const QString& priceText);
    // Whether the line "add" would make of `quantity` at `price` passes the
    // number limit, alone or in the order's total (TooLarge), as the sheet
    // is typed in; None when it stays below it.
    NumberProblem sheetTotalProblem(const AddSheet& sheet, std::int64_t quantity, double price) const;

    // --- the new-product sheet ------------------------------------------------
    struct NewProduct
    {
        QString name;
        QString buyPrice;
        QString sellPrice;
        QString sellPrice2;
        QString sellPrice3;
        QString lowStockThreshold;
    };
    struct NewProductOutcome
    {
        enum Kind { Nothing, Existing, Refused, Created } kind = Nothing;
        std::size_t productIndex = 0;  // Existing or Created
        QString messageKey;            // Refused by a price rule
        NumberProblem problem = NumberProblem::None;  // Refused: a number as typed
        ProductNumberField field = ProductNumberField::None;  // ... and the field it is in
    };
    // A name already held by a product (case and blanks aside, deleted
    // products included) creates nothing and names that product.
    NewProductOutcome createProduct(const NewProduct& form);
    static Record newProductRecord(const NewProduct& form);

    // --- lines --------------------------------------------------------------
    // Below 1 becomes 1. Refused when the line or order total would pass
    // the number limit.
    Change applyQty(std::size_t position, std::int64_t quantity);
    Change applyPrice(std::size_t position, double price);
    // Enter in a line field: refused with its problem when the text is no
    // whole number (quantity) or no number or a negative one (price).
    Change applyQtyText(std::size_t position, const QString& text);
    Change applyPriceText(std::size_t position, const QString& text);
    void removeLine(std::size_t position);
    void clear();

    // --- saving -------------------------------------------------------------
    // What a line's fields hold at the save; none where a field does not exist.
    struct FieldTexts
    {
        std::optional<QString> quantity;
        std::optional<QString> price;
    };
    using FieldReader = std::function<FieldTexts(const std::string& name)>;

    enum class SaveOutcome { NoItems, Refused, Saved };
    // Writes the order into the order list (a new one at the head), moving
    // stock and debt by the difference when the order was received. The
    // field texts are read with the bounds of Enter; a field that does not
    // read, or a total beyond the number limit, refuses the whole save
    // (refusal() tells which line and why) and changes nothing.
    SaveOutcome save(const FieldReader& fields, const QString& note, const QString& actor, const DateTime& now);
    struct Refusal
    {
        NumberProblem problem = NumberProblem::None;
        QString lineName;  // empty for the order total
    };
    const Refusal& refusal() const { return m_refusal; }

    // A count typed by people; nothing for anything else.
    static std::optional<std::int64_t> wholeNumber(const QString& text);

Q_SIGNALS:
    void changed();
    void queryChanged();

private:
    // TooLarge when the line at `position` (a new line when none) with
    // `lineTotal` would pass the number limit, or make the order total pass it.

    RecordList& m_inventory;
    RecordList& m_suppliers;
    RecordList& m_orders;
    std::optional<std::size_t> m_editIndex;
    QString m_supplierName;
    bool m_onCredit = false;
    QString m_openingNote;
    RecordList m_lines;
    RecordList m_openingLines;
    Refusal m_refusal;
    QString m_query;
    std::vector<std::size_t> m_results;
};

}  // namespace ledgio
