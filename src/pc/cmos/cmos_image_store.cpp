#include "pc/cmos/cmos_image_store.h"

#include "pc/system/atomic_file.h"
#include "pc/system/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

std::span<const std::byte> bytes_of(const CmosImage& image)
{
    return std::as_bytes(std::span(image));
}

Result<void> save(const std::filesystem::path& file, const CmosImage& image)
{
    auto written = write_file_atomically(file, bytes_of(image));
    if (!written)
        return std::unexpected(written.error().error);
    return {};
}

/// Why `status` is no CMOS image, if it is not one.
std::optional<std::string> not_an_image(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return "a CMOS image is a file of 128 bytes, this is a folder";
    if (!S_ISREG(status.st_mode))
        return "a CMOS image is a file of 128 bytes, this is not a regular file";
    if (status.st_size != kCmosSize)
        return "a CMOS image is 128 bytes, this file has " + std::to_string(status.st_size);
    return std::nullopt;
}

/// Open `file` for reading. A FIFO or device would block at open or hand over anything, so
/// the type is checked first and the open itself never waits.
Result<int> open_image(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return system_error(file.string());
    if (auto wrong = not_an_image(status))
        return plain_error(file.string() + ": " + *wrong);
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return system_error(file.string());
    return fd;
}

/// The image in the open file `fd`, checked again: the file may have changed since its name
/// was looked at.
Result<CmosImage> read_image(int fd, const std::filesystem::path& file)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return system_error(file.string());
    if (auto wrong = not_an_image(status))
        return plain_error(file.string() + ": " + *wrong);
    CmosImage image {};
    ssize_t got;
    do {
        got = ::pread(fd, image.data(), image.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return system_error(file.string());
    if (got != kCmosSize)
        return plain_error(file.string() + ": short read of the CMOS image");
    return image;
}

Result<CmosImage> load(const std::filesystem::path& file)
{
    int fd = QUORBEL_TRY(open_image(file));
    auto image = read_image(fd, file);
    ::close(fd);
    return image;
}

/// Remove ".NAME.tmp-*" beside `file`: only a writer that holds the lock makes one, so while
/// we hold it every such file was left by a writer that died.
void remove_stale_temporaries(const std::filesystem::path& file)
{
    auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const std::string prefix = "." + file.filename().string() + ".tmp-";
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(prefix))
            std::filesystem::remove(entry.path(), error);
    }
}

}

CmosImage default_cmos_image()
{
    CmosImage image {};
    // The clock, in BCD and 24-hour mode: Tuesday 15 June 1993, 12:00:00.
    image[0x00] = 0x00;  // seconds
    image[0x02] = 0x00;  // minutes
    image[0x04] = 0x12;  // hours
    image[0x06] = 0x03;  // day of the week, Sunday = 1
    image[0x07] = 0x15;  // day of the month
    image[0x08] = 0x06;  // month
    image[0x09] = 0x93;  // year
    image[0x0A] = 0x26;  // status A: 32.768 kHz time base, 1024 Hz periodic rate
    image[0x0B] = 0x02;  // status B: 24-hour mode, BCD
    image[0x0D] = 0x80;  // status D: the battery keeps the memory valid
    image[0x0E] = 0x00;  // diagnostic status: the power-on self test found nothing
    image[0x0F] = 0x00;  // shutdown status: a normal start
    image[0x10] = 0x40;  // floppy drives: A 1.44 MB, B none
    image[0x12] = 0x00;  // hard disks: none
    image[0x14] = 0x01;  // equipment: one floppy drive, VGA
    image[0x15] = 0x80;  // base memory 640 KB, low byte
    image[0x16] = 0x02;  //   high byte
    image[0x17] = 0x00;  // extended memory 3072 KB, low byte
    image[0x18] = 0x0C;  //   high byte
    set_cmos_checksum(image);
    image[0x30] = 0x00;  // extended memory found by the self test, low byte
    image[0x31] = 0x0C;  //   high byte
    image[0x32] = 0x19;  // century, BCD
    return image;
}

Result<std::unique_ptr<CmosImageStore>> CmosImageStore::open(const std::filesystem::path& file)
{
    auto image = load(file);
    if (!image && image.error().errno_value == ENOENT) {
        auto fresh = default_cmos_image();
        QUORBEL_TRY(save(file, fresh));
        image = fresh;
    }
    return std::unique_ptr<CmosImageStore>(new CmosImageStore(file, QUORBEL_TRY(std::move(image))));
}

CmosImageStore::~CmosImageStore()
{
    end_update();
}

Result<std::uint8_t> CmosImageStore::read(std::uint8_t index)
{
    return m_image[index & 0x7F];
}

Result<void> CmosImageStore::write(std::uint8_t index, std::uint8_t value)
{
    if (m_lock_fd >= 0) {
        m_changed = m_changed || m_image[index & 0x7F] != value;
        m_image[index & 0x7F] = value;
        return {};
    }
    auto changed = m_image;
    changed[index & 0x7F] = value;
    if (auto saved = save(m_file, changed); !saved)
        return saved;
    m_image = changed;
    return {};
}

Result<void> CmosImageStore::begin_update()
{
    end_update();
    // The lock is on the file's inode, and every save renames a new inode into place: after
    // waiting for the lock, the name must still lead to the file that was locked.
    for (;;) {
        int fd = QUORBEL_TRY(open_image(m_file));
        if (auto locked = lock_exclusively(fd, m_file.string()); !locked) {
            ::close(fd);
            return locked;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(m_file.c_str(), &named) == 0
            && locked.st_ino == named.st_ino && locked.st_dev == named.st_dev) {
            auto image = read_image(fd, m_file);
            if (!image) {
                ::close(fd);
                return std::unexpected(image.error());
            }
            m_image = *image;
            m_lock_fd = fd;
            break;
        }
        ::close(fd);
    }
    m_changed = false;
    m_signals_held.emplace();
    remove_stale_temporaries(m_file);
    return {};
}

Result<void> CmosImageStore::finish_update(bool commit)
{
    if (m_lock_fd < 0)
        return {};
    Result<void> saved;
    if (commit && m_changed)
        saved = save(m_file, m_image);
    if (!saved || !commit) {
        // What the file holds is the truth again.
        if (auto image = read_image(m_lock_fd, m_file))
            m_image = *image;
    }
    end_update();
    return saved;
}

void CmosImageStore::end_update()
{
    if (m_lock_fd >= 0) {
        ::close(m_lock_fd);
        m_lock_fd = -1;
    }
    m_changed = false;
    m_signals_held.reset();
}

}
