#pragma once

#include "utils/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ledgio {

class AppState;
class PageTitleBar;
class PartyEntriesModel;

// The page of one supplier: the debt card, the two entry buttons and the
// entries, newest first. It holds the very record inside the frame's list,
// records entries into it and then calls `onChanged`.
class SupplierDetailScreen : public QWidget
{
    Q_OBJECT

public:
    SupplierDetailScreen(AppState& state, Record& supplier, QString currency, std::function<void()> onChanged,
                         QWidget* parent = nullptr);

    // Opens the entry sheet: a payment (true) or an amount owed (false).
    void addTransaction(bool paid);
    void refresh();

    QLabel* balanceLabel() const { return m_balance; }
    QLabel* balanceCaption() const { return m_caption; }
    QPushButton* paidButton() const { return m_paid; }
    QPushButton* owedButton() const { return m_owed; }
    QTableView* entries() const { return m_view; }
    QString emptyText() const;

private:
    AppState& m_state;
    Record& m_supplier;
    QString m_currency;
    QString m_language;
    std::function<void()> m_onChanged;

    PageTitleBar* m_title = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_paid = nullptr;
    QPushButton* m_owed = nullptr;
    PartyEntriesModel* m_model = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
