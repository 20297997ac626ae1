#pragma once

#include "core/json.h"
#include "institution/screens/inst_list_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class QLabel;

namespace ledgio {

class EmployeeListModel;
class RecordLists;

// The institution's staff, for the module key "employees": three cards
// (total salaries, the number of employees, how many are still owed
// something), then one row per employee in list order with its salary,
// balance and next salary date; a due row is framed in red with the
// "Unpaid" tag. Add and edit open the employee sheet, delete asks first,
// and a click on a row opens the employee's page inside the same popup.
// Changes are stored as InstListScreen tells.
class InstEmployeesScreen : public InstListScreen
{
    Q_OBJECT

public:
    InstEmployeesScreen(RecordLists& lists, QString language, QString currency, std::function<void()> onChanged = {},
                        QWidget* parent = nullptr);

    void refresh() override;
    // The employee sheet: a new employee, or the one at that list position.
    void showAdd(int position = -1);
    // Asks, then deletes the employee at that list position.
    void confirmDelete(int position);
    // The employee's page over the list, inside the same popup.
    QWidget* openDetail(int position);

    // The figure of a card: 0 total salaries, 1 employees, 2 employees owed.
    QString cardValue(int card) const;

    // Saves the employees list of `lists` and tells a save that wrote
    // nothing in a red message over `context`; true when it was written.
    static QCoro::Task<bool> saveEmployees(QWidget* context, RecordLists& lists, QString language);

private:
    EmployeeListModel* m_model = nullptr;
    QLabel* m_cards[3] = {nullptr, nullptr, nullptr};
};

}  // namespace ledgio
