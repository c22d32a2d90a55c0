#pragma once
// The drive report: 19 lines of code page 437 text, each ended by CR LF.

#include "drive/disk_params.h"

#include <string>

namespace quorbel {

/// The bytes of the report on `record` for drive letter `drive`, exactly as the report file
/// holds them: 17 formatted pieces, texts byte for byte, CR LF line ends.
std::string FormatReport(char drive, const DiskParamsRecord& record);

}
