// The one answer of every file read and write: a value, or what went wrong with which file.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>

namespace Tillwick::Engine {

enum class FileErrorKind {
    Missing,      // nothing at the path
    NotAFile,     // a folder, a pipe, a device: never opened for reading
    Unreadable,   // there, but the system refused it (permissions, I/O error)
    TooLarge,     // bigger than any file the game writes
    Undecodable,  // read whole, but its content is damaged or of another kind
    Unwritable,   // a write or replacement failed; the old file is still in place
};

const char* ToString(FileErrorKind kind);

struct FileError {
    FileError() = default;
    FileError(FileErrorKind kind, std::filesystem::path file, std::string message)
        : kind(kind), file(std::move(file)), message(std::move(message)) {}

    FileErrorKind kind = FileErrorKind::Unreadable;
    std::filesystem::path file;
    std::string message;  // the system's reason, or the decoder's ("byte 42: ...")
    std::filesystem::path keptAs;  // where a damaged file was moved aside, if it was

    // "/data/shop.dat: cannot decode: byte 42: member 'x' is missing"
    std::string ToString() const;
    bool IsMissing() const { return kind == FileErrorKind::Missing; }
};

template <class T = void>
class [[nodiscard]] FileResult {
public:
    FileResult(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    FileResult(FileError error) : _state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return _state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(_state); }
    const T& value() const& { return std::get<0>(_state); }
    T&& value() && { return std::get<0>(std::move(_state)); }
    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T value_or(T fallback) && { return ok() ? std::move(value()) : std::move(fallback); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const FileError& error() const { return std::get<1>(_state); }

private:
    std::variant<T, FileError> _state;
};

template <>
class [[nodiscard]] FileResult<void> {
public:
    FileResult() = default;
    FileResult(FileError error) : _error(std::move(error)), _ok(false) {}

    bool ok() const { return _ok; }
    explicit operator bool() const { return _ok; }
    const FileError& error() const { return _error; }

private:
    FileError _error;
    bool _ok = true;
};

}  // namespace Tillwick::Engine
