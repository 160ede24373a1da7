#pragma once

// Runs a coroutine task to its end inside a nested event loop, with a time limit, and
// keeps its value or its exception for the test to look at. QCoro::waitFor would wait
// forever for a task that throws.

#include "library/LibraryError.h"
#include "library/TransferError.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace nvl::testing {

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
template<typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome, QPointer<QEventLoop> loop)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
    if (loop)
        loop->quit();
}

} // namespace detail

template<typename T>
TaskOutcome<T> finish(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    QEventLoop loop;
    detail::runToEnd(std::move(task), outcome, QPointer(&loop));
    if (!outcome->finished) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *outcome;
}

} // namespace nvl::testing
