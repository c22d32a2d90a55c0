// Errors as values: QUORBEL_TRY passes a value on and returns an error at once, and each kind
// of error has its exit code.

#include "app/core/exit_codes.h"
#include "base/error.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

// Fails with a message-only error when ok is false; otherwise yields 42.
Result<int> parsed(bool ok)
{
    if (!ok)
        return plain_error("profile.toml:3: not a number");
    return 42;
}

// Fails with a system error carrying EIO, so its kind and message come from the errno.
Result<void> checked(bool ok)
{
    if (!ok)
        return system_error("/dev/nvram: write", EIO);
    return {};
}

// steps counts how far the body got before QUORBEL_TRY returned: 0 for a parse failure, 1 for a
// check failure, 2 on success.
Result<int> twice(bool parse_ok, bool check_ok, int& steps)
{
    // On an error QUORBEL_TRY returns it from twice at once; on success it yields the contained
    // value, here 42.
    int value = QUORBEL_TRY(parsed(parse_ok));
    ++steps;
    QUORBEL_TRY(checked(check_ok));
    ++steps;
    return value * 2;
}

TEST(Try, PassesTheValueOnOrReturnsTheFirstErrorAtOnce)
{
    int steps = 0;
    EXPECT_EQ(twice(true, true, steps), 84);
    EXPECT_EQ(steps, 2);

    steps = 0;
    auto bad = twice(false, true, steps);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "profile.toml:3: not a number");
    EXPECT_EQ(steps, 0);

    steps = 0;
    auto failed = twice(true, false, steps);
    ASSERT_FALSE(failed);
    // The message is the context, ": ", and the system's text for the errno.
    EXPECT_EQ(failed.error().message, "/dev/nvram: write: Input/output error");
    EXPECT_EQ(failed.error().errno_value, EIO);
    EXPECT_EQ(failed.error().kind, ErrorKind::Io);
    EXPECT_EQ(steps, 1);
}

TEST(ErrorKinds, EachKindHasItsExitCode)
{
    struct Case {
        Error error;
        int exit_code;
    };
    for (auto& [error, exit_code] : {
             // Exit codes: 2 for bad input, 3 for an absent drive, 4 for a CMOS checksum error, 5
             // for system failures such as a missing file, denied access or a busy file. with_kind
             // turns EISDIR into bad input.
             Case { plain_error("m.toml:1: unknown key").error(), 2 },
             Case { system_error("--drive-c /dev/sdx", ENOENT).error(), 5 },
             Case { with_kind(system_error("m.toml", EISDIR).error(), ErrorKind::BadInput), 2 },
             Case { system_error("/dev/nvram", EACCES).error(), 5 },
             Case { error_of_kind(ErrorKind::AbsentDrive, "drive C").error(), 3 },
             Case { error_of_kind(ErrorKind::CmosChecksum, "CMOS").error(), 4 },
             Case { error_of_kind(ErrorKind::Busy, "cmos.bin: busy", EWOULDBLOCK).error(), 5 },
         }) {
        EXPECT_EQ(exit_code_for(error.kind), exit_code) << error.message;
    }
    // EPERM and EACCES both map to Permission, while EIO maps to Io.
    EXPECT_EQ(system_error("x", EPERM).error().kind, ErrorKind::Permission);
    EXPECT_EQ(system_error("x", EACCES).error().kind, ErrorKind::Permission);
    EXPECT_EQ(system_error("x", EIO).error().kind, ErrorKind::Io);
}

}
}
