#pragma once

#include "platform/platform_registry.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace ledgio {

// A check the platform could not make; `code` names the reason
// ("NotAvailable", "NotEnrolled", "PasscodeNotSet", "LockedOut", ...).
class LocalAuthError : public std::runtime_error
{
public:
    explicit LocalAuthError(QString code)
        : std::runtime_error(code.toStdString()), m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// Proves that the person at the computer is its signed-in user (the app lock).
class LocalAuth : public PlatformPlugin
{
public:
    // Whether the computer offers any way to prove the user.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // Whether it can check a fingerprint or a face.
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;

    // True once the user has proved it; false when cancelled or refused.
    // Throws LocalAuthError when the platform cannot ask.
    // `reason` tells the user why it is asked.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;

    static LocalAuth& get();
};

}  // namespace ledgio
