#pragma once
// Writing the drive report to DRIVE-C.REP or DRIVE-D.REP without ever losing an earlier one.

#include "base/error.h"

#include <expected>
#include <filesystem>
#include <string_view>

namespace quorbel {

enum class ReportFileError {
    CouldNotCreate,   // the file is read-only or not a file, or the folder takes no new file
    CouldNotWrite,    // writing, flushing, closing or putting the new file in place failed
};

/// Which box the failure gets, and the line that names the file and the cause for --verbose.
struct ReportFileFailure {
    ReportFileError stage;
    Error error;
    bool operator==(ReportFileError other) const { return stage == other; }
};

/// Replace `name` with `bytes`, unchanged: the new report appears whole or not at all, and any
/// failure leaves an existing report exactly as it was. A report without any write permission
/// bit counts as read-only and is refused. A new report gets mode 0644 less the umask; an
/// existing one keeps its mode.
std::expected<void, ReportFileFailure> WriteReportFile(const std::filesystem::path& name,
    std::string_view bytes);

}
