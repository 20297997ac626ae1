/*
 * Confirms that the person at the computer knows the password of the user running the application.
 * Authentication finds the user's name, then runs a modal dialog whose check calls PAM; PAM in
 * turn calls back into the conversation function, which answers from the credentials passed along.
 * The outcome depends on whether the dialog was accepted, and an unknown user ends it before any
 * dialog appears.
 */
#include "pam_local_auth.h"

#include "password_dialog.h"
#include "plugin_texts.h"

#include <QFileInfo>
#include <QPointer>

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ledgio {

namespace {

// Borrowed pointers: the strings must outlive the PAM session that uses them.
struct Credentials
{
    const char* user;
    const char* password;
};

// Answers PAM's prompts: the password to hidden prompts, the user's name to
// visible ones; messages are not shown.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data)
{
    if (count <= 0 || !responses || !data)
        return PAM_CONV_ERR;
    const auto* credentials = static_cast<const Credentials*>(data);
    // PAM frees the array and its strings with free(), hence calloc and strdup. The zeroed memory
    // also leaves a null answer for messages that need none.
    auto* answers = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const char* answer = nullptr;
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            answer = credentials->password;
            break;
        case PAM_PROMPT_ECHO_ON:
            answer = credentials->user;
            break;
        default:
            continue;
        }
        answers[i].resp = strdup(answer);
        if (!answers[i].resp) {
            // On an error PAM receives nothing, so the answers made so far are released here. They
            // are wiped first because they may hold the password.
            for (int j = 0; j < i; ++j) {
                if (answers[j].resp) {
                    explicit_bzero(answers[j].resp, std::strlen(answers[j].resp));
                    std::free(answers[j].resp);
                }
            }
            std::free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

}  // namespace

QString PamLocalAuth::computerUser()
{
    // The system may give -1 for no fixed size; 16384 bytes are used then.
    const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The call also returns 0 when the user has no entry, with the result left null; the
    // environment variable is tried then.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

QString PamLocalAuth::pamService()
{
    return QFileInfo::exists(QStringLiteral("/etc/pam.d/login")) ? QStringLiteral("login") : QStringLiteral("other");
}

bool PamLocalAuth::checkPassword(QString user, QByteArray password)
{
    const QByteArray userName = user.toLocal8Bit();
    const QByteArray service = pamService().toLatin1();
    bool passed = false;
    if (!userName.isEmpty() && !password.isEmpty()) {
        // Gives this copy its own buffer now, so that the pointer handed to PAM and the bytes
        // wiped at the end are the same memory.
        password.detach();
        const Credentials credentials{userName.constData(), password.constData()};
        const struct pam_conv conversation{converse, const_cast<Credentials*>(&credentials)};
        pam_handle_t* handle = nullptr;
        int status = pam_start(service.constData(), userName.constData(), &conversation, &handle);
        if (status == PAM_SUCCESS) {
            status = pam_authenticate(handle, PAM_SILENT);
            passed = status == PAM_SUCCESS;
        }
        // PAM expects the status of the last call when the session ends.
        if (handle)
            pam_end(handle, status);
    }
    // Reached on every path, also when an empty user name kept PAM from being asked.
    if (!password.isEmpty())
        explicit_bzero(password.data(), static_cast<std::size_t>(password.size()));
    return passed;
}

QCoro::Task<bool> PamLocalAuth::isDeviceSupported()
{
    co_return !computerUser().isEmpty();
}

QCoro::Task<LocalAuthOutcome> PamLocalAuth::authenticate(QString reason)
{
    const QString user = computerUser();
    if (user.isEmpty())
        co_return LocalAuthOutcome::NotAvailable;
    // The dialog can be destroyed with its parent window while it is open; the guarded pointer
    // then turns null, which counts as cancelled.
    QPointer<PasswordDialog> dialog = new PasswordDialog(
            reason, user,
            [user](QByteArray password) { return checkPassword(user, std::move(password)); },
            PluginTexts::dialogParent());
    const int result = dialog->exec();
    const bool passed = dialog && result == QDialog::Accepted;
    delete dialog.data();
    // The dialog stays open until a password passes or the user gives up.
    co_return passed ? LocalAuthOutcome::Authenticated : LocalAuthOutcome::Cancelled;
}

}  // namespace ledgio
