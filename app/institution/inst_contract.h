#pragma once

#include "core/json.h"

#include <QString>

namespace ledgio {

// One contract with a client, an element of "contracts". Deal expenses and
// institution documents refer to it by "id".
struct InstContract
{
    QString client;
    QString phone;
    QString title;
    double value = 0.0;
    QString startDate;   // ISO date
    QString endDate;     // ISO date, or "" when the contract never ends
    bool monthlyRecurring = false;
    Json invoices = Json::array();  // ContractPayment maps, newest first
    QString id;

    static InstContract fromMap(const Record& map);
    // "client", "phone", "title", "value", "startDate", "endDate",
    // "monthlyRecurring", "invoices", then "id" when there is one.
    Record toMap() const;
};

}  // namespace ledgio
