#pragma once
// Decoding of an identify block into the drive parameter record: a pure function of 256 words.

#include "disk_params.h"

namespace quorbel::drive {

/// Exchange the two bytes of every word of the three text areas (serial number 10-19,
/// firmware 23-26, model 27-46, in that order). Afterwards the low byte of each word holds
/// the character that the drive sent first, so each area reads as a byte string in the
/// drive's character order. Exchanging twice gives the block back.
void exchange_text_areas(IdentifyBlock& block);

/// Decode `block`, whose text areas have been exchanged already (as the probe keeps them in
/// driveInfo), into `record`: sets dataValid to 1 and rewrites every field. Text bytes behind
/// each copied text's limit are left as they were. No I/O, never fails.
void decode_identify(const IdentifyBlock& block, DiskParamsRecord& record);

/// Decode a block exactly as the drive sent it (a dump file) into a record that starts all zero.
DiskParamsRecord decode_drive_words(const IdentifyBlock& words);

}
