/*
 * Sets up the shared party page for a customer: it passes PartyDetailScreen the balance and entry
 * functions of CustomerRecord along with the object names and text keys.
 */
#include "merchant/screens/customer_detail_screen.h"

#include "merchant/customer_record.h"

namespace ledgio {

// Setup is filled by position, so these values must keep the order of its fields; two strings
// swapped would still compile. The entry in the shop's favour comes first, the one against it
// second.
CustomerDetailScreen::CustomerDetailScreen(AppState& state, Record& customer, QString currency,
                                           std::function<void()> onChanged, QWidget* parent)
    : PartyDetailScreen(state, customer, std::move(currency), std::move(onChanged),
                        Setup{PartyRecord::Kind::Customer,
                              &CustomerRecord::balanceOf,
                              &CustomerRecord::addEntry,
                              "customerDetailScreen",
                              {"↑", "amount_for_him", "theyOweMeButton"},
                              {"↓", "amount_for_me", "iOweThemButton"},
                              "owes_me",
                              "i_owe",
                              "transaction_history",
                              "transaction_history",
                              "transaction_added"},
                        parent)
{
}

}  // namespace ledgio
