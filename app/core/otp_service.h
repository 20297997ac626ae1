#pragma once

#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace ledgio {

// Sends six-digit codes by SMS and checks them. This computer has no way of
// sending them: the default service reports so at once and every check
// fails. The recovery wizard takes another sender for tests.
class OtpService
{
public:
    virtual ~OtpService() = default;

    static OtpService& instance();

    // Sends a code to `fullNumber` (the country code directly followed by
    // the number). Exactly one of the two callbacks runs, possibly at once:
    // `onCodeSent` once a code is on its way, `onFailure` with a text to show.
    virtual void sendOtp(const QString& fullNumber, std::function<void()> onCodeSent,
                         std::function<void(QString)> onFailure);
    // Done when `code` matches the code sent; else Refused, with the reason
    // ("invalid-code", "no-verification-id").
    virtual QCoro::Task<ServiceOutcome<>> verifyCode(QString code);

    static QString notSupportedText();
};

}  // namespace ledgio
