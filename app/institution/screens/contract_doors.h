#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace ledgio {

class RecordLists;

// The screens the contract detail opens that live elsewhere: the deal
// expenses and the deal report of a contract (owner only), and the official
// invoice of one of its payments. Left empty, the deal expenses and the deal
// report open this folder's own pages; the official invoice a placeholder.
struct ContractDoors
{
    // The page of the deal expenses, or of the deal report, of the contract
    // with that id; it saves through the same lists.
    std::function<QWidget*(RecordLists& lists, const std::string& contractId)> dealExpenses;
    std::function<QWidget*(RecordLists& lists, const std::string& contractId)> dealReport;
    // Issues the invoice of the payment at `paymentIndex` of the contract;
    // `serialGiven` is called once the payment holds its new serial in the
    // lists, and the detail then saves and shows it.
    std::function<void(QWidget* context, RecordLists& lists, const std::string& contractId, int paymentIndex,
                       std::function<void()> serialGiven)>
            officialInvoice;
};

}  // namespace ledgio
