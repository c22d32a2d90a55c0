// The kernel's nvram device as a CMOS store: offsets, unreachable registers, and the kernel's
// refusal (EIO) while the checksum is wrong, which WriteCMOS meets as a wrong checksum.

#include "app/core/checked_cmos_write.h"
#include "hw/cmos_map.h"
#include "pc/cmos/cmos_rtc.h"
#include "pc/bus/emulated_at.h"
#include "pc/cmos/nvram_store.h"
#include "pc/system/file_lock.h"
#include "hw/port_bus.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorbel::pc {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::write_file;

// The device holds the registers from 0x0E up to 0x7F: 128 minus the 14 clock registers, so 114
// bytes.
constexpr int kNvramBytes = 128 - 14;

// Register r is byte r - 14 of the device: 0x0E reads byte 0 (value 1), 0x10 reads byte 2 (value
// 3), 0x7F reads byte 113 (value 114), and 0x2E and 0x2F land at bytes 32 and 33.
TEST(NvramStore, RegisterIsOffsetPlusFourteen)
{
    ScratchFolder folder;
    auto device = folder / "nvram";
    std::string bytes(kNvramBytes, '\0');
    for (int offset = 0; offset < kNvramBytes; ++offset)
        bytes[static_cast<std::size_t>(offset)] = static_cast<char>(offset + 1);
    write_file(device, bytes);

    NvramStore store(device);
    ASSERT_FALSE(store.open_error());
    EXPECT_EQ(*store.read(0x0E), 1);
    EXPECT_EQ(*store.read(0x10), 3);
    EXPECT_EQ(*store.read(0x7F), kNvramBytes);
    ASSERT_TRUE(store.write(0x2E, 0xAB));
    ASSERT_TRUE(store.write(0x2F, 0xCD));
    std::string after = read_file(device);
    EXPECT_EQ(static_cast<std::uint8_t>(after[32]), 0xAB);
    EXPECT_EQ(static_cast<std::uint8_t>(after[33]), 0xCD);
    // The writes change bytes in place and never grow the file.
    EXPECT_EQ(after.size(), bytes.size());
}

TEST(NvramStore, TheClockRegistersAreNotReachable)
{
    ScratchFolder folder;
    auto device = folder / "nvram";
    write_file(device, std::string(kNvramBytes, '\x11'));
    NvramStore store(device);
    // Registers below 0x0E are refused for both reading and writing, and the file stays unchanged.
    for (std::uint8_t index : { 0x00, 0x0A, 0x0D }) {
        auto value = store.read(index);
        ASSERT_FALSE(value);
        EXPECT_NE(value.error().message.find("not reachable"), std::string::npos) << value.error().message;
        EXPECT_FALSE(store.write(index, 0));
    }
    EXPECT_EQ(read_file(device), std::string(kNvramBytes, '\x11'));
}

TEST(NvramStore, ADeviceThatCannotBeOpenedFailsEveryAccessWithTheReason)
{
    ScratchFolder folder;
    auto device = folder / "no-nvram";
    // Opening fails without throwing; the error is kept, and every read and write returns it with
    // ENOENT.
    NvramStore store(device);
    ASSERT_TRUE(store.open_error());
    EXPECT_EQ(store.open_error()->message, device.string() + ": No such file or directory");
    auto value = store.read(0x10);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().errno_value, ENOENT);
    EXPECT_FALSE(store.write(0x10, 1));
}

/// The kernel's side of the device: 114 bytes from register 0x0E, every read and write refused
/// with EIO while the checksum over 0x10-0x2D is wrong, the checksum renewed after each write.
struct KernelNvram {
    // static inline so that the plain function pointers handed to NvramCalls can reach this state;
    // KernelMachine resets both before each test.
    static inline CmosImage cmos {};
    static inline int writes = 0;

    static bool checksum_valid() { return cmos_checksum(cmos) == stored_cmos_checksum(cmos); }
    static ssize_t read_at(int, void* buffer, size_t count, off_t offset)
    {
        if (!checksum_valid()) {
            errno = EIO;
            return -1;
        }
        // offset is the device offset, so adding 14 maps it back to a register index in the full
        // image.
        std::memcpy(buffer, cmos.data() + 14 + offset, count);
        return static_cast<ssize_t>(count);
    }
    static ssize_t write_at(int, const void* buffer, size_t count, off_t offset)
    {
        if (!checksum_valid()) {
            errno = EIO;
            return -1;
        }
        std::memcpy(cmos.data() + 14 + offset, buffer, count);
        // Renewing the checksum after each write keeps later calls past checksum_valid.
        set_cmos_checksum(cmos);
        ++writes;
        return static_cast<ssize_t>(count);
    }
};

struct KernelMachine {
    ScratchFolder folder;
    EmulatedAt at;
    explicit KernelMachine(const CmosImage& cmos)
    {
        KernelNvram::cmos = cmos;
        KernelNvram::writes = 0;
        write_file(folder / "nvram", std::string(kNvramBytes, '\0'));
        // The file is created only so the store can open it; its bytes are never used, because the
        // injected calls ignore the descriptor and work on KernelNvram::cmos.
        auto store = std::make_unique<NvramStore>(folder / "nvram", NvramCalls { KernelNvram::read_at, KernelNvram::write_at });
        at.attach(std::make_unique<CmosRtc>(std::move(store)));
    }
};

TEST(NvramStore, AKernelRefusalIsTheWrongChecksumOutcomeAndWritesNothing)
{
    CmosImage cmos {};
    cmos[0x10] = 0x40;
    cmos[0x2F] = 0x41;   // stored 0x0041, sum 0x0040
    KernelMachine machine(cmos);
    ScopedPortBus installed(machine.at);

    // Every read is refused with EIO, which write_cmos_checked reports as ChecksumInvalid with
    // result 0 and the EIO cause, and no write reaches the device.
    auto written = write_cmos_checked(machine.at, { 'C', 1024, 16, 0xFFFF, 0xFFFF, 63 });
    EXPECT_EQ(written.result, 0);
    EXPECT_EQ(written.outcome, CmosWriteOutcome::ChecksumInvalid);
    ASSERT_TRUE(written.cause);
    EXPECT_EQ(written.cause->errno_value, EIO);
    EXPECT_NE(written.cause->message.find("nvram: read: Input/output error"), std::string::npos) << written.cause->message;
    EXPECT_EQ(KernelNvram::writes, 0);
    EXPECT_EQ(KernelNvram::cmos, cmos);
}

TEST(NvramStore, AValidChecksumLetsWriteCmosThrough)
{
    CmosImage cmos {};
    cmos[0x12] = 0x30;
    set_cmos_checksum(cmos);
    KernelMachine machine(cmos);
    ScopedPortBus installed(machine.at);

    auto written = write_cmos_checked(machine.at, { 'D', 1024, 16, 0xFFFF, 0xFFFF, 63 });
    EXPECT_EQ(written.outcome, CmosWriteOutcome::Written);
    EXPECT_FALSE(written.cause);
    EXPECT_EQ(KernelNvram::cmos[0x12], 0x3F);
    EXPECT_EQ(KernelNvram::cmos[0x1A], 0x2F);
    EXPECT_EQ(KernelNvram::cmos[0x25], 0x04);
    EXPECT_EQ(stored_cmos_checksum(KernelNvram::cmos), cmos_checksum(KernelNvram::cmos));
    EXPECT_EQ(KernelNvram::writes, 13);
}

// Refuses every write with EBADF; it is paired with KernelNvram's reads, which succeed while the
// checksum is valid.
ssize_t refusing_write(int, const void*, size_t, off_t)
{
    errno = EBADF;
    return -1;
}

TEST(NvramStore, AWriteTheDeviceRefusesIsNeverTakenForASuccess)
{
    CmosImage cmos {};
    set_cmos_checksum(cmos);
    KernelNvram::cmos = cmos;
    ScratchFolder folder;
    write_file(folder / "nvram", std::string(kNvramBytes, '\0'));
    EmulatedAt at;
    auto device = std::make_unique<CmosRtc>(std::make_unique<NvramStore>(folder / "nvram",
        NvramCalls { KernelNvram::read_at, refusing_write }));
    at.attach(std::move(device));
    ScopedPortBus installed(at);

    auto written = write_cmos_checked(at, { 'C', 1024, 16, 0xFFFF, 0xFFFF, 63 });
    EXPECT_EQ(written.result, 1) << "WriteCMOS does not read back what it wrote";
    EXPECT_EQ(written.outcome, CmosWriteOutcome::Failed);
    ASSERT_TRUE(written.cause);
    EXPECT_EQ(written.cause->errno_value, EBADF);
    // The refused writes leave the kernel's image exactly as it was.
    EXPECT_EQ(KernelNvram::cmos, cmos);
}

TEST(NvramStore, AMissingDeviceIsAFailureNotAWrongChecksum)
{
    ScratchFolder folder;
    EmulatedAt at;
    auto device = std::make_unique<CmosRtc>(std::make_unique<NvramStore>(folder / "no-nvram"));
    at.attach(std::move(device));
    ScopedPortBus installed(at);

    auto written = write_cmos_checked(at, { 'C', 1024, 16, 0xFFFF, 0xFFFF, 63 });
    EXPECT_EQ(written.result, 0) << "every register floats at 0xFF, so the sums differ";
    EXPECT_EQ(written.outcome, CmosWriteOutcome::Failed);
    ASSERT_TRUE(written.cause);
    // The ENOENT from the failed open is what tells this Failed apart from a kernel refusal.
    EXPECT_EQ(written.cause->errno_value, ENOENT);
}

}
}

namespace quorbel::pc {
namespace {

// A null new set only reads the calling thread's mask; all four terminating signals must be
// blocked for true.
bool terminating_signals_blocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGHUP)
        && sigismember(&mask, SIGQUIT);
}

// begin_update blocks the signals and takes an exclusive flock on the device, and
// finish_update(true) releases both.
TEST(NvramUpdate, HoldsTheSignalsAndTheLockFromTheFirstWriteToTheChecksum)
{
    ScratchFolder folder;
    write_file(folder / "nvram", std::string(kNvramBytes, '\0'));
    NvramStore store(folder / "nvram");
    ASSERT_TRUE(store.begin_update());
    EXPECT_TRUE(terminating_signals_blocked());
    // Another writer's descriptor finds the device locked.
    int fd = ::open((folder / "nvram").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes this fail at once rather than wait; a flock belongs to the open file
    // description, so a second open conflicts even within the same process.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(store.write(0x2E, 0x12));
    ASSERT_TRUE(store.finish_update(true));
    EXPECT_FALSE(terminating_signals_blocked());
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock ends with the update";
    ::close(fd);
}

}
}

namespace quorbel::pc {
namespace {

TEST(FileLock, AHolderThatKeepsTheLockMakesTheNextWriterSayBusy)
{
    ScratchFolder folder;
    auto file = folder / "cmos.bin";
    write_file(file, "x");
    int holder = ::open(file.c_str(), O_RDONLY);
    int next = ::open(file.c_str(), O_RDONLY);
    ASSERT_TRUE(holder >= 0 && next >= 0);
    // The holder locks with a wait of 0; the next caller waits 50 and then gives up with Busy and
    // EWOULDBLOCK.
    ASSERT_TRUE(lock_exclusively(holder, file.string(), 0));

    auto busy = lock_exclusively(next, file.string(), 50);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().kind, ErrorKind::Busy);
    EXPECT_EQ(busy.error().errno_value, EWOULDBLOCK);
    EXPECT_EQ(busy.error().message, file.string() + ": the CMOS is busy: another program is writing it");

    ::close(holder);
    // Closing the holder's descriptor drops its flock.
    EXPECT_TRUE(lock_exclusively(next, file.string(), 50)) << "free again once the holder is gone";
    ::close(next);
}

}
}
