#include "pc/bus/x86_ports.h"

#include "pc/system/file_lock.h"
#include "pc/system/signal_hold.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#    include <sys/io.h>
#endif

namespace quorbel::pc {

#if defined(__x86_64__) || defined(__i386__)

namespace {

struct PortRange {
    unsigned long first;
    unsigned long count;
    const char* name;
};

// The task file of the primary ATA channel and the RTC's index/data pair.
constexpr PortRange kRanges[] = {
    { 0x1F0, 8, "ATA ports 0x1F0-0x1F7" },
    { 0x70, 2, "CMOS ports 0x70-0x71" },
};

/// Two programs on the real ports must not interleave their CMOS updates: both take this
/// lock file first (/run/lock is the system's place for it; /tmp where it is missing).
std::string cmos_lock_file()
{
    return ::access("/run/lock", W_OK) == 0 ? "/run/lock/quorbel-cmos.lock" : "/tmp/quorbel-cmos.lock";
}

class X86Ports final : public PortBus {
public:
    ~X86Ports() override
    {
        release();
        for (auto& range : kRanges)
            ioperm(range.first, range.count, 0);
    }

    std::uint8_t in8(std::uint16_t port) override { return inb(port); }
    void out8(std::uint16_t port, std::uint8_t value) override { outb(value, port); }
    std::uint16_t in16(std::uint16_t port) override { return inw(port); }

    std::optional<BusFault> begin_update() override
    {
        release();
        const std::string name = cmos_lock_file();
        m_lock_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_lock_fd < 0) {
            auto failed = system_error(name);
            return BusFault { failed.error().errno_value, failed.error().message };
        }
        if (auto locked = lock_exclusively(m_lock_fd, name); !locked) {
            release();
            return BusFault { locked.error().errno_value, locked.error().message };
        }
        // From the first register write to the checksum, a signal waits.
        m_signals_held.emplace();
        return std::nullopt;
    }

    std::optional<BusFault> finish_update() override
    {
        release();
        return std::nullopt;
    }

private:
    void release()
    {
        m_signals_held.reset();
        if (m_lock_fd >= 0)
            ::close(m_lock_fd);
        m_lock_fd = -1;
    }

    int m_lock_fd { -1 };
    std::optional<TerminatingSignalsHeld> m_signals_held;
};

}

Result<std::unique_ptr<PortBus>> make_x86_ports()
{
    for (auto& range : kRanges) {
        if (ioperm(range.first, range.count, 1) != 0) {
            // ENOSYS: the kernel was built without ioperm, and root does not change that.
            if (errno == ENOSYS)
                return system_error(std::string("ioperm ") + range.name
                    + " (this kernel has no port access for programs)");
            return system_error(std::string("ioperm ") + range.name + " (needs root on x86)");
        }
    }
    return std::make_unique<X86Ports>();
}

#else

Result<std::unique_ptr<PortBus>> make_x86_ports()
{
    return plain_error("--ports: direct port I/O exists only on x86 PCs");
}

#endif

}
