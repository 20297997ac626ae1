/*
 * Presents the visible sales as a read-only table without copying them: the model borrows the
 * sales list by reference and holds just a vector of positions into it. reload() rebuilds that
 * vector inside a model reset, and data() goes from a row through positionOf() to the sale, which
 * it formats afresh on each request. The positions are plain indexes, so after an insertion or
 * removal they may point at other sales until reload() runs. The list must outlive the model, and
 * both belong on the same thread as the views.
 */
#include "merchant/invoice_list_model.h"

#include "kit/row_actions_name.h"
#include "l10n/app_localizations.h"
#include "core/audit.h"
#include "merchant/saved_invoices.h"
#include "core/number_text.h"

#include <QBrush>
#include <QColor>

namespace ledgio {

InvoiceListModel::InvoiceListModel(RecordList& sales, QString language, QString currency, bool showAudit,
                                   QObject* parent)
    : QAbstractTableModel(parent), m_sales(sales), m_language(std::move(language)), m_currency(std::move(currency)),
      m_showAudit(showAudit)
{
    // Fills the positions at once, so the model has its rows before a view is attached.
    reload();
}

void InvoiceListModel::reload()
{
    // The reset brackets the swap because rows can appear, vanish or shift together; views drop
    // the indexes and selection they held.
    beginResetModel();
    m_positions = SavedInvoices::visibleSales(m_sales);
    endResetModel();
}

int InvoiceListModel::positionOf(int row) const
{
    // Checked while still signed: a negative row cast to size_t would become a huge index. With
    // positions {0, 2, 5}, row 1 gives 2 and row 3 gives -1.
    if (row < 0 || row >= rowCount())
        return -1;
    return static_cast<int>(m_positions[static_cast<std::size_t>(row)]);
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has to report none or tree-aware views would
    // descend into them.
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

int InvoiceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InvoiceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Answered before the display filter below. AlignLeading follows the layout direction, so
    // headers sit on the right in a right-to-left layout.
    if (role == Qt::TextAlignmentRole)
        return section == ActionsColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeading | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // In the order of the Column enum: a new column needs its key at the same place here.
    static const char* const keys[ColumnCount] = {"saved_invoices", "customer", "date", "total", "status", "actions"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return LedgioLocalizations::t(m_language, QString::fromLatin1(keys[section]));
}

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const
{
    const int position = index.isValid() ? positionOf(index.row()) : -1;
    // The second test covers a list that shrank since the last reload(), when a kept position can
    // lie past its end.
    if (position < 0 || static_cast<std::size_t>(position) >= m_sales.size())
        return {};
    const Record& sale = m_sales[static_cast<std::size_t>(position)];
    const auto row = static_cast<std::size_t>(index.row());
    const std::string status = SavedInvoices::statusOf(sale);
    // Handled ahead of the switches, as the actions column has no case of its own further down.
    if (role == Qt::AccessibleTextRole && index.column() == ActionsColumn) {
        return rowActionsName(index, m_language);
    }

    // These roles describe the whole sale and give the same answer in every column; the others
    // fall through to the column switch.
    switch (role) {
    case Qt::BackgroundRole:
        // The modified colour wins over the striping. Stripes go by row, not by list position, so
        // they still alternate where sales are skipped.
        if (Audit::isModified(sale))
            return QBrush(QColor::fromRgba(modifiedBackground()));
        return QBrush(row % 2 == 1 ? QColor::fromRgba(oddBackground()) : LedgioTheme::colour(ColourRole::Card));
    case PositionRole:
        return position;
    case StatusRole:
        return toQString(status);
    case StatusColorRole:
        return SavedInvoices::statusColor(status);
    case CanMarkPaidRole:
        return status != "paid";
    default:
        break;
    }

    switch (index.column()) {
    case InvoiceColumn:
        if (role == Qt::DisplayRole) {
            // A stored name is the user's; the numbered fallback is ours.
            const QString name = SavedInvoices::invoiceName(sale, m_positions.size(), row);
            return sale.contains("invoiceName") && !sale["invoiceName"].is_null() ? isolatedText(name) : name;
        }
        if (role == Qt::AccessibleTextRole)
            return SavedInvoices::invoiceName(sale, m_positions.size(), row);
        if (role == LineCountRole)
            return QString::number(SavedInvoices::lineCount(sale)) + QLatin1Char(' ')
                   + LedgioLocalizations::t(m_language, QStringLiteral("total_items"));
        if (role == ModifiedLineRole)
            return m_showAudit ? SavedInvoices::modifiedLine(sale, m_language).value_or(QString()) : QString();
        break;
    case CustomerColumn:
        if (role == Qt::DisplayRole) {
            // Tests the stored name itself, so that only text the user entered is isolated and an
            // empty name gets the general customer text.
            const QString name = toQString(textOf(sale, "customerName"));
            return name.isEmpty() ? SavedInvoices::customerText(sale) : isolatedText(name);
        }
        if (role == Qt::AccessibleTextRole)
            return SavedInvoices::customerText(sale);
        break;
    case DateColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return SavedInvoices::dateText(sale);
        break;
    case TotalColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return SavedInvoices::totalText(sale, m_currency);
        if (role == Qt::ForegroundRole)
            return QColor::fromRgba(totalColor());
        break;
    case StatusColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return SavedInvoices::statusLabel(status, m_language);
        if (role == Qt::ForegroundRole)
            return SavedInvoices::statusColor(status);
        break;
    default:
        break;
    }
    // An invalid QVariant lets the view use its own default for the role.
    return {};
}

}  // namespace ledgio
