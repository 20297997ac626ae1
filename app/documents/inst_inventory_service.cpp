/*
 * Reads the stored product list, changes it in memory and writes it back whole. The changing
 * operations hand a function to one shared helper, which reads the store, decodes the products,
 * runs the function and saves only when it returns true. Listing takes a separate path that saves
 * nothing and tolerates a list that does not decode. Deleting only sets a status, so deleted
 * products stay in the stored list and are filtered out when listing.
 */
#include "documents/inst_inventory_service.h"

#include "core/date_time.h"
#include "documents/documents_store_lists.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>

namespace ledgio {

namespace {

const QString kProductsKey = QString::fromLatin1(DocumentsStoreLists::kProducts);

// One change of the stored products: answers whether there is anything to write.
QCoro::Task<ServiceOutcome<>> changeProducts(std::function<bool(std::vector<InstProduct>&)> change)
{
    auto lists = std::make_unique<DocumentsStoreLists>(QStringList{kProductsKey});
    if (!co_await lists->read())
        co_return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {},
                                           QStringLiteral("The institution store could not be read."));
    // A key the store reports as unreadable and a list with an undecodable element both end up as
    // nullopt here, so the return below comes before the list is replaced.
    auto products = lists->unreadableKeys().contains(kProductsKey)
                            ? std::nullopt
                            : InstInventoryService::readAll(lists->list(kProductsKey));
    if (!products)
        co_return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, kProductsKey);
    // False means there is nothing to write, for example an unknown id in softDelete; the outcome
    // is still a success.
    if (!change(*products))
        co_return ServiceOutcome<>::done();
    RecordList maps;
    maps.reserve(products->size());
    for (const auto& product : *products)
        maps.push_back(product.toMap());
    lists->editList(kProductsKey) = std::move(maps);
    co_return outcomeOfSave(co_await lists->save({kProductsKey}));
}

}  // namespace

InstInventoryService& InstInventoryService::instance()
{
    static InstInventoryService service;
    return service;
}

std::optional<std::vector<InstProduct>> InstInventoryService::readAll(const RecordList& stored)
{
    std::vector<InstProduct> products;
    products.reserve(stored.size());
    for (const Record& map : stored) {
        // Stopping at the first bad element matters for changes: skipping it would drop that
        // product from the list when it is written back.
        auto product = InstProduct::fromMap(map);
        if (!product)
            return std::nullopt;
        products.push_back(std::move(*product));
    }
    return products;
}

QCoro::Task<ServiceOutcome<std::vector<InstProduct>>> InstInventoryService::active()
{
    using Outcome = ServiceOutcome<std::vector<InstProduct>>;
    DocumentsStoreLists lists({kProductsKey});
    if (!co_await lists.read())
        co_return Outcome::failed(ServiceFailure::StoreFailed, {}, kProductsKey);
    // Unlike a change, a list that does not decode becomes an empty result here, because nothing
    // is written afterwards.
    std::vector<InstProduct> products = readAll(lists.list(kProductsKey)).value_or(std::vector<InstProduct>{});
    std::erase_if(products, [](const InstProduct& p) { return p.isDeleted(); });
    // Names that differ only in case, such as "Apple" and "apple", compare equal, and the stable
    // sort keeps them in stored order.
    std::stable_sort(products.begin(), products.end(), [](const InstProduct& a, const InstProduct& b) {
        return QString::fromStdString(a.name).toLower() < QString::fromStdString(b.name).toLower();
    });
    co_return Outcome::done(std::move(products));
}

QCoro::Task<ServiceOutcome<>> InstInventoryService::upsert(InstProduct product, std::optional<std::string> actor)
{
    co_return co_await changeProducts([product, actor](std::vector<InstProduct>& products) mutable {
        const auto it = std::find_if(products.begin(), products.end(), [&](const auto& p) { return p.id == product.id; });
        if (it == products.end()) {
            // A creation time the caller already set is kept.
            if (!product.createdAt)
                product.createdAt = Clock::now().toIso();
            products.push_back(product);
            return true;
        }
        // The stored product is replaced as a whole, not merged, so the caller must pass in the
        // fields it wants kept, createdAt included.
        product.status = "active";
        if (actor) {
            product.modifiedBy = *actor;
            product.modifiedAt = Clock::now().toIso();
        }
        *it = product;
        return true;
    });
}

QCoro::Task<ServiceOutcome<>> InstInventoryService::softDelete(std::string id, std::string actor)
{
    co_return co_await changeProducts([id, actor](std::vector<InstProduct>& products) {
        const auto it = std::find_if(products.begin(), products.end(), [&](const auto& p) { return p.id == id; });
        if (it == products.end())
            return false;
        it->status = "deleted";
        it->deletedBy = actor;
        it->deletedAt = Clock::now().toIso();
        return true;
    });
}

QCoro::Task<ServiceOutcome<>> InstInventoryService::decrementStock(std::map<std::string, double> quantities)
{
    if (quantities.empty())
        co_return ServiceOutcome<>::done();
    co_return co_await changeProducts([quantities](std::vector<InstProduct>& products) {
        // Ids without a stored product are ignored, and the list is written back even when none
        // matched.
        takeOutOfStock(products, quantities);
        return true;
    });
}

void InstInventoryService::takeOutOfStock(std::vector<InstProduct>& products,
                                          const std::map<std::string, double>& quantities)
{
    for (InstProduct& product : products) {
        const auto it = quantities.find(product.id);
        // With 3 in stock, taking 5 leaves 0 and taking -2 leaves 5.
        if (it != quantities.end())
            product.qty = std::max(0.0, product.qty - it->second);
    }
}

}  // namespace ledgio
