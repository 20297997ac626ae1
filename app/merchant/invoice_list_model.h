#pragma once

#include "core/json.h"
#include "kit/theme.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <vector>

namespace ledgio {

// The saved invoices as rows of a table: the sales that are not in the
// trash, in list order. It reads the frame's own sales list; reload() after
// every change of it. Each row maps back to the sale's position in the list.
class InvoiceListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { InvoiceColumn, CustomerColumn, DateColumn, TotalColumn, StatusColumn, ActionsColumn, ColumnCount };

    enum Role {
        LineCountRole = Qt::UserRole + 200,  // QString: "3 Total Items"
        ModifiedLineRole,                    // QString: the edited-by line, "" when none or not shown
        StatusRole,                          // QString: the payment status
        StatusColorRole,                     // QColor
        CanMarkPaidRole,                     // bool: the row offers "mark as paid"
        PositionRole,                        // int: the sale's position in the list
    };

    static QRgb modifiedBackground() { return LedgioTheme::rgb(ColourRole::RowModified); }
    static QRgb oddBackground() { return LedgioTheme::rgb(ColourRole::CardSubtle); }
    static QRgb totalColor() { return LedgioTheme::rgb(ColourRole::Primary); }
    static QRgb modifiedLineColor() { return LedgioTheme::rgb(ColourRole::WarningText); }

    // `showAudit`: the edited-by line is shown (the owner only).
    InvoiceListModel(RecordList& sales, QString language, QString currency, bool showAudit,
                     QObject* parent = nullptr);

    void reload();
    RecordList& sales() const { return m_sales; }
    // The sale's position in the list for a row; -1 when out of range.
    int positionOf(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RecordList& m_sales;
    QString m_language;
    QString m_currency;
    bool m_showAudit;
    std::vector<std::size_t> m_positions;
};

}  // namespace ledgio
