#pragma once

#include "core/service_outcome.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QProgressBar;

namespace ledgio {

class AppState;
class OtpService;

enum class OtpFlowType { recoverPassword, changePhone };

// The recovery wizard, shown as a full page: proves the owner's identity by a
// six-digit code sent by SMS to a phone number, then stores a new inventory
// password (recoverPassword) or a new recovery phone (changePhone). Steps:
// 0 the phone number, 1 the code, 2 the new password or the saving of the
// phone. It closes its route with true after storing; the back button closes
// it with no value.
class InventoryOtpScreen : public QWidget
{
    Q_OBJECT

public:
    // `sender` null: OtpService::instance(), which sends nothing on this
    // computer. `countryCode` none: "+966".
    InventoryOtpScreen(OtpFlowType flow, std::optional<QString> phone, std::optional<QString> countryCode,
                       QString accountId, AppState& state, OtpService* sender = nullptr, QWidget* parent = nullptr);
    ~InventoryOtpScreen() override;

    int step() const { return m_step; }
    QString selectedCode() const { return m_selectedCode; }
    int wrongCodes() const { return m_wrongCodes; }
    int secondsLeft() const { return m_secondsLeft; }
    bool sending() const { return m_sending; }
    // The countdown's tick, one second unless a test shortens it.
    void setCountdownInterval(int ms) { m_tickMs = ms; }

Q_SIGNALS:
    // After a new password or phone was stored (the route closes with true too).
    void completed();

private:
    QWidget* buildPhoneStep();
    QWidget* buildOtpStep();
    QWidget* buildNewPasswordStep();
    void goToStep(int step);
    void refreshPhoneStep();
    void pickCountryCode();
    void sendOtp();
    void verifyCode();
    void resendOtp();
    void startCountdown();
    void refreshCountdown();
    void showSupportMessage();
    void saveNewPassword();
    void saveNewPhone();
    void finish();
    void snack(const QString& text, bool success);
    // Why a code was not sent, in the screen's language.
    QString notSentText(const ServiceOutcome<>& sent) const;

    OtpFlowType m_flow;
    QString m_accountId;
    AppState& m_state;
    OtpService* m_sender;
    QString m_lang;

    int m_step = 0;
    QString m_selectedCode;
    bool m_sending = false;
    bool m_verifying = false;
    int m_wrongCodes = 0;
    int m_secondsLeft = 60;
    int m_tickMs = 1000;
    QTimer* m_countdown = nullptr;
    bool m_savingStarted = false;

    QStackedWidget* m_steps = nullptr;
    QToolButton* m_codeButton = nullptr;
    QLineEdit* m_phoneC = nullptr;
    QLabel* m_willSendTo = nullptr;
    QPushButton* m_sendButton = nullptr;
    QLabel* m_otpHint = nullptr;
    QList<QLineEdit*> m_codeBoxes;
    QPushButton* m_verifyButton = nullptr;
    QProgressBar* m_verifySpinner = nullptr;
    QPushButton* m_resendLink = nullptr;
    QLabel* m_resendAfter = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QWidget* m_stepTwo = nullptr;
};

}  // namespace ledgio
