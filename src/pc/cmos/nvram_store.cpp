/*
 * Serves CMOS registers 0x0E-0x7F through the kernel's nvram device, one byte per call, through
 * the NvramCalls function pointers. The device is opened read-only at construction, and a second
 * descriptor is opened read-write at the first write or update. A failed first open is stored, and
 * every later access returns that error instead of touching the device. begin_update flocks the
 * write descriptor and holds the terminating signals; finish_update drops both.
 */
#include "pc/cmos/nvram_store.h"

#include "pc/system/file_lock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

/// The kernel answers EIO while the checksum over 0x10-0x2D is wrong; say so with the cause.
std::unexpected<Error> device_error(const std::filesystem::path& device, const char* step, int cause)
{
    auto error = system_error(device.string() + ": " + step, cause);
    // Only EIO gets the checksum hint; any other cause keeps the plain system error text.
    if (cause == EIO)
        error.error().message += " (the kernel refuses the CMOS while its checksum is wrong)";
    return error;
}

}

NvramCalls system_nvram_calls()
{
    return NvramCalls { ::pread, ::pwrite };
}

NvramStore::NvramStore(std::filesystem::path device, NvramCalls calls)
    : m_device(std::move(device))
    , m_calls(calls)
{
    m_fd = ::open(m_device.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        m_open_error = system_error(m_device.string()).error();
}

NvramStore::~NvramStore()
{
    m_signals_held.reset();
    if (m_write_fd >= 0)
        ::close(m_write_fd);
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<int> NvramStore::writable()
{
    if (m_open_error)
        return std::unexpected(*m_open_error);
    if (m_write_fd < 0) {
        // This descriptor stays open until destruction, so later writes and the flock in
        // begin_update reuse the same one.
        m_write_fd = ::open(m_device.c_str(), O_RDWR | O_CLOEXEC);
        if (m_write_fd < 0)
            return system_error(m_device.string() + ": open for writing");
    }
    return m_write_fd;
}

Result<void> NvramStore::begin_update()
{
    int fd = QUORBEL_TRY(writable());
    QUORBEL_TRY(lock_exclusively(fd, m_device.string()));
    m_signals_held.emplace();
    return {};
}

Result<void> NvramStore::finish_update(bool)
{
    // The kernel renewed the checksum with every write: the signals may come now.
    m_signals_held.reset();
    if (m_write_fd >= 0)
        ::flock(m_write_fd, LOCK_UN);
    return {};
}

Result<off_t> NvramStore::offset_of(std::uint8_t index) const
{
    if (m_open_error)
        return std::unexpected(*m_open_error);
    // For example, index 0x10 gives offset 2 and index 0x7F gives offset 113, while index 0x0D is
    // rejected before any device call.
    if (index < kNvramFirstRegister || index > 0x7F) {
        char text[96];
        std::snprintf(text, sizeof text, ": register 0x%02X is not reachable (only 0x0E-0x7F are)", index);
        return plain_error(m_device.string() + text);
    }
    return static_cast<off_t>(index - kNvramFirstRegister);
}

Result<std::uint8_t> NvramStore::read(std::uint8_t index)
{
    auto offset = QUORBEL_TRY(offset_of(index));
    std::uint8_t value = 0;
    ssize_t got;
    do {
        got = m_calls.read_at(m_fd, &value, 1, offset);
    } while (got < 0 && errno == EINTR);
    // EIO is the kernel refusing because the CMOS checksum is wrong.
    if (got < 0)
        return device_error(m_device, "read", errno);
    // A successful call that moved no byte, such as a read past the device's end, becomes an error
    // naming the offset.
    if (got != 1)
        return plain_error(m_device.string() + ": read: nothing at offset " + std::to_string(offset));
    return value;
}

Result<void> NvramStore::write(std::uint8_t index, std::uint8_t value)
{
    auto offset = QUORBEL_TRY(offset_of(index));
    int fd = QUORBEL_TRY(writable());
    ssize_t put;
    do {
        put = m_calls.write_at(fd, &value, 1, offset);
    } while (put < 0 && errno == EINTR);
    if (put < 0)
        return device_error(m_device, "write", errno);
    if (put != 1)
        return plain_error(m_device.string() + ": write: nothing stored at offset " + std::to_string(offset));
    return {};
}

}
