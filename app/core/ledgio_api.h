#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ledgio {

class HttpClient;

// A restore request that failed for another reason than an unknown account.
class ServiceError : public std::runtime_error
{
public:
    ServiceError(int status, const std::string& message)
        : std::runtime_error(message), m_status(status)
    {
    }
    int status() const { return m_status; }

private:
    int m_status;
};

// The service's account interface. Every operation but the restore turns a
// failure into an empty answer and shows nothing.
class LedgioApi
{
public:
    static HttpClient& client();
    static void initAuth();

    static QCoro::Task<> registerHandle(QString deviceId, QString userHandle);
    static QCoro::Task<std::optional<Json>> googleLink(QString deviceId, QString email, QString idToken,
                                                       QString userHandle);
    // Nothing for an account the service does not hold (404); any other
    // failure throws ServiceError.
    static QCoro::Task<std::optional<Json>> restoreAccount(QString deviceId, QString userHandle);
    static QCoro::Task<bool> checkAppLockReset(QString deviceId, QString userHandle);
    static QCoro::Task<bool> checkInvPwdReset(QString deviceId, QString userHandle);
    static QCoro::Task<std::optional<Json>> checkForUpdate();
};

}  // namespace ledgio
