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
    if (onFailure)
        onFailure(notSupportedText());
}

QCoro::Task<> OtpService::verifyCode(QString code)
{
    throw OtpError(QStringLiteral("no-verification-id"), QStringLiteral("لم يتم إرسال رمز بعد"));
    co_return;
}

}  // namespace ledgio
