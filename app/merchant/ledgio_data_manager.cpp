/*
 * Passes calls on to the one LocalDb instance and keeps no state of its own. Lists go under the
 * key the caller names, the shop profile under kShopInfo. The four serial calls share kInvoiceSeq,
 * so a number put there with saveDouble lands under the very key nextInvoiceSerial counts on.
 */
#include "merchant/ledgio_data_manager.h"

#include <cmath>

namespace ledgio {

// The key is taken by value because a coroutine may outlive the caller's string.
QCoro::Task<RecordList> LedgioDataManager::loadList(std::string key)
{
    co_return co_await LocalDb::instance().loadList(std::move(key));
}

QCoro::Task<> LedgioDataManager::saveList(std::string key, Json list)
{
    co_await LocalDb::instance().saveList(std::move(key), std::move(list));
}

QCoro::Task<Record> LedgioDataManager::loadMap()
{
    co_return co_await LocalDb::instance().loadMap(kShopInfo);
}

QCoro::Task<> LedgioDataManager::saveMap(Record map)
{
    co_await LocalDb::instance().saveList(kShopInfo, std::move(map));
}

QCoro::Task<double> LedgioDataManager::loadDouble()
{
    co_return co_await LocalDb::instance().loadDouble(kInvoiceSeq);
}

QCoro::Task<> LedgioDataManager::saveDouble(double value)
{
    co_await LocalDb::instance().saveDouble(kInvoiceSeq, value);
}

QCoro::Task<std::int64_t> LedgioDataManager::nextInvoiceSerial()
{
    co_return co_await LocalDb::instance().nextCounter(kInvoiceSeq);
}

QCoro::Task<> LedgioDataManager::prepareInvoiceSeries()
{
    co_await LocalDb::instance().prepareSeries(kInvoiceSeq);
}

}  // namespace ledgio
