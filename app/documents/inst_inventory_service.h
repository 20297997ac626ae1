#pragma once

#include "core/service_outcome.h"
#include "documents/inst_product.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// The institution's products, one list under "inst_products" of the store
// "institution". Every operation reads the whole list; a change writes it
// back whole in one store transaction. Reading is lenient (a list that
// cannot be read shows as empty) but a store that fails to read is a
// StoreFailed outcome; writing is strict (such a list is never
// written over). A change that failed changed nothing: the stored products
// cannot be read as such, they changed elsewhere since they were read, or
// the store failed.
class InstInventoryService
{
public:
    static InstInventoryService& instance();

    // The products not deleted, by name without regard to case.
    QCoro::Task<ServiceOutcome<std::vector<InstProduct>>> active();
    // Appends a new product (stamped with its creation time) or puts a
    // stored one in its place, active again; with an actor (an empty one
    // counts) the change is stamped with who and when.
    QCoro::Task<ServiceOutcome<>> upsert(InstProduct product, std::optional<std::string> actor = std::nullopt);
    // Marks a product deleted, with who and when; an unknown id changes nothing.
    QCoro::Task<ServiceOutcome<>> softDelete(std::string id, std::string actor);
    // Takes the quantities out of stock (a negative one puts stock back),
    // never below 0; deleted products too. An empty map reads and writes nothing.
    QCoro::Task<ServiceOutcome<>> decrementStock(std::map<std::string, double> quantities);
    // The same move on products read already, for a change that writes
    // them with other lists.
    static void takeOutOfStock(std::vector<InstProduct>& products, const std::map<std::string, double>& quantities);

    // The products of a stored list; nothing when it is not a list of
    // products (one element that does not read spoils the whole list).
    static std::optional<std::vector<InstProduct>> readAll(const RecordList& stored);

private:
    InstInventoryService() = default;
};

}  // namespace ledgio
