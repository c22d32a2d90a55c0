// The report file: replaced whole or not at all, read-only reports refused, modes kept.

#include "app/core/report_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorbel {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::write_file;

// Masks with 07777 so the setuid, setgid and sticky bits are kept and the file-type bits are
// dropped. status is zero-initialised, so a failed stat records a test failure and returns 0.
mode_t mode_of(const std::filesystem::path& file)
{
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

/// Sets the umask for one scope.
class Umask {
public:
    // umask returns the previous mask, which is saved and restored by the destructor. The mask is
    // process-wide, so it also applies to anything else the process creates in this scope.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) { }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Lines end in CRLF, as the formatted report does.
const std::string kReport = "Drive information for [C]:\r\n==========================\r\n\r\n";

// A new file's mode is 0644 & ~mask: 022 gives 0644, 027 gives 0640, 0 gives 0644 (so the base is
// 0644, not 0666) and 0277 gives 0400. The entries check shows no temporary file is left behind.
TEST(ReportFile, ANewReportGets0644LessTheUmask)
{
    for (auto [mask, mode] : { std::pair<mode_t, mode_t> { 022, 0644 }, { 027, 0640 }, { 0, 0644 }, { 0277, 0400 } }) {
        ScratchFolder folder;
        auto file = folder / "DRIVE-C.REP";
        Umask umask(mask);
        ASSERT_TRUE(WriteReportFile(file, kReport));
        EXPECT_EQ(read_file(file), kReport);
        EXPECT_EQ(mode_of(file), mode) << "umask " << mask;
        EXPECT_EQ(folder.entries(), std::vector<std::string> { "DRIVE-C.REP" });
    }
}

// Replacing a 5000-byte file with a shorter report must leave no tail of the old bytes. An
// existing file's 0600 is kept rather than being reset to 0644 less the umask.
TEST(ReportFile, ALongerReportIsReplacedWholeAndKeepsItsMode)
{
    ScratchFolder folder;
    auto file = folder / "DRIVE-D.REP";
    write_file(file, std::string(5000, 'x'));
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(WriteReportFile(file, kReport));
    EXPECT_EQ(read_file(file), kReport);
    EXPECT_EQ(mode_of(file), 0600u);
    ASSERT_TRUE(WriteReportFile(file, "second"));
    EXPECT_EQ(read_file(file), "second");
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "DRIVE-D.REP" });
}

// Each mode lacks the owner's write bit. The file is refused as read-only before anything is
// written, so its content, its mode and the folder's entries stay as they were.
TEST(ReportFile, AReadOnlyReportIsRefusedAndStaysUnchanged)
{
    for (mode_t mode : { 0444, 0400, 0000, 0555 }) {
        ScratchFolder folder;
        auto file = folder / "DRIVE-C.REP";
        write_file(file, "old report");
        ::chmod(file.c_str(), mode);
        auto written = WriteReportFile(file, kReport);
        ASSERT_FALSE(written) << "mode " << mode;
        EXPECT_EQ(written.error(), ReportFileError::CouldNotCreate);
        EXPECT_EQ(written.error().error.message, file.string() + ": the file is read-only");
        EXPECT_EQ(read_file(file), "old report");
        EXPECT_EQ(mode_of(file), mode);
        EXPECT_EQ(folder.entries(), std::vector<std::string> { "DRIVE-C.REP" });
    }
}

// FileSizeLimit from the test support caps file size at 1000 bytes. Writing 4096 bytes therefore
// fails with EFBIG, whose strerror text appears in the message, while the old report stays and no
// temporary file remains.
TEST(ReportFile, AFailedWriteLeavesTheOldReportExactlyAsItWas)
{
    ScratchFolder folder;
    auto file = folder / "DRIVE-C.REP";
    write_file(file, "old report, shorter than the new one");
    std::string longer(4096, 'r');
    {
        // The disk fills up after 1000 bytes.
        test::FileSizeLimit full(1000);
        auto written = WriteReportFile(file, longer);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), ReportFileError::CouldNotWrite);
        EXPECT_EQ(written.error().error.message, file.string() + ": write: File too large")
            << "the message names the file and the cause";
    }
    EXPECT_EQ(read_file(file), "old report, shorter than the new one");
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "DRIVE-C.REP" });
}

// A missing parent folder gives CouldNotCreate with ENOENT's strerror text. A directory at the
// report's name also gives CouldNotCreate, and the directory is not replaced.
TEST(ReportFile, NoPlaceForTheFileIsCouldNotCreate)
{
    ScratchFolder folder;
    auto written = WriteReportFile(folder / "missing-folder" / "DRIVE-C.REP", kReport);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), ReportFileError::CouldNotCreate);
    EXPECT_NE(written.error().error.message.find("No such file or directory"), std::string::npos)
        << written.error().error.message;

    std::filesystem::create_directory(folder / "DRIVE-D.REP");
    written = WriteReportFile(folder / "DRIVE-D.REP", kReport);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), ReportFileError::CouldNotCreate);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "DRIVE-D.REP"));
}

TEST(ReportFile, BytesReachTheFileUnchanged)
{
    ScratchFolder folder;
    auto file = folder / "DRIVE-C.REP";
    std::string bytes = "Transfer speed.......: \xF3 10 MBit/s\r\n";
    // The length-taking constructor is needed because the literal starts with a NUL, which the
    // const char* constructor would stop at. The six bytes are NUL, ESC, '[', '2', 'J' and DEL.
    bytes += std::string("\0\x1B[2J\x7F", 6);
    ASSERT_TRUE(WriteReportFile(file, bytes));
    EXPECT_EQ(read_file(file), bytes);
}

// A relative name resolves against the working folder. That folder is restored before any ASSERT,
// so a failure cannot leave the process inside the folder ScratchFolder deletes.
TEST(ReportFile, ABareNameIsWrittenInTheCurrentFolder)
{
    ScratchFolder folder;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    auto written = WriteReportFile("DRIVE-D.REP", kReport);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(read_file(folder / "DRIVE-D.REP"), kReport);
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "DRIVE-D.REP" });
}

}
}
