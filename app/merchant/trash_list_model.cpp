/*
 * Presents the trashed part of a record list as rows without copying the records. reload()
 * collects the positions of the matching records, and data() goes from row to position to record
 * each time it is asked. The positions hold only until the list changes, so each change needs a
 * reload() after it.
 */
#include "merchant/trash_list_model.h"
#include "core/record_fields.h"
#include "kit/theme.h"

#include "merchant/merchant_trash.h"
#include "core/number_text.h"
#include "kit/row_roles.h"

#include <QColor>

namespace ledgio {

namespace {
}  // namespace

TrashListModel::TrashListModel(Kind kind, RecordList& list, QString language, QString currency, QObject* parent)
    : QAbstractListModel(parent), m_kind(kind), m_list(list), m_language(std::move(language)),
      m_currency(std::move(currency))
{
    reload();
}

void TrashListModel::reload()
{
    // The reset tells attached views that their old indexes are void, so the positions may change
    // only between begin and end.
    beginResetModel();
    m_positions = m_kind == Kind::Invoices ? MerchantTrash::trashedInvoices(m_list)
                                           : MerchantTrash::deletedProducts(m_list);
    endResetModel();
}

int TrashListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

QString TrashListModel::title(const Record& record, int row) const
{
    // Rows count from 0 but the numbered title from 1, so the number is the place among the
    // trashed invoices, not in the sales list.
    return m_kind == Kind::Invoices ? MerchantTrash::invoiceTitle(m_language, record, row + 1)
                                    : MerchantTrash::productTitle(record);
}

QVariant TrashListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t position = positionOf(index.row());
    // The list may have become shorter since the last reload; a position past its end gives an
    // empty value.
    if (position >= m_list.size())
        return {};
    const Record& record = m_list[position];
    const bool invoice = m_kind == Kind::Invoices;
    switch (role) {
    case Qt::DisplayRole: {
        // Stored names are the user's; "—" and the numbered fallback are ours.
        const std::string stored = textOf(record, invoice ? "invoiceName" : "name");
        const QString shown = title(record, index.row());
        // An invoice name of spaces alone counts as blank, a product name only when it is empty.
        return (invoice ? toQString(stored).trimmed().isEmpty() : stored.empty()) ? shown : isolatedText(shown);
    }
    case Qt::AccessibleTextRole:
        return title(record, index.row()) + QStringLiteral(" — ")
               + MerchantTrash::deletedLine(m_language, record);
    case CardRoles::GlyphRole:
        return invoice ? QStringLiteral("🧾") : QStringLiteral("📦");
    case CardRoles::AccentRole:
        return QColor::fromRgba(LedgioTheme::rgb(ColourRole::Danger));
    case CardRoles::TrailingRole: {
        if (!invoice)
            return QString();
        const double amount = numberOf(record, "total");
        // A left-to-right mark keeps "1251 MRU" in its order inside Arabic text.
        return QChar(0x200E) + shownMoney(amount, m_currency);
    }
    case CardRoles::TrailingColorRole:
        return QColor::fromRgba(LedgioTheme::rgb(ColourRole::Primary));
    case CardRoles::DetailRole:
        return MerchantTrash::deletedLine(m_language, record);
    default:
        return {};
    }
}

}  // namespace ledgio
