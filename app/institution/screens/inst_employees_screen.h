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

class EmployeeListModel;
class RecordLists;

// The institution's staff, for the module key "employees": three cards
// (total salaries, the number of employees, how many are still owed
// something), then one row per employee in list order with its salary,
// balance and next salary date; a due row is framed in red with the
// "Unpaid" tag. Add and edit open the employee sheet, delete asks first,
// and a click on a row opens the employee's page inside the same popup.
//
// Changes are made on the holder's "employees" list, addressed by id, and
// each is saved at once through RecordLists::save, one transaction per
// save; a save that writes nothing says so in red. `onChanged` runs after
// every change, once its save has ended.
class InstEmployeesScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr char kWord[] = "employees";

    InstEmployeesScreen(RecordLists& lists, QString language, QString currency, std::function<void()> onChanged = {},
                        QWidget* parent = nullptr);

    void refresh();
    // The employee sheet: a new employee, or the one at that list position.
    void showAdd(int position = -1);
    // Asks, then deletes the employee at that list position.
    void confirmDelete(int position);
    // The employee's page over the list, inside the same popup.
    QWidget* openDetail(int position);

    QTableView* view() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    // The figure of a card: 0 total salaries, 1 employees, 2 employees owed.
    QString cardValue(int card) const;
    QString emptyText() const;

    // Saves the employees list of `lists` and tells a save that wrote
    // nothing in a red message over `context`; true when it was written.
    static QCoro::Task<bool> saveEmployees(QWidget* context, RecordLists& lists, QString language);

private:
    void changed();
    // After a change of the list: shows it and saves it; `ok` false when the
    // list could not take the change (a load runs, the record is gone).
    static QCoro::Task<> commit(QPointer<InstEmployeesScreen> self, bool ok);

    RecordLists& m_lists;
    QString m_language;
    QString m_currency;
    std::function<void()> m_onChanged;

    EmployeeListModel* m_model = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_cards[3] = {nullptr, nullptr, nullptr};
    QStackedWidget* m_body = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
};

}  // namespace ledgio
