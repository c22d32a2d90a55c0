#pragma once
// The CMOS of an emulated PC kept in a 128-byte image file.

#include "pc/cmos/cmos_store.h"
#include "hw/cmos_map.h"

#include <filesystem>
#include <memory>

namespace quorbel::pc {

/// What a freshly set-up PC-AT holds: the clock at a fixed date, a 1.44 MB drive A, 640 KB
/// base and 3 MB extended memory, no hard disk, and a valid checksum over 0x10-0x2D.
CmosImage default_cmos_image();

class CmosImageStore final : public CmosStore {
public:
    /// Open `file`, or create it with default_cmos_image() when it does not exist. A file that
    /// is not exactly 128 bytes is an error naming it, and is left as it is.
    static Result<std::unique_ptr<CmosImageStore>> open(const std::filesystem::path& file);

    Result<std::uint8_t> read(std::uint8_t index) override;
    /// Saves the whole image atomically: the file holds either the old or the new image.
    Result<void> write(std::uint8_t index, std::uint8_t value) override;

    const std::filesystem::path& file() const { return m_file; }

private:
    CmosImageStore(std::filesystem::path file, const CmosImage& image)
        : m_file(std::move(file)), m_image(image) { }
    std::filesystem::path m_file;
    CmosImage m_image;
};

}
