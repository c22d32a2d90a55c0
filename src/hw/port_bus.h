#pragma once
// The x86 I/O space as the drive logic sees it: three port operations, nothing else.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace quorbel {

/// A failure that the ports themselves cannot show: a store or device behind them that could
/// not be read (the register read as 0xFF) or written (it kept its value), or that is busy.
struct BusFault {
    int errno_value { 0 };   // EWOULDBLOCK: another writer holds it; EIO from an nvram device:
                             // the kernel refuses the CMOS while its checksum is wrong
    std::string message;     // names the file or device and the cause
};

class PortBus {
public:
    virtual ~PortBus() = default;

    /// Begin one update of the CMOS behind the bus: another writer is locked out (or the
    /// fault says it is busy, and nothing may be written), SIGINT, SIGTERM, SIGHUP and SIGQUIT
    /// wait until the update is finished, and faults from before are dropped.
    virtual std::optional<BusFault> begin_update() { return std::nullopt; }
    /// Finish the update: an image file takes all its writes at once; then the lock and the
    /// signals are released. Returns the first fault since begin_update(), if any.
    virtual std::optional<BusFault> finish_update() { return take_fault(); }
    /// The first fault since the last call (and forget it).
    virtual std::optional<BusFault> take_fault() { return std::nullopt; }

    /// Read one byte from an I/O port. An unmapped port reads as a floating bus (0xFF).
    virtual std::uint8_t in8(std::uint16_t port) = 0;
    /// Write one byte to an I/O port. Writes to unmapped ports are lost, as on the ISA bus.
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
    /// Read one 16-bit word from an I/O port (the ATA data register).
    virtual std::uint16_t in16(std::uint16_t port) = 0;
};

namespace detail {
inline PortBus* g_installed_bus = nullptr;
}

/// The machine's one I/O space. main installs the machine's bus; a test installs its own.
/// Reading it before anything was installed is a programming error (it aborts).
inline PortBus& port_bus()
{
    if (!detail::g_installed_bus) {
        std::fputs("quorbel: internal error: no port bus installed\n", stderr);
        std::abort();
    }
    return *detail::g_installed_bus;
}

/// Install `bus` as the machine's I/O space; nullptr uninstalls. The caller keeps ownership.
/// Returns the bus installed before, so a test can put it back.
inline PortBus* install_port_bus(PortBus* bus)
{
    PortBus* previous = detail::g_installed_bus;
    detail::g_installed_bus = bus;
    return previous;
}

/// Installs a bus for one scope and restores the previous one when it ends.
class ScopedPortBus {
public:
    explicit ScopedPortBus(PortBus& bus) : m_previous(install_port_bus(&bus)) { }
    ~ScopedPortBus() { install_port_bus(m_previous); }
    ScopedPortBus(const ScopedPortBus&) = delete;
    ScopedPortBus& operator=(const ScopedPortBus&) = delete;

private:
    PortBus* m_previous;
};

}
