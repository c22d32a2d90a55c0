#include "pc/machine/machine.h"

#include "pc/cmos/cmos_image_store.h"
#include "pc/cmos/cmos_rtc.h"
#include "pc/cmos/nvram_store.h"

namespace quorbel::pc {

namespace {

/// The kernel's window on this PC's CMOS.
const std::filesystem::path kThisPcNvram = "/dev/nvram";

void plug(EmulatedAt& at, std::unique_ptr<CmosStore> store)
{
    at.attach(std::make_unique<CmosRtc>(std::move(store)));
}

}

Result<CmosTarget> attach_cmos(EmulatedAt& at, const MachineProfile* profile,
    std::vector<std::string>& notes)
{
    if (!profile) {
        // Without /dev/nvram (no nvram module, no permission) the program still runs: the CMOS
        // then reads as a floating bus, and the command that writes it tells the reason.
        auto store = std::make_unique<NvramStore>(kThisPcNvram);
        if (store->open_error())
            notes.push_back("cmos: " + store->open_error()->message + "; the CMOS reads 0xFF");
        else
            notes.push_back("cmos: this PC's CMOS through " + kThisPcNvram.string());
        plug(at, std::move(store));
        return CmosTarget::RealHardware;
    }

    if (profile->cmos.image) {
        auto store = QUORBEL_TRY(CmosImageStore::open(*profile->cmos.image));
        notes.push_back("cmos: image " + profile->cmos.image->string());
        plug(at, std::move(store));
        return CmosTarget::ImageFile;
    }
    if (profile->cmos.device) {
        // A profile names its device on purpose: one that cannot be opened is an error.
        auto store = std::make_unique<NvramStore>(*profile->cmos.device);
        if (store->open_error())
            return error_of_kind(store->open_error()->kind,
                profile->file.string() + ": cmos.device: " + store->open_error()->message,
                store->open_error()->errno_value);
        notes.push_back("cmos: the kernel's CMOS through " + profile->cmos.device->string());
        plug(at, std::move(store));
        return CmosTarget::RealHardware;
    }
    notes.push_back("cmos: none; ports 0x70/0x71 float");
    return CmosTarget::None;
}

}
