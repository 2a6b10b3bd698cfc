// Finding a field in a JSON text by its path ("objectDatas[2].leftShelves[0].itemType"), so a
// reader's complaint about a value can name the byte, line and column it stands at.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Tillwick::Engine {

struct JsonPlace {
    std::size_t offset = 0;  // byte where the value starts
    bool whole = false;      // the whole path was found; otherwise the deepest part of it that was
};

// The place of the value at `path` in `text`, which must be JSON that parses. Keys repeated
// in one object count as the last one, as the parser keeps it. Never recursive: a hostile
// nesting costs time, not stack.
JsonPlace LocateJsonPath(std::string_view text, std::string_view path);

// The first number too large for a double (a parser refuses it without saying where).
std::optional<std::size_t> FindJsonNumberBeyondDouble(std::string_view text);

// "line 3, column 14" of a byte, both counted from 1; columns count bytes.
std::string LineAndColumn(std::string_view text, std::size_t offset);

}  // namespace Tillwick::Engine
