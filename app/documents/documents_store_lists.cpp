#include "documents/documents_store_lists.h"

#include "core/local_db.h"

namespace ledgio {

namespace {

// The counts of the institution's products that every computer moves: the
// quantity in stock.
const RecordMerge::CountedFields kCounted{"qty", "stock"};

std::vector<RecordLists::Entry> entriesOf(const QStringList& keys)
{
    std::vector<RecordLists::Entry> entries;
    for (const QString& key : keys) {
        const auto kind = key == QLatin1String(DocumentsStoreLists::kOrgInfo) ? RecordLists::Kind::Map
                                                                               : RecordLists::Kind::List;
        entries.push_back({key, key, kind, {}, {}, false});
    }
    return entries;
}

}  // namespace

DocumentsStoreLists::DocumentsStoreLists(const QStringList& keys, QObject* parent)
    : RecordLists(LocalDb::named(LocalDb::kInstitutionStore), entriesOf(keys), parent)
{
}

QCoro::Task<bool> DocumentsStoreLists::read()
{
    co_await load();
    co_return !loading();
}

}  // namespace ledgio
