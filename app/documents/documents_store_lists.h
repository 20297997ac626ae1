#pragma once

#include "core/record_lists.h"

#include <QStringList>

namespace ledgio {

// The keys of the institution store that quotes, invoices, products and the
// document header live under, held for one operation: read together, changed,
// and written back in one store transaction. Their words are the store keys.
class DocumentsStoreLists : public RecordLists
{
    Q_OBJECT

public:
    static constexpr char kDocuments[] = "inst_documents";
    static constexpr char kProducts[] = "inst_products";
    static constexpr char kOrgInfo[] = "org_info";

    // Names to the join the counts of the institution's products that every
    // computer moves; start-up calls it before anything is joined.
    static void registerCountedFields();

    // Holds the named keys of the store "institution".
    explicit DocumentsStoreLists(const QStringList& keys, QObject* parent = nullptr);

    // Reads the keys; false when the store failed.
    QCoro::Task<bool> read();

    // The list or map of a key, to be replaced whole before a save.
    RecordList& editList(const QString& key) { return *listToEdit(key); }
    Record& editMap(const QString& key) { return *mapToEdit(key); }
};

}  // namespace ledgio
