#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

namespace ledgio {

// A code check that failed: `code` names the reason ("no-verification-id").
class OtpError : public std::runtime_error
{
public:
    OtpError(const QString& code, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
    {
    }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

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
    // Completes when `code` matches the code sent; else throws OtpError.
    virtual QCoro::Task<> verifyCode(QString code);

    static QString notSupportedText();
};

}  // namespace ledgio
