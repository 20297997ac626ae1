#pragma once

#include "core/date_time.h"
#include "institution/contract_finance.h"
#include "kit/record_rows_model.h"

#include <QColor>

namespace ledgio {

// The institution's contracts as rows, in list order: title, client, status
// badge, period "start → end", value and the row buttons. An expired
// contract's row answers ExpiredRole, for its red border. It reads the held
// list in place; reload() after every change.
class ContractListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { TitleColumn, ClientColumn, StatusColumn, PeriodColumn, ValueColumn, ActionsColumn, ColumnCount };
    static constexpr int ExpiredRole = Qt::UserRole + 200;  // bool, on every cell of the row
    static constexpr int StatusRole = Qt::UserRole + 201;   // "active", "expiring" or "expired"

    ContractListModel(const RecordList& contracts, QString language, QString currency, QObject* parent = nullptr);

    const ContractFinance::Summary& summary() const { return m_summary; }
    // The colour of a status badge.
    static QColor statusColor(const QString& status);

protected:
    QVariant cell(const Record& contract, int column, int role) const override;
    QVariant heading(int section) const override;
    void recount() override;

private:
    ContractFinance::Summary m_summary;
    DateTime m_now;  // the moment of the last reload: every row is judged at it
};

}  // namespace ledgio
