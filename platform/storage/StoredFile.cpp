// Moving damaged files aside, clearing interrupted saves, and the loaders' error paths.
#include "platform/storage/StoredFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "platform/storage/Log.h"

namespace Tillwick::Engine {

FileResult<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = file.filename().string() + ".broken-" + std::to_string(stamp);
    std::error_code ec;
    // The first try has no number, later ones add -2 up to -100: shop.dat.broken-1700000000, then
    // shop.dat.broken-1700000000-2.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::filesystem::path aside = file.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        // Looked up first because rename replaces an existing file on POSIX, and a file moved
        // aside earlier would be lost.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        std::filesystem::rename(file, aside, ec);
        if (ec) return FileError{FileErrorKind::Unwritable, file, "cannot move it aside: " + ec.message()};
        return aside;
    }
    return FileError{FileErrorKind::Unwritable, file, "cannot move it aside: every name is taken"};
}

namespace {

// ".shop.dat.tmp<pid>_<random>": the pid of the writer, or 0 when the name is not one of ours.
long WriterOf(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    // In .shop.dat.tmp412_7 the last .tmp is at 9 and the underscore at 16, so the pid is the 3
    // characters from 13, which are 412. Searching from the end copes with a file name that
    // contains .tmp itself.
    std::size_t tmp = name.rfind(".tmp");
    if (tmp == std::string::npos || tmp == 0) return 0;
    std::size_t underscore = name.find('_', tmp);
    if (underscore == std::string::npos) return 0;
    std::string pid = name.substr(tmp + 4, underscore - tmp - 4);
    std::string tail = name.substr(underscore + 1);
    // At most 18 digits are let through, so the number fits a 64-bit long.
    auto digits = [](const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && s.size() < 19; };
    if (!digits(pid) || !digits(tail)) return 0;
    return std::strtol(pid.c_str(), nullptr, 10);
}

// Signal 0 sends nothing and only checks that the process exists; EPERM means it exists but
// belongs to another user.
bool ProcessIsAlive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

int RemoveInterruptedSaves(const std::filesystem::path& folder, Log* log) {
    int removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A folder that cannot be opened sets ec, so the loop does not run and the answer is 0.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long writer = WriterOf(name);
        std::error_code kind;
        // Zero must stop here: kill takes it as the caller's own process group, not as one
        // process.
        if (writer <= 0 || !it->is_regular_file(kind) || ProcessIsAlive(writer)) continue;
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone)) ++removed;
    }
    if (removed > 0 && log) log->Info("storage", "removed " + std::to_string(removed) + " temporary files of interrupted saves in " + folder.string());
    return removed;
}

namespace StoredFileDetail {

FileError Undecodable(const std::filesystem::path& file, std::string message) { return FileError{FileErrorKind::Undecodable, file, std::move(message)}; }

// Needs a non-null exception. bad_alloc derives from std::exception, so its handler has to come
// first to be reached.
std::string Describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "out of memory while decoding";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unexpected failure while decoding";
    }
}

// When the move fails, the original error stays and the reason is added to its message; keptAs is
// filled in only when the file has moved.
FileError KeepAside(FileError error) {
    auto aside = MoveAside(error.file);
    if (aside)
        error.keptAs = *aside;
    else
        error.message += "; " + aside.error().message;
    return error;
}

void Report(const FileError& error, Log* log) {
    if (!log) return;
    if (error.IsMissing())
        log->Info("storage", error.file.filename().string() + " is not there yet; starting without it");
    else
        log->Error("storage", error.ToString() + "; starting without it");
}

}  // namespace StoredFileDetail

}  // namespace Tillwick::Engine
