#pragma once

#include "merchant/party_list_model.h"
#include "merchant/supplier_record.h"
#include "core/json.h"

#include <QString>

#include <vector>

namespace ledgio {

// The shop's suppliers as rows, in list order: name, phone, debt, last
// payment and actions. It reads the frame's own list; reload() after every
// change of it.
class SupplierListModel : public PartyListModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, PhoneColumn, DebtColumn, LastPaymentColumn, ActionsColumn, ColumnCount };

    SupplierListModel(RecordList& suppliers, QString language, QString currency, QObject* parent = nullptr);

    const SupplierRecord::Summary& summary() const { return m_summary; }

protected:
    void rowsRead(std::vector<Row>& rows, const DateTime& now) override;

private:
    SupplierRecord::Summary m_summary;
};

}  // namespace ledgio
