/*
 * Provides the default one-time-code service, which refuses both steps: sending reports failure
 * before it returns, and verification yields Refused whatever the code.
 */
#include "core/otp_service.h"

namespace ledgio {

OtpService& OtpService::instance()
{
    static OtpService service;
    return service;
}

QString OtpService::notSupportedText()
{
    return QStringLiteral("OTP غير مدعوم على هذه المنصة");
}

void OtpService::sendOtp(const QString& fullNumber, std::function<void()> onCodeSent,
                         std::function<void(QString)> onFailure)
{
    // Calling an empty std::function throws, so a caller without a failure handler gets no report.
    if (onFailure)
        onFailure(notSupportedText());
}

QCoro::Task<ServiceOutcome<>> OtpService::verifyCode(QString code)
{
    // No code was ever sent from this computer.
    co_return ServiceOutcome<>::failed(ServiceFailure::Refused, QStringLiteral("no-verification-id"));
}

}  // namespace ledgio
