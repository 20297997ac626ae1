#pragma once

#include "core/local_db.h"
#include "core/record_lists.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

namespace ledgio {

// Why a service's change was not made. A change that fails writes nothing.
enum class ServiceFailure {
    None,
    Unreadable,        // a stored value the change needs cannot be read; it is never written over
    ChangedElsewhere,  // a stored value changed since it was read (another window or computer)
    Refused,           // the request itself cannot be done (a bad line, an unknown record, done already)
    StoreFailed,       // the store failed to read or write
};

// The failure part every outcome shares, with the ways to make a failed
// outcome of the kind `Self`.
template <typename Self>
struct ServiceFailureReport
{
    ServiceFailure failure = ServiceFailure::None;
    QString reason;  // the module's text key of a refusal, when the service names one
    QString detail;  // the store's error text, or the store keys that could not be read or changed elsewhere

    bool ok() const { return failure == ServiceFailure::None; }

    static Self failed(ServiceFailure why, QString reason = {}, QString detail = {})
    {
        Self outcome;
        outcome.failure = why;
        outcome.reason = std::move(reason);
        outcome.detail = std::move(detail);
        return outcome;
    }
    // The same failure, for a caller that answers with another kind of value.
    template <typename Other>
    static Self failedAs(const Other& other)
    {
        return failed(other.failure, other.reason, other.detail);
    }
};

// What a service's change did: done (with what it made, when it makes
// something), or the failure that stopped it. Every module's services answer
// in this shape; a screen turns a failure into its own message and never
// catches an exception from a service.
template <typename T = void>
struct ServiceOutcome : ServiceFailureReport<ServiceOutcome<T>>
{
    std::optional<T> value;  // set when the change was made

    static ServiceOutcome done(T made)
    {
        ServiceOutcome outcome;
        outcome.value = std::move(made);
        return outcome;
    }
};

template <>
struct ServiceOutcome<void> : ServiceFailureReport<ServiceOutcome<void>>
{
    static ServiceOutcome done() { return {}; }
};

// What a run of list saves tells a service: written (or nothing to write),
// or the first reason it stopped.
inline ServiceOutcome<> outcomeOfSave(const ListsSaveOutcome& save)
{
    if (!save.refused.isEmpty())
        return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, save.refused.join(QStringLiteral(", ")));
    if (!save.outdated.isEmpty())
        return ServiceOutcome<>::failed(ServiceFailure::ChangedElsewhere, {}, save.outdated.join(QStringLiteral(", ")));
    if (!save.failedKey.isEmpty())
        return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, save.error);
    return ServiceOutcome<>::done();
}

// What an error thrown by a store tells a service: a value that cannot be
// read, a value changed since it was read, or a store that failed.
inline ServiceOutcome<> outcomeOfStoreError(const std::exception& error)
{
    const auto keys = [](const std::vector<std::string>& names) {
        QStringList out;
        for (const std::string& name : names)
            out << QString::fromStdString(name);
        return out.join(QStringLiteral(", "));
    };
    if (const auto* unreadable = dynamic_cast<const UnreadableValueError*>(&error))
        return ServiceOutcome<>::failed(ServiceFailure::Unreadable, {}, keys(unreadable->keys()));
    if (const auto* outdated = dynamic_cast<const OutdatedValueError*>(&error))
        return ServiceOutcome<>::failed(ServiceFailure::ChangedElsewhere, {}, keys(outdated->keys()));
    return ServiceOutcome<>::failed(ServiceFailure::StoreFailed, {}, QString::fromUtf8(error.what()));
}

// What a read by a store that throws its failure tells a service: the value
// read, or the failure as outcomeOfStoreError() tells it.
template <typename T>
QCoro::Task<ServiceOutcome<T>> outcomeOfRead(QCoro::Task<T> read)
{
    try {
        co_return ServiceOutcome<T>::done(co_await std::move(read));
    } catch (const std::exception& error) {
        co_return ServiceOutcome<T>::failedAs(outcomeOfStoreError(error));
    }
}

// What a write by a store that throws its failure tells a service: done,
// or the failure as outcomeOfStoreError() tells it.
inline QCoro::Task<ServiceOutcome<>> outcomeOfWrite(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (const std::exception& error) {
        co_return outcomeOfStoreError(error);
    }
    co_return ServiceOutcome<>::done();
}

}  // namespace ledgio
