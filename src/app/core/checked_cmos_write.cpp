#include "app/core/checked_cmos_write.h"

#include "drive/cmos_writer.h"

#include <cerrno>

namespace quorbel {

namespace {

Error error_of(const BusFault& fault)
{
    ErrorKind kind = fault.errno_value == EWOULDBLOCK ? ErrorKind::Busy
        : fault.errno_value == 0                      ? ErrorKind::Io
                                                      : kind_of_errno(fault.errno_value);
    return Error { fault.errno_value, fault.message, kind };
}

}

CmosWriteResult write_cmos_checked(PortBus& bus, const CmosWriteValues& values)
{
    // Locked against another writer, with the signals held, and for an image file saved at
    // once at the end: the update is whole or not there.
    if (auto refused = bus.begin_update())
        return { CmosWriteOutcome::Failed, 0, error_of(*refused) };
    std::uint16_t result = WriteCMOS(values.drive, values.cylinders, values.heads,
        values.writePrecomp, values.landingZone, values.sectorsPerHead);
    std::optional<Error> cause;
    if (auto fault = bus.finish_update())
        cause = error_of(*fault);

    if (!cause)
        return { result == 1 ? CmosWriteOutcome::Written : CmosWriteOutcome::ChecksumInvalid, result, cause };
    // The kernel's nvram device answers EIO for as long as the checksum is wrong: the same
    // refusal that WriteCMOS makes itself.
    if (result == 0 && cause->errno_value == EIO) {
        cause->kind = ErrorKind::CmosChecksum;
        return { CmosWriteOutcome::ChecksumInvalid, result, cause };
    }
    // Anything else means the ports did not reach the store: a result of 1 would be a lie.
    return { CmosWriteOutcome::Failed, result, cause };
}

}
