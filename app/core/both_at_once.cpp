/*
 * Runs two callables side by side on the calling thread and one temporary thread, and holds back
 * what either throws until both have ended.
 */
#include "core/both_at_once.h"

#include <exception>
#include <system_error>
#include <thread>

namespace ledgio {

void bothAtOnce(const std::function<void()>& first, const std::function<void()>& second)
{
    std::exception_ptr secondFailed;
    std::thread other;
    try {
        other = std::thread([&] {
            try {
                second();
            } catch (...) {
                secondFailed = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        second();
        first();
        return;
    }
    std::exception_ptr firstFailed;
    try {
        first();
    } catch (...) {
        firstFailed = std::current_exception();
    }
    // Joined before any rethrow: the other thread writes `secondFailed`, and destroying a joinable
    // std::thread ends the process.
    other.join();
    if (firstFailed)
        std::rethrow_exception(firstFailed);
    if (secondFailed)
        std::rethrow_exception(secondFailed);
}

}  // namespace ledgio
