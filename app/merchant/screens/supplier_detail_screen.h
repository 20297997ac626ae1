#pragma once

#include "merchant/screens/party_detail_screen.h"

namespace ledgio {

// The page of one supplier: the debt card, the two entry buttons and the
// entries, newest first. addTransaction(true) records a payment,
// addTransaction(false) an amount owed.
class SupplierDetailScreen : public PartyDetailScreen
{
    Q_OBJECT

public:
    SupplierDetailScreen(AppState& state, Record& supplier, QString currency, std::function<void()> onChanged,
                         QWidget* parent = nullptr);

    QPushButton* paidButton() const { return favourButton(); }
    QPushButton* owedButton() const { return againstButton(); }
};

}  // namespace ledgio
