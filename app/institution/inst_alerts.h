#pragma once

#include "core/alert_check.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// The institution's alerts: salaries coming due, contracts ending within a
// week, bank and cash accounts below zero.
class InstitutionAlerts : public AlertCheck
{
public:
    QCoro::Task<Raise> load() const override;

private:
    static QCoro::Task<> raise(RecordList employees, RecordList contracts, RecordList accounts, QString language);
    static QCoro::Task<> checkContractsExpiring(RecordList contracts, QString language);
    static QCoro::Task<> checkNegativeBalances(RecordList accounts, QString language);
};

}  // namespace ledgio
