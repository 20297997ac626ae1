/*
 * Stores secrets in the system keychain, with an in-memory map in front of it. Each operation
 * touches the map first, then runs one keychain job through a shared helper that starts it and
 * awaits the answer up to a timeout. The first timeout or real error clears a flag in the shared
 * state, and from then on the map alone serves reads, writes and removals.
 */
#include "keychain_secure_store.h"

#include <QCoroSignal>
#include <QDebug>

#include <qt6keychain/keychain.h>

namespace ledgio {

namespace {

const QString kService = QStringLiteral("Ledgio");

// Runs the job to its end. Nothing when it gave no answer in time; the job is
// then left to delete itself whenever it ends. Otherwise the caller owns it.
QCoro::Task<std::optional<QKeychain::Error>> finish(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    // The callers read the error and the text after the finished signal, so the job must not
    // delete itself at that point.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // The wait is set up before the job starts, so that its finished signal cannot be missed.
    auto finished = qCoro(job, &QKeychain::Job::finished, timeout);
    job->start();
    const auto answer = co_await std::move(finished);
    if (!answer) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return std::nullopt;
    }
    co_return job->error();
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

bool KeychainSecureStore::keychainAnswers() const
{
    return m_state->keychainAnswers;
}

void KeychainSecureStore::noteSilence(State& state, const QString& reason)
{
    // Several operations may fail one after another; the flag lets the first one alone write the
    // warning.
    if (!state.keychainAnswers)
        return;
    state.keychainAnswers = false;
    qWarning().noquote() << "No keychain answers (" + reason
            + "); secrets are kept in memory until the application closes.";
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Copied before the first suspension, because the store may be destroyed while the job runs;
    // nothing after the wait uses a member.
    const auto state = m_state;
    const auto timeout = m_timeout;
    // A value still on its way to the keychain, or refused by it, is newer than what the keychain
    // holds.
    if (const auto kept = state->memory.constFind(key); kept != state->memory.constEnd())
        co_return *kept;
    if (!state->keychainAnswers)
        co_return std::nullopt;

    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    const auto error = co_await finish(job, timeout);
    if (!error) {
        noteSilence(*state, QStringLiteral("no answer in time"));
        co_return std::nullopt;
    }
    std::optional<QString> value;
    // A missing entry is a proper answer: the read gives nothing and the keychain stays in use.
    if (*error == QKeychain::NoError)
        value = job->textData();
    else if (*error != QKeychain::EntryNotFound)
        noteSilence(*state, job->errorString());
    job->deleteLater();
    co_return value;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    const auto state = m_state;
    const auto timeout = m_timeout;
    // Readable at once, also while the keychain takes it.
    state->memory.insert(key, value);
    if (!state->keychainAnswers)
        co_return;

    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(value);
    const auto error = co_await finish(job, timeout);
    if (!error) {
        // The value stays in the map, so later reads still find it.
        noteSilence(*state, QStringLiteral("no answer in time"));
        co_return;
    }
    // For example, with "a" being written and then "b" for the same key, the end of the first job
    // finds "b" in the map and leaves it there.
    if (*error == QKeychain::NoError) {
        // The keychain holds it now, unless a newer value came meanwhile.
        if (state->memory.value(key) == value)
            state->memory.remove(key);
    } else {
        noteSilence(*state, job->errorString());
    }
    job->deleteLater();
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    const auto state = m_state;
    const auto timeout = m_timeout;
    state->memory.remove(key);
    if (!state->keychainAnswers)
        co_return;

    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    const auto error = co_await finish(job, timeout);
    if (!error) {
        noteSilence(*state, QStringLiteral("no answer in time"));
        co_return;
    }
    if (*error != QKeychain::NoError && *error != QKeychain::EntryNotFound)
        noteSilence(*state, job->errorString());
    job->deleteLater();
}

}  // namespace ledgio
