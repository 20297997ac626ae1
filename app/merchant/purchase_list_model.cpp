/*
 * Shows purchase orders as table rows, with columns for supplier, date, total, payment, status and
 * actions. The base class is handed the list, the language and the currency, while this class
 * supplies the value of a cell for a role and the column headings. A cell answers the roles its
 * column uses and gives an empty value for the others.
 */
#include "merchant/purchase_list_model.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include "merchant/purchase_order.h"
#include "kit/row_roles.h"
#include "core/number_text.h"

#include <QColor>

namespace ledgio {

PurchaseListModel::PurchaseListModel(const RecordList& orders, QString language, QString currency, QObject* parent)
    : RecordRowsModel(orders, ColumnCount, -1, std::move(language), std::move(currency), parent)
{
    // By this point the base part is complete and virtual calls reach this class; during the base
    // constructor they would not.
    reload();
}

// The keys come in a fixed order: a pending order gives edit, add_to_inventory, share, delete. A
// received one lacks add_to_inventory, so its goods are not offered for stock a second time.
QStringList PurchaseListModel::actionKeysOf(const Record& order)
{
    QStringList keys{QStringLiteral("edit")};
    if (!PurchaseOrder::isReceived(order))
        keys << QStringLiteral("add_to_inventory");
    keys << QStringLiteral("share") << QStringLiteral("delete");
    return keys;
}

// The column is chosen first, then the role. Payment and status come as a tag with a colour and
// have no display text, so code that asks only for DisplayRole gets nothing from them.
QVariant PurchaseListModel::cell(const Record& order, int column, int role) const
{
    const bool received = PurchaseOrder::isReceived(order);
    switch (column) {
    case SupplierColumn:
        if (role == Qt::DisplayRole)
            return isolatedText(PurchaseOrder::supplierOf(order));
        // This counts the lines of the order, not its units: two lines of 5 and 3 units show 2.
        if (role == RowRoles::SubText)
            return QString::number(PurchaseOrder::linesOf(order).size()) + QLatin1Char(' ')
                   + LedgioLocalizations::t(m_language, QStringLiteral("total_items"));
        return {};
    case DateColumn:
        if (role == Qt::DisplayRole)
            return PurchaseOrder::dateText(toQString(textOf(order, "date")));
        return {};
    case TotalColumn:
        if (role == Qt::DisplayRole)
            return shownMoney(PurchaseOrder::totalOf(order), m_currency);
        return {};
    case PaymentColumn: {
        const bool credit = PurchaseOrder::isOnCredit(order);
        if (role == RowRoles::Tag)
            return LedgioLocalizations::t(m_language, credit ? "on_credit" : "on_cash");
        if (role == RowRoles::TagColor)
            return credit ? LedgioTheme::colour(ColourRole::DangerText) : LedgioTheme::colour(ColourRole::SuccessText);
        return {};
    }
    case StatusColumn:
        if (role == RowRoles::Tag)
            return LedgioLocalizations::t(m_language, received ? "purchase_received" : "purchase_pending");
        if (role == RowRoles::TagColor)
            return received ? LedgioTheme::colour(ColourRole::SuccessText) : LedgioTheme::colour(ColourRole::WarningText);
        if (role == RowRoles::SubText) {
            // The badge needs an `edited` field that is the boolean true; a text "true" or a
            // number 1 does not count. The checks run from left to right, so the value is looked
            // at only once it is known to exist and to be a boolean.
            const auto edited = order.is_object() ? order.find("edited") : order.end();
            if (order.is_object() && edited != order.end() && edited->is_boolean() && edited->get<bool>())
                return QStringLiteral("• ")
                       + LedgioLocalizations::t(m_language, QStringLiteral("purchase_edited_badge"));
        }
        return {};
    case ActionsColumn:
        // These are fixed keys, not translated words, so code that acts on them does not depend on
        // the language.
        if (role == ActionKeysRole)
            return actionKeysOf(order);
        return {};
    default:
        return {};
    }
}

// The cases match the columns handled in cell. A new column needs an entry in both places, or it
// shows without a heading or without content.
QVariant PurchaseListModel::heading(int section) const
{
    switch (section) {
    case SupplierColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("purchases.supplier"));
    case DateColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("date"));
    case TotalColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("total"));
    case PaymentColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("payment_status"));
    case StatusColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("status"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_language, QStringLiteral("actions"));
    default:
        return {};
    }
}

}  // namespace ledgio
