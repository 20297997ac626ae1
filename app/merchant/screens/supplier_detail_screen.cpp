/*
 * Sets up the shared party page for one supplier: PartyDetailScreen gets the supplier's rules as
 * function pointers and its texts as keys.
 */
#include "merchant/screens/supplier_detail_screen.h"

#include "merchant/supplier_record.h"

namespace ledgio {

// Setup is filled by position, so a value moved or dropped shifts those behind it. The paid entry
// comes before the owed one, here and in the two keys further down.
SupplierDetailScreen::SupplierDetailScreen(AppState& state, Record& supplier, QString currency,
                                           std::function<void()> onChanged, QWidget* parent)
    : PartyDetailScreen(state, supplier, std::move(currency), std::move(onChanged),
                        Setup{PartyRecord::Kind::Supplier,
                              &SupplierRecord::debtOf,
                              &SupplierRecord::addEntry,
                              "supplierDetailScreen",
                              {"✓", "paid_to_supplier", "paidButton"},
                              {"↑", "owed_to_supplier", "owedButton"},
                              "paid_to_supplier",
                              "owed_to_supplier",
                              nullptr,
                              "suppliers",
                              nullptr},
                        parent)
{
}

}  // namespace ledgio
