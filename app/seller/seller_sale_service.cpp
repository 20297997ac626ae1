/*
 * Runs each sale or return as a free coroutine that first waits for a turn, then writes through
 * the data source. The coroutine owns copies of the source pointer, the turns pointer and the
 * entry, so it reads nothing from the service object once started.
 */
#include "seller/seller_sale_service.h"

#include "core/turns.h"

#include <optional>
#include <utility>

namespace ledgio {

namespace {

// Copies of what the change needs: the service may go before it ends.
QCoro::Task<std::optional<Turns::Turn>> turnOf(QPointer<Turns> turns)
{
    if (!turns)
        co_return std::nullopt;
    co_return co_await turns->take();
}

QCoro::Task<ServiceOutcome<>> saleInTurn(std::shared_ptr<SellerDataSource> source, QPointer<Turns> turns,
                                         SellerSale sale)
{
    // Not read again, but it must stay a named local: it lives until the write has ended, which
    // keeps the turn held throughout.
    const auto turn = co_await turnOf(turns);
    co_return co_await source->recordSale(std::move(sale));
}

QCoro::Task<ServiceOutcome<>> returnInTurn(std::shared_ptr<SellerDataSource> source, QPointer<Turns> turns,
                                           SellerReturn entry)
{
    const auto turn = co_await turnOf(turns);
    co_return co_await source->recordReturn(std::move(entry));
}

}  // namespace

SellerSaleService::SellerSaleService(std::shared_ptr<SellerDataSource> source, Turns* turns)
    : m_source(std::move(source)), m_turns(turns)
{
}

QCoro::Task<ServiceOutcome<>> SellerSaleService::recordSale(SellerSale sale) const
{
    return saleInTurn(m_source, m_turns, std::move(sale));
}

QCoro::Task<ServiceOutcome<>> SellerSaleService::recordReturn(SellerReturn entry) const
{
    return returnInTurn(m_source, m_turns, std::move(entry));
}

}  // namespace ledgio
