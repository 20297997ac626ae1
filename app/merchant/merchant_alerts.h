#pragma once

#include "core/alert_check.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// The shop's alerts: products running low, customers late with a payment,
// suppliers the shop is late paying, staff salaries coming due.
class MerchantAlerts : public AlertCheck
{
public:
    QCoro::Task<Raise> load() const override;

    // After a sale: alerts when the product has a threshold and its stock is
    // down to it (0 included).
    static QCoro::Task<> checkItemLowStock(Record product);

private:
    static QCoro::Task<> raise(RecordList products, RecordList customers, RecordList suppliers, RecordList employees,
                               QString language);
    static QCoro::Task<> checkLowStock(RecordList products, QString language);
    static QCoro::Task<> checkPartyOverdue(RecordList parties, QString language, bool suppliers);
};

}  // namespace ledgio
