#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

namespace ledgio {

// How a request to prove the user's identity ended.
enum class LocalAuthOutcome {
    Authenticated,
    Failed,          // the proof was wrong
    Cancelled,       // the user closed the prompt
    NotAvailable,    // this computer offers no means of authentication
    NotEnrolled,     // no biometrics are enrolled
    PasscodeNotSet,  // the user has no password
    LockedOut,       // too many failures; the system refuses for now
};

// Proves that the person at the computer is its signed-in user (the app lock).
class LocalAuth : public PlatformPlugin
{
public:
    // Whether a biometric check is possible; never on this desktop.
    virtual bool canCheckBiometrics() const { return false; }
    // Whether the computer can authenticate its user at all.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // Asks the user; `reason` tells why it is asked.
    virtual QCoro::Task<LocalAuthOutcome> authenticate(QString reason) = 0;

    static LocalAuth& get();
};

}  // namespace ledgio
