#pragma once
// This PC's own CMOS through the kernel's nvram device. The kernel serialises access to the
// RTC ports, reaches registers 0x0E-0x7F at offsets 0-113, refuses reads and writes with EIO
// while the checksum over 0x10-0x2D is wrong, and renews that checksum after every write.

#include "pc/cmos/cmos_store.h"
#include "pc/system/signal_hold.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace quorbel::pc {

/// The first register the nvram device reaches; the clock registers below it are the
/// kernel's RTC driver's alone.
constexpr std::uint8_t kNvramFirstRegister = 0x0E;

/// The two calls the store makes on the device; a test puts in its own to play the kernel.
struct NvramCalls {
    ssize_t (*read_at)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*write_at)(int fd, const void* buffer, size_t count, off_t offset);
};

/// pread and pwrite on the device.
NvramCalls system_nvram_calls();

class NvramStore final : public CmosStore {
public:
    /// Open `device` for reading (a read-only device serves --report); it is opened for
    /// writing at the first write. When it cannot be opened, the store still exists and every
    /// access fails with the reason, so the program runs without this PC's CMOS.
    explicit NvramStore(std::filesystem::path device, NvramCalls calls = system_nvram_calls());
    ~NvramStore() override;
    NvramStore(const NvramStore&) = delete;
    NvramStore& operator=(const NvramStore&) = delete;

    Result<std::uint8_t> read(std::uint8_t index) override;
    Result<void> write(std::uint8_t index, std::uint8_t value) override;

    /// Lock the device (flock) against another writer and hold the terminating signals, so
    /// that the parameter block and its checksum are written whole.
    Result<void> begin_update() override;
    Result<void> finish_update(bool commit) override;

    /// Why the device could not be opened, if it could not.
    const std::optional<Error>& open_error() const { return m_open_error; }

private:
    Result<off_t> offset_of(std::uint8_t index) const;
    /// The device opened for writing, opened now if it is not yet.
    Result<int> writable();

    std::filesystem::path m_device;
    NvramCalls m_calls;
    int m_fd { -1 };
    int m_write_fd { -1 };
    std::optional<TerminatingSignalsHeld> m_signals_held;
    std::optional<Error> m_open_error;
};

}
