#pragma once
// Errors travel as values: one line naming the file or device, the step and the cause, and
// the kind of failure that main turns into the exit code.

#include <cerrno>
#include <cstring>
#include <expected>
#include <string>
#include <utility>

namespace quorbel {

/// What went wrong, as far as the user's next step is concerned.
enum class ErrorKind {
    BadInput,        // an option, a profile or a file's contents that cannot be used
    AbsentDrive,     // the drive named did not answer
    CmosChecksum,    // the CMOS checksum was already wrong: nothing was written
    Io,              // a device, port or file failed
    Permission,      // the operating system refused access
    Busy,            // another writer holds the CMOS
};

struct Error {
    int errno_value { 0 };   // 0 when the cause is not an operating-system error
    std::string message;     // complete, ready to print: "/dev/sda: SG_IO: Permission denied"
    ErrorKind kind { ErrorKind::BadInput };
};

template<typename T>
using Result = std::expected<T, Error>;

/// The kind an operating-system error of `errno_value` is.
inline ErrorKind kind_of_errno(int errno_value)
{
    return errno_value == EACCES || errno_value == EPERM ? ErrorKind::Permission : ErrorKind::Io;
}

/// "WHAT: strerror(errno_value)", keeping errno for callers that branch on it.
inline std::unexpected<Error> system_error(const std::string& what, int errno_value = errno)
{
    return std::unexpected(Error { errno_value, what + ": " + std::strerror(errno_value),
        kind_of_errno(errno_value) });
}

/// An error that is not an operating-system failure (bad file contents, a refused value).
inline std::unexpected<Error> plain_error(std::string message)
{
    return std::unexpected(Error { 0, std::move(message), ErrorKind::BadInput });
}

/// An error of a chosen kind.
inline std::unexpected<Error> error_of_kind(ErrorKind kind, std::string message, int errno_value = 0)
{
    return std::unexpected(Error { errno_value, std::move(message), kind });
}

/// The same error seen as another kind (a profile that cannot be read is bad input).
inline Error with_kind(Error error, ErrorKind kind)
{
    error.kind = kind;
    return error;
}

}

/// The value of a Result, or return its error from the enclosing function:
///     auto profile = QUORBEL_TRY(load_machine_profile(file));
/// A GNU statement expression; __extension__ keeps -Wpedantic quiet about it.
#define QUORBEL_TRY(expression)                                                      \
    __extension__({                                                                  \
        auto&& quorbel_try_result_ = (expression);                                   \
        if (!quorbel_try_result_)                                                    \
            return std::unexpected(std::move(quorbel_try_result_).error());          \
        std::move(quorbel_try_result_).value();                                      \
    })
