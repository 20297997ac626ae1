/*
 * Shows the stored suppliers as table rows, with the debt coloured by whether anything is owed.
 * Name, phone and debt are read from the record when a cell is asked for, while the last payment
 * days and the summary are worked out at reload. The payment days sit in a vector that matches the
 * list position for position, so adding, removing or moving a supplier calls for a reload before
 * the rows are read again.
 */
#include "models/supplier_list_model.h"

#include "l10n/app_localizations.h"
#include "models/party_transaction.h"
#include "models/row_roles.h"
#include "utils/number_text.h"

#include <QColor>

namespace ledgio {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);

}  // namespace

SupplierListModel::SupplierListModel(RecordList& suppliers, QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_suppliers(suppliers), m_language(std::move(language)),
      m_currency(std::move(currency))
{
    // The first reload happens here, so count, payment days and summary are filled before a view
    // asks for them.
    reload();
}

QString SupplierListModel::text(const char* key) const
{
    return LedgioLocalizations::t(m_language, QString::fromLatin1(key));
}

void SupplierListModel::reload()
{
    beginResetModel();
    m_lastPayments.clear();
    m_lastPayments.reserve(m_suppliers.size());
    for (const Record& supplier : m_suppliers) {
        // A supplier without a payment still gets an entry, an empty one. Skipping it would shift
        // the days of the suppliers after it to the wrong rows.
        const auto paid = PartyTransaction::lastPaymentAt(supplier);
        m_lastPayments.push_back(paid ? PartyTransaction::isoDay(*paid) : QString());
    }
    m_rowCount = static_cast<int>(m_suppliers.size());
    m_summary = SupplierRecord::summarize(m_suppliers);
    endResetModel();
}

int SupplierListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int SupplierListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SupplierListModel::data(const QModelIndex& index, int role) const
{
    // The first limit also covers m_lastPayments, which has one entry per counted row; the second
    // covers a list that has shrunk since the reload.
    if (!index.isValid() || index.row() >= m_rowCount || index.row() >= static_cast<int>(m_suppliers.size()))
        return {};
    const Record& supplier = m_suppliers[static_cast<std::size_t>(index.row())];
    if (role == RowRoles::Position)
        return index.row();
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return SupplierRecord::nameOf(supplier);
        if (role == RowRoles::Badge)
            return QStringLiteral("🚚");
        return {};
    case PhoneColumn:
        if (role == Qt::DisplayRole) {
            const QString phone = SupplierRecord::phoneOf(supplier);
            // A missing phone shows as a dash, so the cell does not look as if it failed to load.
            return phone.isEmpty() ? QStringLiteral("—") : phone;
        }
        return {};
    case DebtColumn: {
        // Read once for both roles, so the amount and its colour rest on the same number.
        const double debt = SupplierRecord::debtOf(supplier);
        if (role == Qt::DisplayRole)
            return formatMoney(debt, 0, m_currency);
        // Red needs a debt above zero: 20 is red, while 0 and -20 are green. The customer balance
        // is coloured the other way round, where a positive amount is green.
        if (role == Qt::ForegroundRole)
            return debt > 0 ? kRed : kGreen;
        return {};
    }
    case LastPaymentColumn:
        if (role == Qt::DisplayRole) {
            const QString& paid = m_lastPayments[static_cast<std::size_t>(index.row())];
            // The empty text stored at reload is turned into words only here, in the model's
            // language.
            return paid.isEmpty() ? text("never_paid") : paid;
        }
        return {};
    case ActionsColumn:
        if (role == RowRoles::Actions)
            return true;
        return {};
    default:
        return {};
    }
}

QVariant SupplierListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return text("name");
    case PhoneColumn:
        return text("shop_phone");
    case DebtColumn:
        return text("total_debts");
    case LastPaymentColumn:
        return text("last_payment");
    case ActionsColumn:
        return text("actions");
    default:
        return {};
    }
}

}  // namespace ledgio
