#pragma once

#include "core/platform/local_auth.h"

#include <QByteArray>

namespace ledgio {

// The computer user's password, asked in a dialog of ours and checked with
// PAM. There is no biometric check on the desktop.
class PamLocalAuth : public LocalAuth
{
public:
    // Supported when the user running the application is known.
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<LocalAuthOutcome> authenticate(QString reason) override;

    // The name of the user running the application.
    static QString computerUser();
    // The PAM service whose rules check the password: "login", else "other".
    static QString pamService();
    // Checks the password of `user` with PAM; blocks, so run it off the
    // interface thread. The given copy of the password is wiped before return.
    static bool checkPassword(QString user, QByteArray password);
};

}  // namespace ledgio
