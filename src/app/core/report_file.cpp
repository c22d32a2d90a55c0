/*
 * Writes the report bytes through pc::write_file_atomically and turns a failure into a
 * ReportFileFailure, keeping the library's error and sorting it by the stage where it happened.
 */
#include "app/core/report_file.h"

#include "pc/system/atomic_file.h"

#include <span>

namespace quorbel {

std::expected<void, ReportFileFailure> WriteReportFile(const std::filesystem::path& name,
    std::string_view bytes)
{
    auto written = pc::write_file_atomically(name, std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (written)
        return {};
    // Only the Create stage counts as CouldNotCreate; every later stage is CouldNotWrite.
    auto stage = written.error().stage == pc::AtomicWriteStage::Create ? ReportFileError::CouldNotCreate
                                                                         : ReportFileError::CouldNotWrite;
    return std::unexpected(ReportFileFailure { stage, std::move(written.error().error) });
}

}
