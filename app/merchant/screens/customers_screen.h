#pragma once

#include "merchant/customer_record.h"
#include "merchant/screens/party_list_screen.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace ledgio {

class AppState;
class CustomerFilterModel;
class CustomerListModel;

// The shop's customers: the summary cards, a search and four filters over
// the list, and the rows with their balances, overdue tags and last
// payments. It changes the frame's own list in place and then calls the
// frame's save callback. A row opens the customer's page.
class CustomersScreen : public PartyListScreen
{
    Q_OBJECT

public:
    CustomersScreen(AppState& state, RecordList& customers, std::function<void()> onSave, QString currency,
                    QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    CustomerFilterModel* shownRows() const { return m_filter; }
    QPushButton* chip(CustomerRecord::Filter filter) const;

protected:
    QList<QWidget*> addControls(QVBoxLayout* content) override;
    void refreshControls() override;
    QList<DesktopKpi> cards() const override;
    QWidget* detailsPage(Record& customer, std::function<void()> onChanged) override;
    QString deleteDetail(const Record& customer) const override;
    int positionAtRow(int row) const override;

private:
    CustomerListModel* m_model = nullptr;
    CustomerFilterModel* m_filter = nullptr;
    QLineEdit* m_search = nullptr;
    QButtonGroup* m_chips = nullptr;
    QList<QPushButton*> m_chipButtons;
};

}  // namespace ledgio
