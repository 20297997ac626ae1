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

class BankAccountListModel;
class RecordLists;

// The institution's cash, bank and pocket accounts, for the module key
// "banks": the total cash card, then one row per account in list order with
// its type and balance (framed in red below zero). Add and edit open the
// account sheet, delete removes the account at once, and a click on a row
// opens the account's page inside the same popup.
//
// Changes are made on the holder's "banks" list, addressed by id, and each
// is saved at once through RecordLists::save, one transaction per save; a
// save that writes nothing says so in red. `onChanged` runs after every
// change, once its save has ended.
class InstBanksScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr char kWord[] = "banks";

    InstBanksScreen(RecordLists& lists, QString language, QString currency, std::function<void()> onChanged = {},
                    QWidget* parent = nullptr);

    void refresh();
    // The account sheet: a new account, or the one at that list position.
    void showAdd(int position = -1);
    // Deletes the account at that list position, without a question; not
    // while the previous change is being stored.
    void remove(int position);
    // The account's page over the list, inside the same popup.
    QWidget* openDetail(int position);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QString totalText() const;
    QString emptyText() const;

private:
    void changed();
    static QCoro::Task<> commit(QPointer<InstBanksScreen> self, bool ok);

    RecordLists& m_lists;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;
    bool m_writing = false;  // a change is being stored

    BankAccountListModel* m_model = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_total = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
