#include "pc/cmos/cmos_image_store.h"

#include "pc/system/atomic_file.h"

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

Result<CmosImage> load(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return system_error(file.string());
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        int cause = errno;
        ::close(fd);
        return system_error(file.string(), cause);
    }
    if (!S_ISREG(status.st_mode) || status.st_size != kCmosSize) {
        ::close(fd);
        return plain_error(file.string() + ": a CMOS image is 128 bytes, this file has "
            + std::to_string(status.st_size));
    }
    CmosImage image {};
    ssize_t got = ::pread(fd, image.data(), image.size(), 0);
    int cause = errno;
    ::close(fd);
    if (got < 0)
        return system_error(file.string(), cause);
    if (got != kCmosSize)
        return plain_error(file.string() + ": short read of the CMOS image");
    return image;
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
        if (auto saved = save(file, fresh); !saved)
            return std::unexpected(saved.error());
        image = fresh;
    }
    if (!image)
        return std::unexpected(image.error());
    return std::unique_ptr<CmosImageStore>(new CmosImageStore(file, *image));
}

Result<std::uint8_t> CmosImageStore::read(std::uint8_t index)
{
    return m_image[index & 0x7F];
}

Result<void> CmosImageStore::write(std::uint8_t index, std::uint8_t value)
{
    auto changed = m_image;
    changed[index & 0x7F] = value;
    if (auto saved = save(m_file, changed); !saved)
        return saved;
    m_image = changed;
    return {};
}

}
