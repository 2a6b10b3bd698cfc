// Crash-safe file replacement: temp file, fsync, rename, fsync the folder; reads that
// open only regular files.
#include "platform/storage/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Tillwick::Engine {
namespace {

// Replaces files by way of a temporary one and reads them back within a size limit. A write goes
// through a fixed order: create the temporary file, write, flush, close, rename, flush the folder;
// each step relies on the one before. Reads check the opened file before taking any bytes.
// Failures come back as a FileError carrying the system's own message.
FileError SystemError(FileErrorKind kind, const std::filesystem::path& file, const std::string& what, int error = errno) {
    return FileError{kind, file, what + ": " + std::strerror(error)};
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped; a
        // signal before any byte was written just means another try.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Closes the descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// "save.json" gives ".save.json.tmp"; the writer adds its process id and a random number, as in
// ".save.json.tmp4321_77".
std::string TemporaryPrefixFor(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp"; }

FileResult<> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent path, and the folder must have a name to be opened and
    // flushed below.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return FileError{FileErrorKind::Unwritable, path, "cannot create the folder " + folder.string() + ": " + ec.message()};

    // A unique name per attempt: two writers never share a temporary file.
    std::random_device rd;
    // It must be in the target's own folder: rename cannot move a file between file systems.
    std::filesystem::path temp = folder / (TemporaryPrefixFor(path) + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    // O_EXCL makes the open fail if the name is already taken, instead of writing into another
    // file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError(FileErrorKind::Unwritable, path, "cannot create " + temp.string());
    // The flush has to come before the rename, or a crash could leave the new name on data that
    // never reached the disk.
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        // Kept now, because close and unlink may overwrite errno.
        int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return SystemError(FileErrorKind::Unwritable, path, "cannot write " + temp.string(), error);
    }
    // Some file systems report a failed write only at close, so this is checked while the old file
    // is still in place.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return SystemError(FileErrorKind::Unwritable, path, "cannot close " + temp.string(), error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return SystemError(FileErrorKind::Unwritable, path, "cannot replace the file", error);
    }
    // Flushing the folder makes the rename itself last through a crash. The file is already
    // replaced by now, so a folder that cannot be opened is not reported as an error.
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return {};
}

FileResult<> WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

FileResult<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so a pipe at the path cannot hold the open; checked before any read.
    Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) {
        // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
        if (errno == ENOENT || errno == ENOTDIR) return SystemError(FileErrorKind::Missing, path, "cannot open");
        if (errno == ENXIO || errno == EISDIR) return SystemError(FileErrorKind::NotAFile, path, "cannot open");
        return SystemError(FileErrorKind::Unreadable, path, "cannot open");
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file inspected is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(in.fd, &info) != 0) return SystemError(FileErrorKind::Unreadable, path, "cannot inspect");
    if (!S_ISREG(info.st_mode))
        return FileError{FileErrorKind::NotAFile, path, S_ISDIR(info.st_mode) ? "a folder is in its place" : "a special file is in its place"};
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return FileError{FileErrorKind::TooLarge, path, std::to_string(info.st_size) + " bytes, at most " + std::to_string(maxBytes) + " expected"};

    std::vector<std::uint8_t> data;
    // Comes after the size check, so the memory reserved is never more than maxBytes.
    data.reserve(static_cast<std::size_t>(info.st_size));
    // Read to the end rather than to the size seen: the file may have changed since.
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(in.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SystemError(FileErrorKind::Unreadable, path, "cannot read");
        }
        if (n == 0) break;
        // Checked before the chunk is added, so a file that grows while being read still cannot
        // pass the limit; exactly maxBytes is accepted.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes)
            return FileError{FileErrorKind::TooLarge, path, "more than " + std::to_string(maxBytes) + " bytes"};
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

// The bytes are taken over unchanged, with no check of their encoding.
FileResult<std::string> ReadFileText(const std::filesystem::path& path, std::size_t maxBytes) {
    auto bytes = ReadFileBytes(path, maxBytes);
    if (!bytes) return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace Tillwick::Engine
