#include "app/core/report_file.h"

#include "pc/system/atomic_file.h"

#include <span>

namespace quorbel {

std::expected<void, ReportFileError> WriteReportFile(const std::filesystem::path& name,
    std::string_view bytes)
{
    auto written = pc::write_file_atomically(name, std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (written)
        return {};
    switch (written.error().stage) {
    case pc::AtomicWriteStage::Create:
        return std::unexpected(ReportFileError::CouldNotCreate);
    case pc::AtomicWriteStage::Write:
        break;
    }
    return std::unexpected(ReportFileError::CouldNotWrite);
}

}
