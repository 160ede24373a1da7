#pragma once

// Runs coroutine tasks to their end inside a nested event loop, with a time limit, and
// keeps the value or the exception for the test to look at. QCoro::waitFor would wait
// forever for a task that throws.

#include "library/LibraryError.h"
#include "library/TransferError.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace nvl::testing {

// How long a test waits for a task or a condition before it calls it a failure. It only
// guards against a hang: tests run side by side on two busy processors.
inline constexpr std::chrono::milliseconds taskWaitLimit = std::chrono::seconds(120);

template<typename T> struct TaskOutcome
{
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;

    // What came, for failure messages: the value's size, the error's kind, or a time-out.
    std::string describe() const
    {
        if (!finished)
            return "no end within the time limit";
        if (value)
            return "a value";
        try {
            std::rethrow_exception(error);
        } catch (const LibraryError &failure) {
            return std::string("LibraryError: ") + failure.what();
        } catch (const TransferError &failure) {
            return std::string("TransferError ")
                + QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(failure.code()) + ": " + failure.what();
        } catch (const std::exception &failure) {
            return std::string("exception: ") + failure.what();
        }
    }

    std::optional<LibraryError::Kind> libraryError() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const LibraryError &failure) {
            return failure.kind();
        } catch (...) {
            return std::nullopt;
        }
    }

    std::optional<QNetworkReply::NetworkError> transferError() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const TransferError &failure) {
            return failure.code();
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {

// The outcome is shared, so a task that outlives the wait still has somewhere to write.
template<typename T> QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}

} // namespace detail

// Runs the event loop until `done` holds or the limit passes; false on time-out.
inline bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = taskWaitLimit)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(std::chrono::milliseconds(2));
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Starts the task and returns at once; the event loop carries it on, and the outcome
// says when it has finished.
template<typename T> std::shared_ptr<TaskOutcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    detail::runToEnd(std::move(task), outcome);
    return outcome;
}

// Runs the task to its end, or to the limit (then `finished` is false).
template<typename T> TaskOutcome<T> finish(QCoro::Task<T> task, std::chrono::milliseconds limit = taskWaitLimit)
{
    const std::shared_ptr<TaskOutcome<T>> outcome = start(std::move(task));
    spinUntil([&] { return outcome->finished; }, limit);
    return *outcome;
}

} // namespace nvl::testing
