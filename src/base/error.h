#pragma once
// Errors travel as values: one line naming the file or device, the step and the cause.

#include <cerrno>
#include <cstring>
#include <expected>
#include <string>
#include <utility>

namespace quorbel {

struct Error {
    int errno_value { 0 };   // 0 when the cause is not an operating-system error
    std::string message;     // complete, ready to print: "/dev/sda: SG_IO: Permission denied"
};

template<typename T>
using Result = std::expected<T, Error>;

/// "WHAT: strerror(errno_value)", keeping errno for callers that branch on it.
inline std::unexpected<Error> system_error(const std::string& what, int errno_value = errno)
{
    return std::unexpected(Error { errno_value, what + ": " + std::strerror(errno_value) });
}

/// An error that is not an operating-system failure (bad file contents, a refused value).
inline std::unexpected<Error> plain_error(std::string message)
{
    return std::unexpected(Error { 0, std::move(message) });
}

}
