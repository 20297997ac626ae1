#pragma once

#include "core/json.h"

#include <QAbstractListModel>

#include <vector>

namespace ledgio {

// One tab of the trash for a list view: the trashed invoices of a sales
// list, or the deleted products of a product list, in list order.
class TrashListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { Invoices, Products };

    TrashListModel(Kind kind, RecordList& list, QString language, QString currency, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    RecordList& list() const { return m_list; }
    // Reads the list again.
    void reload();
    // The position in the list of the record shown in `row`.
    std::size_t positionOf(int row) const { return m_positions[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The record's title as stored, not isolated.
    QString title(const Record& record, int row) const;

    Kind m_kind;
    RecordList& m_list;
    QString m_language;
    QString m_currency;
    std::vector<std::size_t> m_positions;
};

}  // namespace ledgio
