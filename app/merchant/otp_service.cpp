#include "merchant/otp_service.h"

namespace ledgio {

OtpService& OtpService::instance()
{
    static OtpService service;
    return service;
}

QCoro::Task<ServiceOutcome<>> OtpService::sendOtp(QString fullNumber)
{
    co_return ServiceOutcome<>::failed(ServiceFailure::Refused, QString::fromLatin1(kNotSupported));
}

QCoro::Task<ServiceOutcome<>> OtpService::verifyCode(QString code)
{
    // No code was ever sent from this computer.
    co_return ServiceOutcome<>::failed(ServiceFailure::Refused, QStringLiteral("no-verification-id"));
}

}  // namespace ledgio
