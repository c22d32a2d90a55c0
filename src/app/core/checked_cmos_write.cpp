#include "app/core/checked_cmos_write.h"

#include "drive/cmos_writer.h"
#include "pc/cmos/cmos_rtc.h"

#include <cerrno>

namespace quorbel {

CmosWriteResult write_cmos_checked(pc::CmosRtc* cmos, const CmosWriteValues& values)
{
    if (cmos)
        cmos->clear_error();
    std::uint16_t result = WriteCMOS(values.drive, values.cylinders, values.heads,
        values.writePrecomp, values.landingZone, values.sectorsPerHead);
    std::optional<Error> cause;
    if (cmos)
        cause = cmos->error();

    if (!cause)
        return { result == 1 ? CmosWriteOutcome::Written : CmosWriteOutcome::ChecksumInvalid, result, cause };
    // The kernel's nvram device answers EIO for as long as the checksum is wrong: the same
    // refusal that WriteCMOS makes itself.
    if (result == 0 && cause->errno_value == EIO)
        return { CmosWriteOutcome::ChecksumInvalid, result, cause };
    // Anything else means the ports did not reach the store: a result of 1 would be a lie.
    return { CmosWriteOutcome::Failed, result, cause };
}

}
