#pragma once

#include "core/service_outcome.h"

#include <QCoroTask>
#include <QString>


namespace ledgio {

// Sends six-digit codes by SMS and checks them. This computer has no way of
// sending them: the default service refuses at once and every check fails.
// The recovery wizard takes another sender for tests.
class OtpService
{
public:
    virtual ~OtpService() = default;

    static OtpService& instance();

    // The reason of a sending refused because this computer sends none.
    static constexpr char kNotSupported[] = "not-supported";

    // Sends a code to `fullNumber` (the country code directly followed by
    // the number). Done once a code is on its way; else Refused, with the
    // reason (kNotSupported) or what the sender said as the detail.
    virtual QCoro::Task<ServiceOutcome<>> sendOtp(QString fullNumber);
    // Done when `code` matches the code sent; else Refused, with the reason
    // ("invalid-code", "no-verification-id").
    virtual QCoro::Task<ServiceOutcome<>> verifyCode(QString code);
};

}  // namespace ledgio
