// Save file kinds.
#include "tools/quillfen-save/SaveKind.h"

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrderFile.h"

namespace Tillwick::SaveTool {

// Tells the save file kinds apart by file name, by decoded document or by the first byte that is
// not white space, and gives each kind a phrase for messages. The name and document tests return
// Unknown when nothing matches, so a caller can try one after the other.
std::string_view Describe(SaveKind kind) {
    switch (kind) {
        case SaveKind::Shop: return "shop file";
        case SaveKind::Box: return "box file";
        case SaveKind::LegacyOrder: return "legacy order file";
        case SaveKind::Rack: return "rack layout file";
        // Listed in place of a default, so a compiler that warns about unhandled enumerators can
        // point out a new kind.
        case SaveKind::Unknown: break;
    }
    return "unknown file";
}

SaveKind KindFromName(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    if (name == Quillfen::kShopSaveFileName) return SaveKind::Shop;
    if (name == Quillfen::kBoxFileName) return SaveKind::Box;
    if (name == Quillfen::kLegacyOrderFileName) return SaveKind::LegacyOrder;
    if (name == "rack.json") return SaveKind::Rack;
    return SaveKind::Unknown;
}

// Never gives Rack, which is JSON and has no such document.
SaveKind KindFromContent(const Engine::Nrbf::Document& doc) {
    if (Quillfen::IsShopSaveDocument(doc)) return SaveKind::Shop;
    if (Quillfen::IsBoxDocument(doc)) return SaveKind::Box;
    if (Quillfen::IsLegacyOrderDocument(doc)) return SaveKind::LegacyOrder;
    return SaveKind::Unknown;
}

bool LooksLikeJson(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        if (b == ' ' || b == '\t' || b == '\r' || b == '\n') continue;
        return b == '{' || b == '[';
    }
    return false;
}

}  // namespace Tillwick::SaveTool
