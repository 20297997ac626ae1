#pragma once

#include "core/local_db.h"

namespace ledgio {

// The merchant lists and counters of the main store, by name.
class LedgioDataManager
{
public:
    static constexpr char kInventory[] = "ledgio_inventory";
    static constexpr char kCustomers[] = "ledgio_customers";
    static constexpr char kSuppliers[] = "ledgio_suppliers";
    static constexpr char kSales[] = "ledgio_sales";
    static constexpr char kPurchases[] = "ledgio_purchases";
    static constexpr char kExpenses[] = "ledgio_expenses";
    static constexpr char kEmployees[] = "ledgio_employees";
    static constexpr char kCashTransactions[] = "ledgio_cash_transactions";
    static constexpr char kShopInfo[] = "ledgio_shopinfo";
    static constexpr char kInvoiceSeq[] = "ledgio_invoice_seq";

    static QCoro::Task<RecordList> loadList(std::string key);
    static QCoro::Task<> saveList(std::string key, Json list);

    static QCoro::Task<RecordList> loadInventory() { return loadList(kInventory); }
    static QCoro::Task<RecordList> loadCustomers() { return loadList(kCustomers); }
    static QCoro::Task<RecordList> loadSuppliers() { return loadList(kSuppliers); }
    static QCoro::Task<RecordList> loadSales() { return loadList(kSales); }
    static QCoro::Task<RecordList> loadPurchases() { return loadList(kPurchases); }
    static QCoro::Task<RecordList> loadExpenses() { return loadList(kExpenses); }
    static QCoro::Task<RecordList> loadEmployees() { return loadList(kEmployees); }
    static QCoro::Task<RecordList> loadCashTransactions() { return loadList(kCashTransactions); }

    // The shop profile.
    static QCoro::Task<Record> loadMap();
    static QCoro::Task<> saveMap(Record map);

    // The sale serial counter.
    static QCoro::Task<double> loadDouble();
    static QCoro::Task<> saveDouble(double value);
    // The next sale serial: 1 on a new store; two calls at once get two numbers.
    // Throws CounterError when the stored counter is damaged.
    static QCoro::Task<std::int64_t> nextInvoiceSerial();
    // Claims this computer's next numbers ahead of the sale that takes one.
    static QCoro::Task<> prepareInvoiceSeries();
};

}  // namespace ledgio
