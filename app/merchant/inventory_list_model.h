#pragma once

#include "core/json.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <cstddef>

namespace ledgio {

// The live products of the shop's list as the products screen shows them:
// filtered by a search on the name and by low stock, in stored order, with
// what the signed-in role may see of the prices. The model reads the list
// it is given (owned by the merchant frame); call reload() after the list
// changed.
class InventoryListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ProductColumn, RemainingColumn, BuyPriceColumn, SellPriceColumn, ActionsColumn, ColumnCount };
    enum Role {
        PositionRole = Qt::UserRole + 1,  // the product's place in the whole list
        StockRole,                        // stock on hand
        ImagePathRole,                    // the picture's path ("" for none)
        InitialRole,                      // the first character of the name
    };

    static constexpr char kMasked[] = "•••••• 🔒";
    static constexpr char kHiddenFigure[] = "•••";
    static constexpr char kHiddenPrice[] = "—";

    explicit InventoryListModel(const RecordList* items, QObject* parent = nullptr);

    // Language for the headers, currency after every amount, and whether
    // buy prices may be seen (owner and supervisor).
    void setViewer(const QString& lang, const QString& currency, bool canSeeCost);
    void setSearch(const QString& text);
    void setLowStockOnly(bool on);
    void setHidePrices(bool on);
    const QString& search() const { return m_search; }
    bool lowStockOnly() const { return m_lowStockOnly; }
    bool hidePrices() const { return m_hidePrices; }

    // Reads the list again (after a save or a deletion).
    void reload();

    std::size_t positionAt(int row) const { return m_rows.at(row); }
    // The row that shows the product at `position`, or -1.
    int rowOf(std::size_t position) const;

    // Over all live products, whatever the search and filter show.
    int liveCount() const { return m_liveCount; }
    QString buyValueText() const;
    QString sellValueText() const;

    // A stored number as written (a real keeps its ".0").
    static QString storedNumberText(const Record& item, const char* key);
    // A stored price as every product list shows it: by the money rule (2
    // shows "2", 2.005 "2.01", 0.1 "0.10"), "—" beyond what amounts may
    // be; a price stored as text as it is.
    static QString shownPrice(const Record& item, const char* key);
    // The sale-price lines: "1: 12.0 USD", numbered by shown line.
    static QStringList salePriceLines(const Record& item, const QString& currency, bool hidePrices);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    const RecordList* m_items;
    QVector<QString> m_lowerNames;  // per position, once searched; empty for deleted products
    QVector<bool> m_live;
    QVector<std::size_t> m_rows;
    QString m_search;
    QString m_searchLower;
    bool m_lowStockOnly = false;
    bool m_hidePrices = false;
    // A price with its currency keeps its left-to-right order inside Arabic.
    QString ownOrder(const QString& figure) const;

    QString m_lang = QStringLiteral("ar");
    QString m_currency = QStringLiteral("USD");
    bool m_canSeeCost = true;
    int m_liveCount = 0;
    double m_buyValue = 0;
    double m_sellValue = 0;
};

}  // namespace ledgio
