// The fuzz targets: each reader given arbitrary bytes, as a damaged or hostile file would
// give them. A target only reads; what a reader answers does not matter, only that it
// answers without crashing, leaking or hanging.
#include "fuzz/Targets.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueLoader.h"
#include "catalogue/ShopSaveFile.h"
#include "core/SoundManager.h"
#include "shelving/RackFile.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrderFile.h"
#include "logistics/OrderQueue.h"
#include "models/Model.h"
#include "platform/animation/AnimatorController.h"
#include "platform/serialization/NrbfReader.h"
#include "platform/services/HeadlessServices.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "scene/world/StoreScene.h"

namespace Tillwick::Fuzz {
namespace {

using namespace Tillwick::Quillfen;
using Json = nlohmann::json;

// Feeds arbitrary bytes to the game's file readers through small entry functions that share one
// signature, listed by name in kTargets. FindTarget picks an entry, and its run function turns the
// raw bytes into the form the reader takes: a span, text or parsed JSON. What the readers return
// is thrown away. The catalogue and store scene entries start from the shipped files, read once
// into function-local statics, and replace one part of a fresh copy on each run.
std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
std::string_view Text(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }
// With exceptions turned off, malformed text parses to a discarded value. It is turned into a JSON
// null here, so the reader still runs and gets an ordinary value.
Json ParseOrNull(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json() : j;
}

// A file that cannot be opened gives an empty string and no error, because the stream iterator is
// at its end from the start. Binary mode keeps the bytes as they are on disk.
std::string ReadAsset(const char* relative) {
    std::ifstream in(std::string(QF_ASSETS_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Nrbf(const std::uint8_t* d, std::size_t n) { (void)Engine::Nrbf::Read(Bytes(d, n)); }
void ShopFile(const std::uint8_t* d, std::size_t n) { (void)DecodeShopSaveData(Bytes(d, n)); }
void BoxFile(const std::uint8_t* d, std::size_t n) { (void)DecodeBoxFile(Bytes(d, n)); }
void LegacyOrderFile(const std::uint8_t* d, std::size_t n) { (void)DecodeLegacyOrderFile(Bytes(d, n)); }
void RackFile(const std::uint8_t* d, std::size_t n) { (void)DecodeRackFile(Text(d, n)); }

void OrderQueue(const std::uint8_t* d, std::size_t n) {
    (void)ParseOrderQueue(Text(d, n));
    (void)ParseLegacyOrderQueue(Text(d, n));
    (void)ParseOrderTime(Text(d, n));
}

void SoundTable(const std::uint8_t* d, std::size_t n) {
    ::SoundTable table;
    std::string error;
    (void)ParseSoundTable(Text(d, n), "sounds/sounds.json", table, error);
}

void Language(const std::uint8_t* d, std::size_t n) {
    Engine::LanguageTable table;
    // Local to the run, so messages from one input do not pile up over the next ones.
    std::vector<std::string> errors;
    (void)Engine::Localizer::ParseLanguage(std::string(Text(d, n)), "fuzz.json", table, errors);
}

void Animator(const std::uint8_t* d, std::size_t n) {
    std::vector<std::string> errors;
    (void)Engine::ParseAnimatorController(ParseOrNull(Text(d, n)), "fuzz.json", errors);
}

void Models(const std::uint8_t* d, std::size_t n) {
    std::vector<std::string> errors;
    // Parsed once and const, so both readers below get the same document.
    const Json j = ParseOrNull(Text(d, n));
    (void)ParseModels(j, "fuzz.json", errors);
    (void)ParseMaterials(j, "fuzz.json", errors);
}

// The first byte picks which of the catalogue's files the rest replaces; the others are the
// shipped ones, so the reader gets past the files it checks first.
void Catalogue(const std::uint8_t* d, std::size_t n) {
    // Filled on the first call and then reused, which spares each input six file reads. It is
    // const, so a run can change only its own copy.
    static const CatalogueSources shipped = [] {
        CatalogueSources s;
        s.items = {kItemsFile, ReadAsset("catalogue/items.json")};
        s.furniture = {kFurnitureFile, ReadAsset("catalogue/furniture.json")};
        s.licenses = {kLicensesFile, ReadAsset("catalogue/licenses.json")};
        s.levels = {"levels.json", ReadAsset("catalogue/levels.json")};
        s.expansions = {"expansions.json", ReadAsset("catalogue/expansions.json")};
        s.cashier = {"cashier.json", ReadAsset("catalogue/cashier.json")};
        return s;
    }();
    // An empty input has no first byte to choose with, and n - 1 would wrap round to a huge size.
    if (n == 0) return;
    CatalogueSources s = shipped;
    CatalogueSource* files[] = {&s.items, &s.furniture, &s.licenses, &s.levels, &s.expansions, &s.cashier};
    // Six files to choose from: a first byte of 8 gives 8 % 6 = 2, so the licences text is
    // replaced by the bytes from d[1] on. The source keeps its name, and a one-byte input leaves
    // its text empty.
    files[d[0] % std::size(files)]->text = std::string(Text(d + 1, n - 1));
    (void)ParseCatalogue(s);
}

void StoreScene(const std::uint8_t* d, std::size_t n) {
    static const StoreSceneFiles shipped = [] {
        std::vector<std::string> errors;
        return ReadStoreSceneFiles(QF_ASSETS_DIR, errors);
    }();
    if (n == 0) return;
    StoreSceneFiles files = shipped;
    // Four parts here, so a first byte of 7 gives 7 % 4 = 3 and replaces the routes. Bytes that
    // are not JSON put a null there.
    Json* parts[] = {&files.building, &files.fixtures, &files.points, &files.routes};
    *parts[d[0] % std::size(parts)] = ParseOrNull(Text(d + 1, n - 1));
    std::vector<std::string> errors;
    (void)ParseStoreScene(files, errors);
}

void Layout(const std::uint8_t* d, std::size_t n) {
    // A new platform and runtime for each input, so no widgets carry over from the last one. The
    // order matters: the runtime is built on the platform's services, and locals are destroyed in
    // reverse, so the runtime goes first.
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime(platform.services());
    auto* canvas = runtime.CreateObject("HUD")->AddComponent<Engine::UICanvas>();
    std::vector<std::string> errors;
    Engine::BuildLayout(runtime, *canvas, std::string(Text(d, n)), "fuzz.json", errors);
}

// A name here has to match both the QF_FUZZ_TARGET of its build and its seed folder; renaming an
// entry means changing those too.
constexpr Target kTargets[] = {
    {"nrbf", Nrbf},
    {"shop_file", ShopFile},
    {"box_file", BoxFile},
    {"legacy_order_file", LegacyOrderFile},
    {"order_queue", OrderQueue},
    {"rack_file", RackFile},
    {"sound_table", SoundTable},
    {"language", Language},
    {"animator", Animator},
    {"models", Models},
    {"catalogue", Catalogue},
    {"store_scene", StoreScene},
    {"layout", Layout},
};

}  // namespace

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(const char* name) {
    // Compares the text, not the pointers. The result points into the constant table, so it stays
    // valid for the whole run and nobody has to free it.
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}

}  // namespace Tillwick::Fuzz
