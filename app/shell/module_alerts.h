#pragma once

namespace ledgio {

// Gives the notification service the alert rules of every module, in the
// order they run (the shop's, then the institution's), and the shop's check
// after a sale. Calling it again replaces them.
void registerModuleAlerts();

}  // namespace ledgio
