#include "pc/system/file_lock.h"

#include <cerrno>
#include <ctime>
#include <sys/file.h>

namespace quorbel::pc {

Result<void> lock_exclusively(int fd, const std::string& name, int wait_ms)
{
    constexpr int kStepMilliseconds = 10;
    // Polled rather than blocking, so that a writer that hangs can never hang this one too.
    for (int waited = 0;; waited += kStepMilliseconds) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return system_error(name + ": lock");
        if (waited >= wait_ms)
            return error_of_kind(ErrorKind::Busy,
                name + ": the CMOS is busy: another program is writing it", EWOULDBLOCK);
        timespec step { 0, kStepMilliseconds * 1000000L };
        ::nanosleep(&step, nullptr);
    }
}

}
