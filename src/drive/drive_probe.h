#pragma once
// The identification probe: IDENTIFY DRIVE on the primary ATA channel, then the decoding.

#include "drive/disk_params.h"

namespace quorbel::drive {

/// Ask drive 'C' (master) or 'D' (slave) to identify itself through the installed port bus,
/// keep the 256 words in `driveInfo` (text areas byte-swapped into reading order) and decode
/// them into DiskParams. On return DiskParams.dataValid is 1 exactly when a block was read;
/// when it is 0 nothing else of DiskParams changed.
void GetDriveData(char drive, IdentifyBlock& driveInfo);

}
