#pragma once

#include "core/service_outcome.h"
#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace ledgio {

class Turns;

// The cash register's changes, each in its turn: a sale or a return waits
// until every earlier change sharing the turns (the staff home's quiet pull
// among them) has ended, and holds the turn while it is written, so that a
// pull never lands between its read and its write. A change asked for runs
// to its end even when the screen that asked is closed meanwhile.
class SellerSaleService
{
public:
    // Without `turns` the changes run at once.
    SellerSaleService(std::shared_ptr<SellerDataSource> source, Turns* turns);

    QCoro::Task<ServiceOutcome<>> recordSale(SellerSale sale) const;
    QCoro::Task<ServiceOutcome<>> recordReturn(SellerReturn entry) const;

private:
    std::shared_ptr<SellerDataSource> m_source;
    QPointer<Turns> m_turns;
};

}  // namespace ledgio
