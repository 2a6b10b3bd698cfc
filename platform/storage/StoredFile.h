// The player's stored files as loaders read them: whole, decoded, never trusted. A file
// that is there but cannot be used is moved aside for support, never overwritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileResult.h"

namespace Tillwick::Engine {

class Log;

// Renames `file` to "<name>.broken-<seconds since 1970>" beside it (with "-2", "-3", ...
// when that name is taken); the new path.
FileResult<std::filesystem::path> MoveAside(const std::filesystem::path& file);

// Deletes the temporary files that saves cut short by a crash or a kill left in `folder`
// (a replacement still being written by a live process is kept); the number deleted.
int RemoveInterruptedSaves(const std::filesystem::path& folder, Log* log = nullptr);

// Reads `file` and decodes it. `decode` takes the bytes (std::span<const std::uint8_t>) or
// the text (std::string_view) and answers a FileResult<T> or any result with ok(), value()
// and an error() that has ToString() (the binary codec's). Nothing it throws escapes.
template <class T, class Decoder>
FileResult<T> ReadAndDecode(const std::filesystem::path& file, Decoder&& decode, std::size_t maxBytes = kMaxStoredFileBytes);

// ReadAndDecode for a loader at start-up: a missing file is an ordinary answer (logged as
// information); any other failure is logged as an error and, unless the file was not
// there to begin with, the file is moved aside (FileError::keptAs) so that the next save
// writes a fresh one without destroying it. Never throws; safe on a worker thread.
template <class T, class Decoder>
FileResult<T> LoadStoredFile(const std::filesystem::path& file, Decoder&& decode, Log* log, std::size_t maxBytes = kMaxStoredFileBytes);

// ---- implementation -------------------------------------------------------------

namespace StoredFileDetail {
FileError Undecodable(const std::filesystem::path& file, std::string message);
std::string Describe(const std::exception_ptr& failure);
void Report(const FileError& error, Log* log);
FileError KeepAside(FileError error);
}  // namespace StoredFileDetail

template <class T, class Decoder>
FileResult<T> ReadAndDecode(const std::filesystem::path& file, Decoder&& decode, std::size_t maxBytes) {
    try {
        auto bytes = ReadFileBytes(file, maxBytes);
        if (!bytes) return bytes.error();
        auto decoded = [&] {
            if constexpr (std::is_invocable_v<Decoder&, std::span<const std::uint8_t>>)
                return decode(std::span<const std::uint8_t>(*bytes));
            else
                return decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }();
        if constexpr (std::is_same_v<std::decay_t<decltype(decoded)>, FileResult<T>>) {
            if (decoded) return decoded;
            return StoredFileDetail::Undecodable(file, decoded.error().message);
        } else {
            if (!decoded) return StoredFileDetail::Undecodable(file, decoded.error().ToString());
            return T(std::move(decoded).value());
        }
    } catch (...) {
        return StoredFileDetail::Undecodable(file, StoredFileDetail::Describe(std::current_exception()));
    }
}

template <class T, class Decoder>
FileResult<T> LoadStoredFile(const std::filesystem::path& file, Decoder&& decode, Log* log, std::size_t maxBytes) {
    FileResult<T> result = ReadAndDecode<T>(file, std::forward<Decoder>(decode), maxBytes);
    if (result) return result;
    FileError error = result.error();
    if (!error.IsMissing()) error = StoredFileDetail::KeepAside(std::move(error));
    StoredFileDetail::Report(error, log);
    return error;
}

}  // namespace Tillwick::Engine
