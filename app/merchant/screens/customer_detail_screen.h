#pragma once

#include "merchant/screens/party_detail_screen.h"

namespace ledgio {

// The page of one customer: the balance card, the two entry buttons and
// the entries, newest first. addTransaction(true) records what they owe me,
// addTransaction(false) what I owe them.
class CustomerDetailScreen : public PartyDetailScreen
{
    Q_OBJECT

public:
    CustomerDetailScreen(AppState& state, Record& customer, QString currency, std::function<void()> onChanged,
                         QWidget* parent = nullptr);

    QPushButton* theyOweMeButton() const { return favourButton(); }
    QPushButton* iOweThemButton() const { return againstButton(); }
};

}  // namespace ledgio
