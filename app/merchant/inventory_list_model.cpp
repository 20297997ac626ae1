/*
 * Shows the live products as a table, with a search, a low-stock filter and two ways of covering
 * prices. It borrows the list and holds positions into it, so the list must outlive the model and
 * reload must follow a change before rows are read again. reload marks the live products and adds
 * up both stock values, then refilter picks the positions to show; data turns a row back into its
 * position and reads the record there. Hiding prices covers both sums and the buy price, while a
 * viewer without the right to see costs loses just the buy figures.
 */
#include "merchant/inventory_list_model.h"
#include "kit/row_actions_name.h"
#include "core/record_fields.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/inventory_item.h"
#include "core/platform/folders.h"
#include "core/file_io.h"
#include "core/number_text.h"

#include <QColor>
#include <QFont>

#include <cmath>

namespace ledgio {

namespace {

QString nameOf(const Record& item)
{
    const auto it = item.find("name");
    if (it == item.end() || it->is_null())
        return {};
    if (it->is_string())
        return toQString(it->get<std::string>());
    // A name that is no string is shown as its JSON text, so the number 123 reads 123.
    return toQString(dumpJson(*it));
}
}  // namespace

InventoryListModel::InventoryListModel(const RecordList* items, QObject* parent)
    : QAbstractTableModel(parent), m_items(items)
{
    reload();
}

void InventoryListModel::setViewer(const QString& lang, const QString& currency, bool canSeeCost)
{
    beginResetModel();
    m_lang = lang;
    m_currency = currency;
    m_canSeeCost = canSeeCost;
    endResetModel();
    // The headings are in the viewer's language, so they are announced as changed too.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void InventoryListModel::setSearch(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    // Lowered once here instead of once per row. Spaces count: "tea " does not find "Tea".
    m_searchLower = text.toLower();
    refilter();
}

void InventoryListModel::setLowStockOnly(bool on)
{
    if (on == m_lowStockOnly)
        return;
    m_lowStockOnly = on;
    refilter();
}

void InventoryListModel::setHidePrices(bool on)
{
    if (on == m_hidePrices)
        return;
    // The same rows stay and just their figures change, so a reset without refilter is enough.
    beginResetModel();
    m_hidePrices = on;
    endResetModel();
}

void InventoryListModel::reload()
{
    const std::size_t count = m_items ? m_items->size() : 0;
    // The names a search looks through are made at the first search.
    m_lowerNames.clear();
    m_live.resize(static_cast<qsizetype>(count));
    m_liveCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Record& item = (*m_items)[i];
        // An entry that is no object counts as not live but keeps its slot, so indexes in m_live
        // match those in the list.
        const bool live = item.is_object() && InventoryItem::isLive(item);
        m_live[qsizetype(i)] = live;
        if (live)
            ++m_liveCount;
    }
    // Taken over the whole list, so a search or the low-stock filter leaves both sums as they are.
    m_buyValue = m_items ? InventoryItem::valueAtBuyPrice(*m_items) : 0;
    m_sellValue = m_items ? InventoryItem::valueAtSellPrice(*m_items) : 0;
    refilter();
}

void InventoryListModel::refilter()
{
    beginResetModel();
    m_rows.clear();
    const qsizetype count = m_live.size();
    // A differing size means that reload has emptied the names; they are made once and serve the
    // later searches too.
    if (!m_searchLower.isEmpty() && m_lowerNames.size() != count) {
        m_lowerNames.resize(count);
        for (qsizetype i = 0; i < count; ++i)
            m_lowerNames[i] = m_live[i] ? nameOf((*m_items)[std::size_t(i)]).toLower() : QString();
    }
    m_rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (!m_live[i])
            continue;
        if (!m_searchLower.isEmpty() && !m_lowerNames[i].contains(m_searchLower))
            continue;
        if (m_lowStockOnly && !InventoryItem::isLowStock((*m_items)[std::size_t(i)]))
            continue;
        // The position in the list is stored, not the row, so that data and rowOf can go from one
        // to the other.
        m_rows.push_back(std::size_t(i));
    }
    endResetModel();
}

int InventoryListModel::rowOf(std::size_t position) const
{
    const auto it = std::find(m_rows.cbegin(), m_rows.cend(), position);
    // A product that is deleted or filtered out has no row and gives -1.
    return it == m_rows.cend() ? -1 : int(it - m_rows.cbegin());
}

QString InventoryListModel::buyValueText() const
{
    // Hiding comes before masking, so while prices are hidden the answer does not depend on the
    // right to see costs.
    if (m_hidePrices)
        return QString::fromUtf8(kHiddenFigure);
    if (!m_canSeeCost)
        return QString::fromUtf8(kMasked);
    return shownMoney(std::round(m_buyValue), m_currency);
}

QString InventoryListModel::sellValueText() const
{
    if (m_hidePrices)
        return QString::fromUtf8(kHiddenFigure);
    return shownMoney(std::round(m_sellValue), m_currency);
}

QString InventoryListModel::shownPrice(const Record& item, const char* key)
{
    const FieldRead<double> price = readNumberField(item, key);
    // The negated test also catches a price that is not a number, since comparing it with the
    // limit gives false.
    if (price.read() && !(std::fabs(price.value) <= InventoryItem::kShownLimit))
        return QString::fromUtf8(kHiddenPrice);
    if (price.read())
        return shownAmount(price.value);
    // No price at all counts 0; a price stored as text shows as it is.
    const QString stored = storedNumberText(item, key);
    return stored.isEmpty() ? shownAmount(0.0) : stored;
}

QString InventoryListModel::storedNumberText(const Record& item, const char* key)
{
    return fieldText(item, key);
}

QString InventoryListModel::ownOrder(const QString& figure) const
{
    return m_lang == QLatin1String("ar") ? isolatedLtr(figure) : figure;
}

QStringList InventoryListModel::salePriceLines(const Record& item, const QString& currency, bool hidePrices)
{
    QStringList lines;
    const char* keys[] = {"sellPrice", "sellPrice2", "sellPrice3"};
    for (const char* key : keys) {
        if (numberOf(item, key) > 0) {
            lines << QStringLiteral("%1: %2 %3").arg(lines.size() + 1).arg(InventoryListModel::shownPrice(item, key), currency);
        }
        // Stops after the first price whether or not it gave a line, so hiding leaves the first
        // tier at most.
        if (hidePrices)
            break;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("1: 0 ") + currency;
    return lines;
}

int InventoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InventoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InventoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const std::size_t position = m_rows[index.row()];
    const Record& item = (*m_items)[position];
    // Answered ahead of the shared text block below, which has nothing for this column.
    if (role == Qt::AccessibleTextRole && index.column() == ActionsColumn) {
        return rowActionsName(index, m_lang);
    }
    switch (role) {
    case PositionRole:
        return qulonglong(position);
    case StockRole:
        return qlonglong(InventoryItem::stockOnHand(item));
    case ImagePathRole: {
        const auto it = item.find("imagePath");
        const QString path = it != item.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
        // A path that isDocumentsFile turns down reads as no picture.
        return isDocumentsFile(path) ? path : QString();
    }
    case InitialRole: {
        // Direction marks are taken out first, or an invisible one at the start would become the
        // initial.
        const QString name = withoutBidiControls(nameOf(item)).trimmed();
        return name.isEmpty() ? QString() : name.left(1).toUpper();
    }
    case Qt::BackgroundRole:
        // Stripes follow the shown row, not the position in the list, so they still alternate
        // after filtering.
        return LedgioTheme::colour(index.row() % 2 ? ColourRole::RowStripe : ColourRole::Card);
    default:
        break;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ProductColumn:
            return isolatedText(nameOf(item));
        case RemainingColumn:
            return InventoryItem::stockText(item);
        case BuyPriceColumn:
            if (m_hidePrices)
                return QString::fromUtf8(kHiddenPrice);
            if (!m_canSeeCost)
                return QString::fromUtf8(kMasked);
            return ownOrder(storedNumberText(item, "buyPrice").isEmpty()
                                ? QStringLiteral("0 ") + m_currency
                                : InventoryListModel::shownPrice(item, "buyPrice") + QLatin1Char(' ') + m_currency);
        case SellPriceColumn: {
            QStringList lines = salePriceLines(item, m_currency, m_hidePrices);
            // The lines go through ownOrder one by one, before they are joined into a single text.
            for (QString& line : lines)
                line = ownOrder(line);
            return lines.join(QLatin1Char('\n'));
        }
        default:
            return {};
        }
    }
    // This colour does not look at the low-stock level: 2 left with a level of 5 is low, yet takes
    // the success colour.
    if (role == Qt::ForegroundRole && index.column() == RemainingColumn)
        return InventoryItem::stockOnHand(item) < 1 ? LedgioTheme::colour(ColourRole::DangerText) : LedgioTheme::colour(ColourRole::SuccessText);
    if (role == Qt::TextAlignmentRole && index.column() != ProductColumn)
        return int(Qt::AlignCenter);
    return {};
}

QVariant InventoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ProductColumn:
        return LedgioLocalizations::t(m_lang, QStringLiteral("product"));
    case RemainingColumn:
        return LedgioLocalizations::t(m_lang, QStringLiteral("remaining"));
    case BuyPriceColumn:
        return LedgioLocalizations::t(m_lang, QStringLiteral("buy_price"));
    case SellPriceColumn:
        return LedgioLocalizations::t(m_lang, QStringLiteral("sell_price"));
    case ActionsColumn:
        return LedgioLocalizations::t(m_lang, QStringLiteral("actions"));
    default:
        return QString();
    }
}

}  // namespace ledgio
