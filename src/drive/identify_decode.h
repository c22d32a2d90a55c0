#pragma once
// Decoding of an identify block into the drive parameter record: a pure function of 256 words.

#include "drive/disk_params.h"

namespace quorbel::drive {

/// Decode `block`, whose text areas have been exchanged already (as the probe keeps them in
/// driveInfo), into `record`: sets dataValid to 1 and rewrites every field. Text bytes behind
/// each copied text's limit are left as they were. No I/O, never fails.
void decode_identify(const IdentifyBlock& block, DiskParamsRecord& record);

/// Decode a block exactly as the drive sent it (a dump file) into a record that starts all zero.
DiskParamsRecord decode_drive_words(const IdentifyBlock& words);

}
