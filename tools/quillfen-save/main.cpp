// quillfen-save: prints, checks and builds the game's save files.
#include <iostream>
#include <iterator>
#include <string>

#include "platform/serialization/JsonPlace.h"
#include "platform/serialization/Nrbf.h"
#include "platform/storage/StoredFile.h"
#include "shelving/RackFile.h"
#include "tools/quillfen-save/SaveJson.h"
#include "tools/quillfen-save/SaveKind.h"

using namespace Tillwick;
using namespace Tillwick::SaveTool;
namespace Nrbf = Tillwick::Engine::Nrbf;

namespace {

// Dumps, checks and builds save files from one command line. Dump and Check share Load, which
// reads the file and has Decode turn its bytes into a kind, the JSON to print and a short summary.
// Build runs the other way: it takes JSON from standard input, validates it and only then writes
// the target. Errors travel up as results, and Usage and Fail turn them into a message on standard
// error and the exit status that main returns.
const char* kUsage =
    "usage: quillfen-save COMMAND ARGS\n"
    "  dump FILE         print a save file as JSON: shop.dat, box.dat, rack.json or the legacy order.dat;\n"
    "                    any other BinaryFormatter stream prints as its objects\n"
    "  check FILE        validate a save file; on a problem, print it with its byte offset (and for\n"
    "                    the rack layout its line, column and the path of the field)\n"
    "  build KIND FILE   write a save file from JSON on standard input (KIND: shop, box or rack),\n"
    "                    in the form dump prints; the file is replaced atomically\n"
    "A file's kind comes from its content, or from its name when the content does not say.\n"
    "Exit status: 0 done, 1 invalid file or input, 2 bad command line.\n";

// Returns the status so that a caller can print and leave in one statement; 2 is kept for command
// line mistakes, while Fail gives 1 for bad data.
int Usage(const std::string& message) {
    std::cerr << "quillfen-save: " << message << "\n" << kUsage;
    return 2;
}

int Fail(const std::string& message) {
    std::cerr << "quillfen-save: " << message << "\n";
    return 1;
}

// A save file read and decoded; `json` holds what dump prints.
struct Loaded {
    // Still Unknown after a successful Decode when the stream is well formed but matches no kind;
    // Dump accepts that, Check does not.
    SaveKind kind = SaveKind::Unknown;
    Json json;
    std::string summary;
};

Nrbf::Result<Loaded> Decode(const std::string& path, std::span<const std::uint8_t> bytes) {
    Loaded loaded;
    // A rack.json goes this way even when its content does not start like JSON, so that the error
    // comes from the rack decoder and not from the BinaryFormatter reader.
    if (LooksLikeJson(bytes) || KindFromName(path) == SaveKind::Rack) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto layout = Quillfen::DecodeRackFile(text);
        if (!layout) return layout.error();
        if (auto problem = Quillfen::FirstRackLayoutProblem(*layout)) return problem->At(text);
        loaded.kind = SaveKind::Rack;
        // Encoded and parsed again, so that dump prints the same form that Build writes for a
        // rack.
        loaded.json = Json::parse(Quillfen::EncodeRackFile(*layout));
        // Counts over both sides of each rack; the comparison adds 1 for a shelf whose itemType is
        // not 0, and 0 otherwise.
        int stocked = 0;
        for (const auto& r : layout->objectDatas)
            for (const auto* side : {&r.leftShelves, &r.rightShelves})
                for (const auto& shelf : *side) stocked += shelf.itemType != 0;
        loaded.summary = std::to_string(layout->objectDatas.size()) + " racks, " + std::to_string(stocked) + " stocked shelves";
        return loaded;
    }
    auto doc = Nrbf::Read(bytes);
    if (!doc) return doc.error();
    loaded.kind = KindFromContent(*doc);
    // Content has the first word. With a known name but unrecognised content, the decoder for that
    // name still runs, so its error can say what is wrong instead of the file passing as an
    // unknown stream.
    if (loaded.kind == SaveKind::Unknown) loaded.kind = KindFromName(path);
    switch (loaded.kind) {
        case SaveKind::Shop: {
            auto data = Quillfen::ShopSaveDataFromDocument(*doc);
            if (!data) return data.error();
            loaded.json = ToJson(*data);
            // Keeps a missing list apart from an empty one: "no licences" against "0 licences".
            auto count = [](const auto& v) { return v ? std::to_string(v->size()) : std::string("no"); };
            loaded.summary = count(data->salePrices) + " sale prices, " + count(data->licenses) + " licences, " + count(data->expends) +
                             " expansions, cashier licence " + (data->cashierHire ? "bought" : "not bought");
            break;
        }
        case SaveKind::Box: {
            auto boxes = Quillfen::BoxesFromDocument(*doc);
            if (!boxes) return boxes.error();
            loaded.json = ToJson(*boxes);
            loaded.summary = std::to_string(boxes->size()) + " boxes";
            break;
        }
        case SaveKind::LegacyOrder: {
            auto data = Quillfen::LegacyOrdersFromDocument(*doc);
            if (!data) return data.error();
            loaded.json = ToJson(*data);
            loaded.summary = (data->orderedItems ? std::to_string(data->orderedItems->size()) : std::string("no")) + " orders";
            break;
        }
        // Rack cannot arrive here, since a file with that name has returned above and
        // KindFromContent does not give it; the case keeps the switch complete.
        case SaveKind::Rack:
        case SaveKind::Unknown:
            loaded.json = DocumentToJson(*doc);
            loaded.summary = std::to_string(doc->objects.size()) + " objects";
            break;
    }
    return loaded;
}

Engine::FileResult<Loaded> Load(const std::string& path) {
    return Engine::ReadAndDecode<Loaded>(path, [&](std::span<const std::uint8_t> bytes) { return Decode(path, bytes); });
}

// A field error of the JSON form ("boxes[2].position.x: expected a number") at the byte, line
// and column of the field, or of the object it is missing from.
std::string AtField(std::string_view text, const std::string& error) {
    // The path ends at the first colon followed by a space; an error without one gives an empty
    // path.
    const std::size_t colon = error.find(": ");
    const std::string path = colon == std::string::npos ? std::string() : error.substr(0, colon);
    const Engine::JsonPlace place = Engine::LocateJsonPath(text, path);
    return Nrbf::Error{place.offset, error, Engine::LineAndColumn(text, place.offset)}.ToString();
}

int Dump(const std::string& path) {
    auto loaded = Load(path);
    if (!loaded) return Fail(path + ": " + loaded.error().message);
    // Indents by two and leaves non-ASCII text unescaped. The replace handler puts U+FFFD for
    // invalid UTF-8, where the default one would throw.
    std::cout << loaded->json.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return 0;
}

int Check(const std::string& path) {
    auto loaded = Load(path);
    if (!loaded) return Fail(path + ": " + loaded.error().message);
    if (loaded->kind == SaveKind::Unknown) return Fail(path + ": a valid BinaryFormatter stream, but not one of the game's save files");
    std::cout << path << ": ok, " << Describe(loaded->kind) << " (" << loaded->summary << ")\n";
    return 0;
}

int Build(const std::string& kind, const std::string& path) {
    // Refused with its own message before the general test, which would call the kind unknown.
    if (kind == "order") return Usage("legacy order files are only ever read; the game keeps its orders elsewhere now");
    if (kind != "shop" && kind != "box" && kind != "rack") return Usage("unknown kind '" + kind + "' (shop, box or rack)");
    // The kind is settled first, so a wrong one does not wait for input. The text is kept whole
    // because errors are later located in it. The extra parentheses stop the line from parsing as
    // a function declaration.
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (kind == "rack") {
        auto layout = Quillfen::DecodeRackFile(text);
        if (!layout) return Fail("standard input: " + layout.error().ToString());
        // The same check as in Decode, so a layout that the check command would refuse for this is
        // not written.
        if (auto problem = Quillfen::FirstRackLayoutProblem(*layout)) return Fail("standard input: " + problem->At(text).ToString());
        auto written = Engine::WriteFileAtomically(path, Quillfen::EncodeRackFile(*layout));
        if (!written) return Fail(path + ": " + written.error().message);
        return 0;
    }
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        return Fail("standard input: invalid JSON: " + std::string(e.what()));
    }
    std::string error;
    Engine::FileResult<> written;
    if (kind == "shop") {
        auto data = ShopFromJson(json, error);
        if (!data) return Fail("standard input: " + AtField(text, error));
        written = Quillfen::WriteShopSaveFile(path, *data);
    } else {
        auto boxes = BoxesFromJson(json, error);
        if (!boxes) return Fail("standard input: " + AtField(text, error));
        written = Quillfen::WriteBoxFile(path, *boxes);
    }
    if (!written) return Fail(path + ": " + written.error().message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "dump" || command == "check") {
        if (argc != 3) return Usage(command + " needs exactly one FILE");
        return command == "dump" ? Dump(argv[2]) : Check(argv[2]);
    }
    if (command == "build") {
        if (argc != 4) return Usage("build needs KIND and FILE");
        return Build(argv[2], argv[3]);
    }
    return Usage("unknown command '" + command + "'");
}
