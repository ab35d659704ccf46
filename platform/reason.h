// Why an open or a check failed, returned with its result: the one way the
// parts tell the program why.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace casepad {

struct Reason {
    std::string text;  // for the user, where the part knows more than an error number
    int error = 0;     // errno of the system call that failed; 0: none

    // The reason at the moment errno holds it.
    static Reason from_errno();
    // The text, else the system's words for the error, else fallback.
    std::string words(std::string_view fallback) const;
};

// A result and, when it is empty or false, why.
template <typename T>
struct Result {
    T value{};
    Reason why;

    Result() = default;
    template <typename U>
    requires std::is_convertible_v<U&&, T> Result(U&& v) : value(std::forward<U>(v)) {}
    Result(T v, Reason r) : value(std::move(v)), why(std::move(r)) {}

    // There is a result: true, a sink, a stream.
    explicit operator bool() const { return static_cast<bool>(value); }
};

using Check = Result<bool>;  // true, or false and why

}  // namespace casepad
