// Walking a JSON text by a path without building its tree.
#include "platform/serialization/JsonPlace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace Tillwick::Engine {

namespace {

// One move down into the text: to element `at` of an array when `index` is set, otherwise to
// member `key` of an object.
struct Step {
    bool index = false;
    std::string key;
    std::size_t at = 0;
};

// "a.b[2].c" as its steps; a malformed path gives what came before the fault.
std::vector<Step> Steps(std::string_view path) {
    // "objectDatas[2].itemType" becomes the key objectDatas, the index 2 and the key itemType. A
    // dot only separates, so an extra one adds no step, and an empty path gives no steps at all.
    std::vector<Step> steps;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
        } else if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos) break;
            Step s;
            s.index = true;
            auto [end, ec] = std::from_chars(path.data() + i + 1, path.data() + close, s.at);
            // Both tests are needed: from_chars stops at the first character that is not a digit,
            // so "2x" parses as 2 but ends short of the bracket, while empty brackets, a minus
            // sign or an overflow come back as an error.
            if (ec != std::errc() || end != path.data() + close) break;
            steps.push_back(std::move(s));
            i = close + 1;
        } else {
            const std::size_t end = path.find_first_of(".[", i);
            const std::size_t stop = end == std::string_view::npos ? path.size() : end;
            steps.push_back(Step{false, std::string(path.substr(i, stop - i)), 0});
            i = stop;
        }
    }
    return steps;
}

// A read position over text it does not own, so the text must outlive it. String() expects pos on
// the opening quote; SkipValue() skips leading blanks itself.
class Cursor {
public:
    explicit Cursor(std::string_view text) : _t(text) {}
    std::size_t pos = 0;

    // Compares with >= because String() can leave pos beyond the end when the text stops inside a
    // string.
    bool AtEnd() const { return pos >= _t.size(); }
    char Peek() const { return AtEnd() ? '\0' : _t[pos]; }
    void Space() {
        while (!AtEnd() && (_t[pos] == ' ' || _t[pos] == '\t' || _t[pos] == '\n' || _t[pos] == '\r')) ++pos;
    }
    // A string at pos, decoded (\u escapes of the basic plane only, enough to compare keys).
    std::string String() {
        std::string out;
        ++pos;  // the opening quote
        while (!AtEnd() && _t[pos] != '"') {
            char c = _t[pos++];
            // A backslash that is the very last byte has nothing to escape and is kept as it
            // stands.
            if (c != '\\' || AtEnd()) {
                out += c;
                continue;
            }
            const char e = _t[pos++];
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (pos + 4 <= _t.size()) std::from_chars(_t.data() + pos, _t.data() + pos + 4, cp, 16);
                    pos += 4;
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                // An escaped quote, backslash or slash stands for itself, so only the backslash
                // before it is dropped.
                default: out += e;
            }
        }
        ++pos;  // the closing quote
        return out;
    }
    // Past one value of any depth, counting brackets instead of recursing.
    void SkipValue() {
        // A scalar or string leaves depth at 0 and ends the loop after one turn. For [1,[2]] depth
        // goes 1, 2, 1, 0, and the loop stops just past the last bracket.
        int depth = 0;
        do {
            Space();
            const char c = Peek();
            if (c == '"') {
                // The decoded text is thrown away; the call is made to move past the closing
                // quote, so brackets inside a string are not counted.
                String();
            } else if (c == '{' || c == '[') {
                ++depth;
                ++pos;
            } else if (c == '}' || c == ']') {
                --depth;
                ++pos;
            } else if (c == ',' || c == ':') {
                ++pos;
            } else {
                while (!AtEnd() && std::string_view(",]} \t\r\n").find(_t[pos]) == std::string_view::npos) ++pos;
            }
        } while (depth > 0 && !AtEnd());
    }

private:
    std::string_view _t;
};

// From the value at the cursor, the start of its member `key` (the last of that name).
std::optional<std::size_t> Member(Cursor& c, const std::string& key) {
    // The cursor must already be on the value's first byte, since blanks are not skipped here.
    if (c.Peek() != '{') return std::nullopt;
    ++c.pos;
    std::optional<std::size_t> found;
    while (true) {
        c.Space();
        if (c.Peek() != '"') return found;  // '}' or not JSON
        const std::string name = c.String();
        c.Space();
        if (c.Peek() != ':') return found;
        ++c.pos;
        c.Space();
        // Scanning goes on after a match so that a later duplicate replaces it: in {"k":1,"k":2}
        // found is first 5, then 11, and 11 is returned.
        if (name == key) found = c.pos;
        c.SkipValue();
        c.Space();
        if (c.Peek() != ',') return found;
        ++c.pos;
    }
}

// Counts elements by skipping each one before `index`: index 1 of [10, 20] gives offset 5, and the
// cursor is left there.
std::optional<std::size_t> Element(Cursor& c, std::size_t index) {
    if (c.Peek() != '[') return std::nullopt;
    ++c.pos;
    for (std::size_t i = 0;; ++i) {
        c.Space();
        // Tested before the index, so that element 0 of an empty array is not taken to be its
        // closing bracket.
        if (c.Peek() == ']' || c.AtEnd()) return std::nullopt;
        if (i == index) return c.pos;
        c.SkipValue();
        c.Space();
        if (c.Peek() != ',') return std::nullopt;
        ++c.pos;
    }
}

}  // namespace

JsonPlace LocateJsonPath(std::string_view text, std::string_view path) {
    Cursor c(text);
    c.Space();
    // With an empty path this is already the answer: the outermost value, after any leading
    // blanks.
    JsonPlace place{c.pos, true};
    for (const Step& step : Steps(path)) {
        auto next = step.index ? Element(c, step.at) : Member(c, step.key);
        if (!next) {
            // The offset still holds the last step that succeeded. For "a.b" in {"a":{"c":1}} it
            // is 5, where the value of a starts.
            place.whole = false;
            return place;
        }
        // Member() leaves the cursor at the end of the object it searched, so it has to be put
        // back on the value found before the next step.
        c.pos = place.offset = *next;
    }
    return place;
}

std::optional<std::size_t> FindJsonNumberBeyondDouble(std::string_view text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            // Skips the escaped character too, so that \" does not end the string.
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
            std::size_t end = i;
            while (end < text.size() && std::string_view("+-.eE0123456789").find(text[end]) != std::string_view::npos) ++end;
            // The parser refuses only what reads as infinite; an underflow is zero to it.
            const std::string token(text.substr(i, end - i));
            // strtod needs a terminated string, hence the copy. In [1, 1e400] the second number
            // overflows to infinity and 4 is returned.
            if (std::isinf(std::strtod(token.c_str(), nullptr))) return i;
            // One short of the token's end, because the loop's own ++i makes up the difference.
            i = end - 1;
        }
    }
    return std::nullopt;
}

std::string LineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace Tillwick::Engine
