#pragma once

#include "core/json.h"
#include "institution/screens/inst_list_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

namespace ledgio {

class BankAccountListModel;
class RecordLists;

// The institution's cash, bank and pocket accounts, for the module key
// "banks": the total cash card, then one row per account in list order with
// its type and balance (framed in red below zero). Add and edit open the
// account sheet, delete removes the account at once, and a click on a row
// opens the account's page inside the same popup.
// Changes are stored as InstListScreen tells.
class InstBanksScreen : public InstListScreen
{
    Q_OBJECT

public:
    InstBanksScreen(RecordLists& lists, QString language, QString currency, std::function<void()> onChanged = {},
                    QWidget* parent = nullptr);

    void refresh() override;
    // The account sheet: a new account, or the one at that list position.
    void showAdd(int position = -1);
    // Deletes the account at that list position, without a question; not
    // while the previous change is being stored.
    void remove(int position);
    // The account's page over the list, inside the same popup.
    QWidget* openDetail(int position);

    QString totalText() const;

private:
    BankAccountListModel* m_model = nullptr;
    QLabel* m_total = nullptr;
};

}  // namespace ledgio
