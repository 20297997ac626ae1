/*
 * Opens the given keys of the institution store as record lists, each key serving as its own word.
 * The caller reads, edits and saves them through the base class.
 */
#include "documents/documents_store_lists.h"

#include "core/local_db.h"
#include "core/record_merge.h"

namespace ledgio {

namespace {

std::vector<RecordLists::Entry> entriesOf(const QStringList& keys)
{
    std::vector<RecordLists::Entry> entries;
    for (const QString& key : keys) {
        // The header is a single record, so its key holds a map; any other key is opened as a
        // list.
        const auto kind = key == QLatin1String(DocumentsStoreLists::kOrgInfo) ? RecordLists::Kind::Map
                                                                               : RecordLists::Kind::List;
        entries.push_back({key, key, kind, {}, {}, false});
    }
    return entries;
}

}  // namespace

void DocumentsStoreLists::registerCountedFields()
{
    // A product's quantity in stock.
    RecordMerge::countFields({"qty", "stock"});
}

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
