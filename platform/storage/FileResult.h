// The one answer of every file read and write: a value, or what went wrong with which file.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "platform/runtime/Result.h"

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
using FileResult = Result<T, FileError>;

}  // namespace Tillwick::Engine
