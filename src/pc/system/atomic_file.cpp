#include "pc/system/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

constexpr mode_t kNewFileMode = 0644;   // the kernel takes the umask off
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kTemporaryNameTries = 100;

std::unexpected<AtomicWriteError> failure(AtomicWriteStage stage, std::unexpected<Error> error)
{
    return std::unexpected(AtomicWriteError { stage, std::move(error).error() });
}

std::filesystem::path folder_of(const std::filesystem::path& file)
{
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

/// A new file beside `file`, opened for writing, whose name no one else uses.
int create_temporary(const std::filesystem::path& file, std::filesystem::path& temporary)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary = folder_of(file) / ("." + file.filename().string() + ".tmp-"
            + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool write_all(int fd, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

/// Make the rename itself last; a file system that cannot flush a folder is no failure.
void flush_folder(const std::filesystem::path& file)
{
    int fd = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}

std::expected<void, AtomicWriteError> write_file_atomically(const std::filesystem::path& file,
    std::span<const std::byte> bytes)
{
    const std::string name = file.string();

    struct stat existing {};
    bool exists = ::stat(file.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return failure(AtomicWriteStage::Create, system_error(name));
    if (exists && !S_ISREG(existing.st_mode))
        return failure(AtomicWriteStage::Create, plain_error(name + ": not a regular file"));
    // A file without any write bit is what a read-only file is here; root is refused too.
    if (exists && (existing.st_mode & kAnyWriteBit) == 0)
        return failure(AtomicWriteStage::Create, error_of_kind(ErrorKind::Permission, name + ": the file is read-only", EACCES));

    std::filesystem::path temporary;
    int fd = create_temporary(file, temporary);
    if (fd < 0)
        return failure(AtomicWriteStage::Create, system_error(name + ": cannot create a temporary file beside it"));

    auto give_up = [&](const std::string& step) {
        int cause = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return failure(AtomicWriteStage::Write, system_error(name + ": " + step, cause));
    };

    if (exists) {
        // Keep who owns the file where we may (root may); a user replacing a file in a folder
        // of theirs becomes its owner, as with any editor.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
                // Not allowed: the file changes owner, which is no reason to fail.
            }
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return give_up("keeping the permissions");
    }
    if (!write_all(fd, bytes))
        return give_up("write");
    if (::fsync(fd) != 0)
        return give_up("fsync");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return give_up("close");
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return give_up("rename");
    flush_folder(file);
    return {};
}

}
