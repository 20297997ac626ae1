#pragma once

#include "kit/record_rows_model.h"
#include "kit/row_roles.h"

namespace ledgio {

// The institution's accounts as rows, in list order: the glyph of the type,
// the name, the type, the balance (teal from zero up, red below) and the
// row buttons. Rows below zero answer BelowZeroRole true. reload() after
// every change of the list.
class BankAccountListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, BalanceColumn, ActionsColumn, ColumnCount };
    static constexpr int BelowZeroRole = RowRoles::Position + 21;

    BankAccountListModel(const RecordList& accounts, QString language, QString currency, QObject* parent = nullptr);

    double totalCash() const { return m_total; }

protected:
    QVariant cell(const Record& account, int column, int role) const override;
    QVariant heading(int section) const override;
    void recount() override;

private:
    double m_total = 0.0;
};

}  // namespace ledgio
