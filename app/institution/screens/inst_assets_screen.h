#pragma once

#include "core/json.h"
#include "institution/screens/inst_list_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

namespace ledgio {

class AssetListModel;
class RecordLists;

// The institution's fixed assets, for the module key "assets": three cards
// (the current value, the accumulated depreciation and the cost, summed over
// every asset), then one row per asset in list order with its category,
// purchase day, annual depreciation and current value. Add and edit open
// the asset sheet; delete removes the asset at once.
// Changes are stored as InstListScreen tells.
class InstAssetsScreen : public InstListScreen
{
    Q_OBJECT

public:
    InstAssetsScreen(RecordLists& lists, QString language, QString currency, std::function<void()> onChanged = {},
                     QWidget* parent = nullptr);

    void refresh() override;
    // The asset sheet: a new asset, or the one at that list position.
    void showAdd(int position = -1);
    // Deletes the asset at that list position, without a question; not
    // while the previous change is being stored.
    void remove(int position);

    // The figure of a card: 0 current value, 1 accumulated, 2 cost.
    QString cardValue(int card) const;

private:
    AssetListModel* m_model = nullptr;
    QLabel* m_cards[3] = {nullptr, nullptr, nullptr};
};

}  // namespace ledgio
