#pragma once

#include "institution/screens/contract_doors.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace ledgio {

class AppState;
class ContractListModel;
class DesktopKpiCards;
class OpenScreens;
class RecordLists;

// The institution's contracts: the total value, active out of all, and how
// many are about to end, then one row per contract with its status badge and
// period. Add and edit go through the contract sheet, delete removes at
// once, and a click on a row opens the contract's detail inside the popup.
// Each change saves the contract list in one transaction. The texts follow
// the language and the currency of the application state.
class InstContractsScreen : public QWidget
{
    Q_OBJECT

public:
    // `onChanged` runs after each save of the contracts ends (the frame's
    // dashboard follows it); the detail and the customer box call it too.
    InstContractsScreen(RecordLists& lists, AppState& state, std::function<void()> onChanged = {},
                        ContractDoors doors = {}, QWidget* parent = nullptr);
    ~InstContractsScreen() override;

    void refresh();
    // Opens the contract sheet: a new contract, or the one at `row`.
    void showAdd(std::optional<int> row = std::nullopt);
    void deleteContract(int row);
    void openDetail(int row);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    // "label|value" of each summary card.
    QStringList cardTexts() const;
    QString emptyText() const;

private:
    void build();
    void saved();

    RecordLists& m_lists;
    OpenScreens* m_openForms = nullptr;  // the sheets open over the lists, which they hold
    AppState& m_state;
    std::function<void()> m_onChanged;
    ContractDoors m_doors;
    QString m_language;
    QString m_currency;
    QWidget* m_content = nullptr;
    ContractListModel* m_model = nullptr;
    DesktopKpiCards* m_cards = nullptr;
    QPushButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
