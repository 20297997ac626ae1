/*
 * Sets the supplier's columns for the shared party model and keeps the money summary beside the
 * rows.
 */
#include "merchant/supplier_list_model.h"

namespace ledgio {

SupplierListModel::SupplierListModel(RecordList& suppliers, QString language, QString currency, QObject* parent)
    : PartyListModel(suppliers,
                     Setup{PartyRecord::Kind::Supplier,
                           {{Cell::Name, "name"},
                            {Cell::Phone, "shop_phone"},
                            {Cell::Total, "total_debts"},
                            {Cell::LastPayment, "last_payment"},
                            {Cell::Actions, "actions"}},
                           "🚚",
                           nullptr,
                           nullptr,
                           false},
                     std::move(language), std::move(currency), parent)
{
    // Called here because a virtual call from the base's constructor would not reach this class's
    // rowsRead().
    reload();
}

void SupplierListModel::rowsRead(std::vector<Row>& rows, const DateTime& now)
{
    // Renewed along with the rows, so both describe the same state.
    m_summary = SupplierRecord::summarize(parties());
}

}  // namespace ledgio
