#pragma once
// An exclusive lock on an open file, so that two writers of one CMOS run one after the other.

#include "base/error.h"

#include <string>

namespace quorbel::pc {

/// How long a writer waits for another one to finish before it says the CMOS is busy.
constexpr int kLockWaitMilliseconds = 10000;

/// Lock `fd` (the file or device `name`) exclusively, waiting up to `wait_ms` for another
/// holder. The lock ends when the descriptor is closed. A holder that keeps it longer gives an
/// error of kind Busy with EWOULDBLOCK that names `name`.
Result<void> lock_exclusively(int fd, const std::string& name, int wait_ms = kLockWaitMilliseconds);

}
