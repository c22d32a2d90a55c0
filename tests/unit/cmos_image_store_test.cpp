// The CMOS image file: made valid when missing, saved atomically, never resized; one update
// locked against other writers and saved once.

#include "hw/cmos_map.h"
#include "pc/cmos/cmos_image_store.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <pthread.h>
#include <sys/stat.h>

namespace quorbel::pc {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::write_file;

// Views the image bytes as a string so files and images compare byte for byte.
std::string image_bytes(const CmosImage& image)
{
    return { reinterpret_cast<const char*>(image.data()), image.size() };
}

// A size mismatch fails the test. Only the common prefix is copied, so a short file still yields a
// whole, zero-padded image.
CmosImage image_of(const std::string& bytes)
{
    CmosImage image {};
    EXPECT_EQ(bytes.size(), image.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

TEST(CmosImageStore, AMissingFileIsCreatedWithAValidChecksum)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    // Opening a path with no file creates the file holding the default image.
    auto store = CmosImageStore::open(file);
    ASSERT_TRUE(store) << store.error().message;

    auto image = image_of(read_file(file));
    EXPECT_EQ(stored_cmos_checksum(image), cmos_checksum(image));
    EXPECT_NE(cmos_checksum(image), 0) << "a set-up AT has floppy and memory bytes";
    EXPECT_EQ(image, default_cmos_image());
    EXPECT_EQ(image[0x12], 0x00) << "no hard disk until one is set up";
    for (std::uint8_t index : { 0x10, 0x12, 0x2E, 0x2F })
        EXPECT_EQ(*(*store)->read(index), image[index]);
    // Only the image exists afterwards, so creating it leaves no temporary file behind.
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "cmos.bin" });
}

TEST(CmosImageStore, EveryWriteIsInTheFileAtOnce)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    auto image = default_cmos_image();
    image[0x7F] = 0x11;
    // The file is then given mode 0640 so the test can see whether a save keeps its permissions.
    write_file(file, image_bytes(image));
    ::chmod(file.c_str(), 0640);

    auto store = CmosImageStore::open(file);
    ASSERT_TRUE(store) << store.error().message;
    EXPECT_EQ(*(*store)->read(0x7F), 0x11);
    ASSERT_TRUE((*store)->write(0x12, 0xF0));
    ASSERT_TRUE((*store)->write(0x19, 0x2F));

    image[0x12] = 0xF0;
    image[0x19] = 0x2F;
    // Both writes are already in the file with no flush or close call.
    EXPECT_EQ(read_file(file), image_bytes(image));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "the image keeps its permissions";

    // A fresh store on the same file sees the saved byte.
    auto again = CmosImageStore::open(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(*(*again)->read(0x12), 0xF0);
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "cmos.bin" });
}

TEST(CmosImageStore, ASaveThatFailsLeavesTheOldImageWhole)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    auto store = CmosImageStore::open(file);
    ASSERT_TRUE(store);
    std::string before = read_file(file);
    {
        // The disk fills up after 64 bytes of the new image.
        test::FileSizeLimit full(64);
        auto written = (*store)->write(0x12, 0xF0);
        ASSERT_FALSE(written);
        // The error names the image file.
        EXPECT_NE(written.error().message.find(file.string()), std::string::npos) << written.error().message;
    }
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(*(*store)->read(0x12), 0x00) << "the register keeps its old value";
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "cmos.bin" }) << "no temporary file is left";

    // Once the limit is lifted the same write succeeds, so the failed save left nothing that
    // blocks the next one.
    ASSERT_TRUE((*store)->write(0x12, 0xF0));
    EXPECT_EQ(static_cast<std::uint8_t>(read_file(file)[0x12]), 0xF0);
}

TEST(CmosImageStore, AFileOfTheWrongSizeIsAnErrorAndStaysAsItIs)
{
    // Sizes below and above 128, the empty file included.
    for (std::size_t size : { 0u, 64u, 127u, 129u, 256u }) {
        ScratchFolder folder;
        auto file = folder / "cmos.bin";
        std::string bytes(size, '\x5A');
        write_file(file, bytes);
        auto store = CmosImageStore::open(file);
        ASSERT_FALSE(store) << size;
        EXPECT_EQ(store.error().message,
            file.string() + ": a CMOS image is 128 bytes, this file has " + std::to_string(size));
        // A wrong-size file is not rewritten.
        EXPECT_EQ(read_file(file), bytes);
    }
}

TEST(CmosImageStore, AFolderThatTakesNoFileIsAnErrorNamingTheImage)
{
    ScratchFolder folder;
    write_file(folder / "plain", "not a folder");
    // The parent "plain" is a regular file, so the image cannot be created there.
    auto file = folder / "plain" / "cmos.bin";
    auto store = CmosImageStore::open(file);
    ASSERT_FALSE(store);
    EXPECT_NE(store.error().message.find(file.string()), std::string::npos) << store.error().message;
    EXPECT_NE(store.error().message.find("Not a directory"), std::string::npos) << store.error().message;

    // A folder that disappears under an open image: the save fails, naming the image.
    std::filesystem::create_directory(folder / "gone");
    auto opened = CmosImageStore::open(folder / "gone" / "cmos.bin");
    ASSERT_TRUE(opened);
    std::filesystem::remove_all(folder / "gone");
    auto written = (*opened)->write(0x12, 0xF0);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("gone/cmos.bin"), std::string::npos) << written.error().message;
    // The failed save leaves the register at its old value.
    EXPECT_EQ(*(*opened)->read(0x12), 0x00);
}

TEST(CmosImageStore, AReadOnlyImageRefusesWrites)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    // The image is then made read-only (0444), so the store must refuse writes.
    write_file(file, image_bytes(default_cmos_image()));
    ::chmod(file.c_str(), 0444);
    auto store = CmosImageStore::open(file);
    ASSERT_TRUE(store) << store.error().message;
    auto written = (*store)->write(0x12, 0xF0);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, file.string() + ": the file is read-only");
    EXPECT_EQ(read_file(file), image_bytes(default_cmos_image()));
}

TEST(CmosImageStore, TheDemoImageIsAValidSetUpPcAt)
{
    auto file = std::filesystem::path(QUORBEL_SOURCE_DIR) / "examples/demo/cmos.bin";
    auto image = image_of(read_file(file));
    EXPECT_EQ(stored_cmos_checksum(image), cmos_checksum(image));
    // 0x80 in register 0x0D is also what CmosRtc returns when register D is read.
    EXPECT_EQ(image[0x0D], 0x80);
}

}
}

namespace quorbel::pc {
namespace {

TEST(CmosImageUpdate, TheFileTakesTheWholeUpdateAtTheEndAndNothingBefore)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    auto store = CmosImageStore::open(file);
    ASSERT_TRUE(store);
    const std::string before = read_file(file);
    // A writer that died mid-update left its temporary file.
    write_file(folder / ".cmos.bin.tmp-99999-0", "half");

    // begin_update removes temporaries left by other writers and holds the update open until
    // finish_update.
    ASSERT_TRUE((*store)->begin_update());
    EXPECT_EQ(folder.entries(), std::vector<std::string> { "cmos.bin" }) << "stale temporaries are removed";
    ASSERT_TRUE((*store)->write(0x12, 0xF0));
    ASSERT_TRUE((*store)->write(0x19, 0x2F));
    EXPECT_EQ(*(*store)->read(0x12), 0xF0) << "the update reads what it wrote";
    EXPECT_EQ(read_file(file), before) << "nothing reaches the file before the end";
    // finish_update(true) saves the whole update at once.
    ASSERT_TRUE((*store)->finish_update(true));

    auto after = image_of(read_file(file));
    EXPECT_EQ(after[0x12], 0xF0);
    EXPECT_EQ(after[0x19], 0x2F);
}

TEST(CmosImageUpdate, AnUpdateThatIsNotCommittedLeavesTheFileAndTheStoreAsTheyWere)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    auto store = CmosImageStore::open(file);
    ASSERT_TRUE(store);
    const std::string before = read_file(file);
    ASSERT_TRUE((*store)->begin_update());
    ASSERT_TRUE((*store)->write(0x12, 0xF0));
    // finish_update(false) drops the update; the store's registers go back to what the file holds.
    ASSERT_TRUE((*store)->finish_update(false));
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(*(*store)->read(0x12), 0x00);
}

TEST(CmosImageUpdate, ASecondWriterWaitsAndStartsFromTheFirstWritersImage)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    auto first = CmosImageStore::open(file);
    auto second = CmosImageStore::open(file);   // loaded before the first one writes
    ASSERT_TRUE(first && second);

    // The second writer's thread starts before the first one holds the signals, so it has the
    // signal mask a second process would have.
    std::promise<void> go;
    // The future is moved into the lambda, and the thread waits on it. Its begin_update therefore
    // starts only after the first writer's has returned.
    auto waiting = std::async(std::launch::async, [&, started = go.get_future()] {
        started.wait();
        return (*second)->begin_update();
    });
    // begun is asserted only after set_value. An early return while the thread still waited on the
    // promise would leave the future's destructor blocked forever.
    bool begun = bool((*first)->begin_update());
    go.set_value();
    ASSERT_TRUE(begun);
    // No result within 100 ms shows the second begin_update is blocked on the lock.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "the second writer must wait for the lock";
    ASSERT_TRUE((*first)->write(0x19, 0x2F));
    ASSERT_TRUE((*first)->finish_update(true));

    // The second begin_update returns once the first update is saved and reloads the file, so it
    // reads 0x2F.
    ASSERT_TRUE(waiting.get());
    EXPECT_EQ(*(*second)->read(0x19), 0x2F) << "the first writer's update is the second's start";
    ASSERT_TRUE((*second)->write(0x1A, 0x2F));
    ASSERT_TRUE((*second)->finish_update(true));
    // Both writers' registers are in the file, so the second did not overwrite the first with its
    // stale load.
    auto after = image_of(read_file(file));
    EXPECT_EQ(after[0x19], 0x2F);
    EXPECT_EQ(after[0x1A], 0x2F);
}

TEST(CmosImageUpdate, TheTerminatingSignalsWaitDuringAnUpdate)
{
    ScratchFolder folder;
    auto store = CmosImageStore::open(folder / "cmos.bin");
    ASSERT_TRUE(store);
    auto blocked = [] {
        sigset_t mask;
        // A null new set only reads the thread's current mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGHUP)
            && sigismember(&mask, SIGQUIT);
    };
    EXPECT_FALSE(blocked());
    ASSERT_TRUE((*store)->begin_update());
    // begin_update blocks the four terminating signals on this thread, and finish_update unblocks
    // them.
    EXPECT_TRUE(blocked());
    ASSERT_TRUE((*store)->finish_update(true));
    EXPECT_FALSE(blocked());
}

}
}
