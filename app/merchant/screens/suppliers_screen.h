#pragma once

#include "merchant/screens/party_list_screen.h"
#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ledgio {

class AppState;
class SupplierListModel;

// The shop's suppliers: what is owed to them, what was paid over time, and
// the rows with their debts and last payments. It changes the frame's own
// list in place and then calls the frame's save callback. A row opens the
// supplier's page.
class SuppliersScreen : public PartyListScreen
{
    Q_OBJECT

public:
    SuppliersScreen(AppState& state, RecordList& suppliers, std::function<void()> onSave, QString currency,
                    QWidget* parent = nullptr);

protected:
    QList<DesktopKpi> cards() const override;
    QWidget* detailsPage(Record& supplier, std::function<void()> onChanged) override;
    QString deleteDetail(const Record& supplier) const override;

private:
    SupplierListModel* m_model = nullptr;
};

}  // namespace ledgio
