// Success-or-error results of the binary-format codec; every error names its byte offset.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/runtime/Result.h"

namespace Tillwick::Engine::Nrbf {

struct Error {
    Error() = default;
    Error(std::size_t at, std::string what, std::string line = {}) : offset(at), message(std::move(what)), place(std::move(line)) {}

    std::size_t offset = 0;  // byte in the stream where the problem was found
    std::string message;
    std::string place;  // in a text file, "line 3, column 14" of that byte

    // "byte 42: member 'x' is missing", "byte 57 (line 3, column 14): rackType: ..."
    std::string ToString() const { return "byte " + std::to_string(offset) + (place.empty() ? "" : " (" + place + ")") + ": " + message; }
};

template <class T>
using Result = Engine::Result<T, Error>;

inline Error MakeError(std::size_t offset, std::string message) { return Error{offset, std::move(message)}; }

}  // namespace Tillwick::Engine::Nrbf
