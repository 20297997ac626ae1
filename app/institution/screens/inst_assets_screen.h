#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AssetListModel;
class RecordLists;

// The institution's fixed assets, for the module key "assets": three cards
// (the current value, the accumulated depreciation and the cost, summed over
// every asset), then one row per asset in list order with its category,
// purchase day, annual depreciation and current value. Add and edit open
// the asset sheet; delete removes the asset at once.
//
// Changes are made on the holder's "assets" list, addressed by id, and each
// is saved at once through RecordLists::save, one transaction per save; a
// save that writes nothing says so in red. `onChanged` runs after every
// change, once its save has ended.
class InstAssetsScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr char kWord[] = "assets";

    InstAssetsScreen(RecordLists& lists, QString language, QString currency, std::function<void()> onChanged = {},
                     QWidget* parent = nullptr);

    void refresh();
    // The asset sheet: a new asset, or the one at that list position.
    void showAdd(int position = -1);
    // Deletes the asset at that list position, without a question; not
    // while the previous change is being stored.
    void remove(int position);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    // The figure of a card: 0 current value, 1 accumulated, 2 cost.
    QString cardValue(int card) const;
    QString emptyText() const;

private:
    static QCoro::Task<> commit(QPointer<InstAssetsScreen> self, bool ok);

    RecordLists& m_lists;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;
    bool m_writing = false;  // a change is being stored

    AssetListModel* m_model = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_cards[3] = {nullptr, nullptr, nullptr};
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
