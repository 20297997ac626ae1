#pragma once

#include "core/date_time.h"
#include "institution/derived_values.h"
#include "kit/record_rows_model.h"

namespace ledgio {

// The institution's fixed assets as rows, in list order: the glyph of the
// category, the name, the category, the purchase date ("—" without one),
// the annual depreciation, the current value in bold brown, and the row
// buttons. The figures are worked out against the clock of the last
// reload(); reload() after every change of the list.
class AssetListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, CategoryColumn, PurchaseDateColumn, AnnualColumn, CurrentColumn, ActionsColumn, ColumnCount };

    AssetListModel(const RecordList& assets, QString language, QString currency, QObject* parent = nullptr);

    const AssetValues& totals() const { return m_totals; }

    static QColor brown();

protected:
    QVariant cell(const Record& asset, int column, int role) const override;
    QVariant heading(int section) const override;
    void recount() override;

private:
    DateTime m_now;
    AssetValues m_totals;
};

}  // namespace ledgio
