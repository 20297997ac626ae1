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
class QWidget;

namespace ledgio {

class EmployeeHistoryModel;
class PageTitleBar;
class RecordLists;

// The page of one employee inside the employees popup: the balance card,
// the four payroll buttons (pay the salary, advance, bonus, deduction) and
// the history, newest first. It finds its employee by id in the holder's
// "employees" list at every refresh; an employee that is gone closes the
// page. An entry is recorded on the list, shown, then saved at once, and
// `onChanged` runs.
class InstEmployeeDetailScreen : public QWidget
{
    Q_OBJECT

public:
    InstEmployeeDetailScreen(RecordLists& lists, std::string employeeId, QString language, QString currency,
                             std::function<void()> onChanged, QWidget* parent = nullptr);

    void refresh();
    // The entry sheet of a type: "pay", "advance", "bonus" or "deduction".
    void addTx(const QString& type);

    QLabel* balanceLabel() const { return m_balance; }
    QLabel* salaryLine() const { return m_salary; }
    QLabel* nextSalaryLine() const { return m_next; }
    QPushButton* actionButton(const QString& type) const;
    QTableView* history() const { return m_view; }
    QString emptyText() const;
    QString title() const;

private:
    static QCoro::Task<> commit(QPointer<InstEmployeeDetailScreen> self, bool ok);

    RecordLists& m_lists;
    std::string m_id;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;

    PageTitleBar* m_title = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_salary = nullptr;
    QLabel* m_next = nullptr;
    QList<QPushButton*> m_actions;
    EmployeeHistoryModel* m_model = nullptr;
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
