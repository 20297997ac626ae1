#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class BankMovementModel;
class PageTitleBar;
class RecordLists;

// The page of one account inside the accounts popup: the balance card, the
// deposit, withdraw and transfer buttons, and the movements, newest first.
// It finds its account by id in the holder's "banks" list at every refresh;
// an account that is gone closes the page. A movement (both entries of a
// transfer) is recorded on the list, shown, then saved at once in one
// transaction, and `onChanged` runs.
class InstBankDetailScreen : public QWidget
{
    Q_OBJECT

public:
    InstBankDetailScreen(RecordLists& lists, std::string accountId, QString language, QString currency,
                         std::function<void()> onChanged, QWidget* parent = nullptr);

    void refresh();
    // The movement sheet of a type: "deposit", "withdraw" or "transfer".
    void addMovement(const QString& type);

    QLabel* balanceLabel() const { return m_balance; }
    QPushButton* actionButton(const QString& type) const;
    QTableView* movements() const { return m_view; }
    QString emptyText() const;
    QString title() const;

private:
    static QCoro::Task<> commit(QPointer<InstBankDetailScreen> self, bool ok);

    RecordLists& m_lists;
    std::string m_id;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;

    PageTitleBar* m_title = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_balance = nullptr;
    QList<QPushButton*> m_actions;
    BankMovementModel* m_model = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
