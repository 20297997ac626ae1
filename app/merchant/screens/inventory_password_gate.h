#pragma once

#include <QCoroTask>

class QWidget;

namespace ledgio {

class AppState;

// The inventory password as the products screen meets it: the dialog asked
// before a product is added, scanned in, edited or deleted, and the check,
// when the screen opens, of a reset made by support.
class InventoryPasswordGate
{
public:
    // True when the guarded action may go ahead: the lock is off, or the
    // right password was typed. A lock that cannot be read refuses the
    // action with a red message. Three wrong entries close the dialog and
    // show the support contact; "forgot" gives false and opens the recovery
    // wizard over `screen`. Nothing is shown once `screen` is gone.
    static QCoro::Task<bool> checkInvPassword(QWidget* screen, AppState& state);

    // Asks the service whether support reset the password of this account;
    // when it did and `screen` is still shown, removes the password, turns
    // the lock off and says so.
    static QCoro::Task<> checkAdminPasswordReset(QWidget* screen, AppState& state);

    static constexpr char kDialogName[] = "inventoryPasswordGate";
};

}  // namespace ledgio
