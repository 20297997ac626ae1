#pragma once

#include "core/platform/secure_store.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <memory>

namespace ledgio {

// Secrets in the desktop's keychain (the Secret Service; the keychain on
// macOS), under the service name "Ledgio".
//
// When no keychain answers (none running, no D-Bus session, an error, no
// answer in time), the store stops asking it for the rest of the run: reads
// give nothing and written values are kept in memory until the application
// closes. Nothing is ever written to a plain file, and no value is logged.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // False once the keychain has failed to answer during this run.
    bool keychainAnswers() const;

private:
    // Shared with the running operations, so that one finishing after the
    // store is gone touches nothing freed.
    struct State
    {
        bool keychainAnswers = true;
        QHash<QString, QString> memory;  // values the keychain did not take
    };

    static void noteSilence(State& state, const QString& reason);

    std::chrono::milliseconds m_timeout;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace ledgio
