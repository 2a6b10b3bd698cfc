// Wording of file errors.
#include "platform/storage/FileResult.h"

namespace Tillwick::Engine {

// Turns file errors into text for people, with the kind's wording set inside the full message.
const char* ToString(FileErrorKind kind) {
    switch (kind) {
        case FileErrorKind::Missing: return "missing";
        case FileErrorKind::NotAFile: return "not a regular file";
        case FileErrorKind::Unreadable: return "cannot read";
        case FileErrorKind::TooLarge: return "too large";
        case FileErrorKind::Undecodable: return "cannot decode";
        case FileErrorKind::Unwritable: return "cannot write";
    }
    return "unknown";
}

std::string FileError::ToString() const {
    // Qualified because the member ToString hides the free function. A full result reads "a.sav:
    // cannot decode: bad header; kept as a.bad"; empty parts are left out with their separators.
    std::string out = file.string() + ": " + Engine::ToString(kind);
    if (!message.empty()) out += ": " + message;
    if (!keptAs.empty()) out += "; kept as " + keptAs.string();
    return out;
}

}  // namespace Tillwick::Engine
