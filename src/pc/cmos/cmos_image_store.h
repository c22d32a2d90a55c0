#pragma once
// The CMOS of an emulated PC kept in a 128-byte image file.

#include "pc/cmos/cmos_store.h"
#include "hw/cmos_map.h"

#include "pc/system/signal_hold.h"

#include <filesystem>
#include <memory>
#include <optional>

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
    /// Outside an update, saves the whole image atomically: the file holds either the old or
    /// the new image. Within an update, the write waits for finish_update().
    Result<void> write(std::uint8_t index, std::uint8_t value) override;

    /// Lock the image (flock on the file, so a second writer waits its turn), read it again
    /// as the last writer left it, remove temporary files that dead writers left beside it,
    /// and hold the terminating signals.
    Result<void> begin_update() override;
    /// Save the updated image with one atomic rename (when `commit` and anything changed),
    /// then unlock and release the signals.
    Result<void> finish_update(bool commit) override;

    const std::filesystem::path& file() const { return m_file; }
    ~CmosImageStore() override;

private:
    CmosImageStore(std::filesystem::path file, const CmosImage& image)
        : m_file(std::move(file)), m_image(image) { }
    void end_update();

    std::filesystem::path m_file;
    CmosImage m_image;
    int m_lock_fd { -1 };                    // the locked image, during an update
    bool m_changed { false };
    std::optional<TerminatingSignalsHeld> m_signals_held;
};

}
