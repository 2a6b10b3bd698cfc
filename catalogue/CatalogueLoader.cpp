/*
 * Turns the JSON texts of a game catalogue into one checked Catalogue, or into a list of readable
 * errors. LoadCatalogue reads the source texts from a folder and hands them to ParseCatalogue,
 * which runs one parser per text, licences first because items refer to them by number. The
 * parsers share one error list and carry on after a bad value, so a single run reports as many
 * mistakes as it can. Bad entries stay in their lists to keep positions stable, and the catalogue
 * is handed out only when the error list ends up empty.
 */
#include "catalogue/CatalogueLoader.h"

#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/JsonEntry.h"

namespace Tillwick::Quillfen {
namespace {

using Json = nlohmann::json;

// Used for error texts only. The stream's default of six significant digits turns 2.50 into "2.5"
// and 1234567 into "1.23457e+06".
std::string FormatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string_view FamilyName(RackType rack) {
    switch (rack) {
        case RackType::VegetableRack: return "vegetable-rack";
        case RackType::DryRack: return "dry-rack";
        case RackType::Fridge: return "fridge";
        case RackType::Freezer: return "freezer";
        case RackType::Storage: return "storage-rack";
    }
    // Reached only by a value that matches none of the enumerators above.
    return "?";
}

// One catalogue entry: the platform's strict reader, learning the keys as they are read, with
// the catalogue's own kinds of value on top (amounts of money, enumerations, lists of names).
class Entry : public Engine::JsonEntry {
public:
    Entry(const Json& json, std::string label, std::vector<std::string>& errors) : JsonEntry(json, std::move(label), errors) {}

    std::string String(const char* key, bool required = true) const { return Text(key, required); }

    // Accepts whole and fractional JSON numbers alike. An empty result means the key is absent or
    // its value was refused, and callers can't tell which.
    std::optional<double> Amount(const char* key, bool required) const {
        const Json* v = Field(key, required);
        if (!v) return std::nullopt;
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            Error(Quoted(key) + " must be a number");
            return std::nullopt;
        }
        return v->get<double>();
    }

    // Dollars (or energy): not negative, at most two decimals; `positive` also refuses 0.
    float Money(const char* key, bool required, bool positive) const {
        // Absent and refused amounts both come back as 0, so a caller that goes on to compare
        // prices has to treat 0 as "no usable value".
        auto v = Amount(key, required);
        if (!v) return 0;
        if (*v < 0 || (positive && *v == 0)) {
            // The inner parentheses matter: they build a std::string first, as a raw char pointer
            // can't be added to a string literal.
            Error(key + (" " + FormatNumber(*v)) + (positive ? " must be above 0" : " must not be negative"));
            return 0;
        }
        const double cents = *v * 100;
        // Binary fractions are seldom exact, hence the tolerance: 1.15 * 100 misses 115 by a tiny
        // rounding error and passes, while 1.155 * 100 is about 115.5, half a cent off, and is
        // refused.
        if (std::abs(cents - std::round(cents)) > 1e-6) {
            Error(key + (" " + FormatNumber(*v)) + " has more than two decimals");
            return 0;
        }
        // Narrowing comes after the decimals check on purpose. As a float, 1.15 is about
        // 1.149999976, which is more than 1e-6 away from whole cents and would be refused.
        return static_cast<float>(*v);
    }

    // The parser takes the name and returns an optional-like value that is empty for an unknown
    // name. That empty value is passed on after the error is recorded, so callers test one result
    // for missing, mistyped and unknown alike.
    template <class Enum, class Parser>
    std::optional<Enum> EnumField(const char* key, std::string_view what, Parser parse) const {
        const Json* v = Field(key, true);
        if (!v) return std::nullopt;
        if (!v->is_string()) {
            Error(Quoted(key) + " must be a string");
            return std::nullopt;
        }
        const auto& name = v->get_ref<const std::string&>();
        auto value = parse(name);
        if (!value) Error("unknown " + std::string(what) + " " + Quoted(name));
        return value;
    }

    std::vector<std::string> Strings(const char* key) const {
        std::vector<std::string> out;
        const Json* v = List(key, false);
        if (!v) return out;
        for (const auto& s : *v) {
            if (!s.is_string() || s.get_ref<const std::string&>().empty()) {
                Error(Quoted(key) + " must hold non-empty strings only");
                // One bad element discards the whole list, including the good strings already
                // collected.
                return {};
            }
            out.push_back(s.get<std::string>());
        }
        return out;
    }
};

// Parses a file and returns its top-level member `key` (an array or an object), or nothing.
std::optional<Json> TopLevel(const CatalogueSource& source, const char* key, bool wantArray,
                             std::vector<std::string>& errors) {
    Json doc;
    try {
        doc = Json::parse(source.text);
    } catch (const Json::exception& e) {
        errors.push_back(source.label + ": not valid JSON: " + e.what());
        return std::nullopt;
    }
    const char* shape = wantArray ? "an array" : "an object";
    // The order of tests matters: contains needs an object to search, and indexing a non-const
    // object with a missing key would insert a null member.
    if (!doc.is_object() || !doc.contains(key) || (wantArray ? !doc[key].is_array() : !doc[key].is_object())) {
        errors.push_back(source.label + ": expected an object whose " + Quoted(key) + " is " + shape);
        return std::nullopt;
    }
    // Unknown keys are recorded but don't stop the parse, so the entries under the right key still
    // get checked in the same run.
    for (const auto& [name, value] : doc.items())
        if (name != key) errors.push_back(source.label + ": unknown top-level key " + Quoted(name));
    return doc[key];
}

// "item 3 (Orange)": position is 1-based, the name is the entry's own when it has one.
std::string EntryLabel(const CatalogueSource& source, std::string_view kind, std::size_t index, const Json& entry) {
    std::string label = source.label + ": " + std::string(kind) + " " + std::to_string(index + 1);
    // Indexing a const object requires the key to exist, so contains must come before the lookup.
    // Entries without a text name are labelled by position alone.
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
        label += " (" + entry["name"].get<std::string>() + ")";
    return label;
}

// Shared by product licences, expansions and the cashier, which have the same fields. A level that
// can't be read becomes 0, below the accepted range of 1 to 1000, and a price of 0 is allowed.
License ReadLicense(Entry& e) {
    License l;
    l.icon = e.String("icon");
    l.name = e.String("name");
    l.level = static_cast<std::int32_t>(e.WholeIn("level", 1, 1000).value_or(0));
    l.price = e.Money("price", true, false);
    l.purchased = e.Flag("purchased", false);
    return l;
}

std::vector<License> ParseLicenses(const CatalogueSource& source, std::vector<std::string>& errors) {
    std::vector<License> out;
    auto list = TopLevel(source, "licenses", true, errors);
    if (!list) return out;
    if (list->empty()) errors.push_back(source.label + ": no product licences");
    for (std::size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], EntryLabel(source, "licence", i, (*list)[i]), errors);
        // Added even when fields were refused, so that the licence at index i remains number i +
        // 1, the number items use.
        out.push_back(ReadLicense(e));
    }
    return out;
}

// Appends to product.items. An item's type is fixed by its position in the list, and the written
// itemType serves as a cross-check. licensesKnown tells whether licenseCount can be relied on.
void ParseItems(const CatalogueSource& source, std::size_t licenseCount, bool licensesKnown, ItemSO& product,
                std::vector<std::string>& errors) {
    auto list = TopLevel(source, "items", true, errors);
    if (!list) return;
    if (list->size() != static_cast<std::size_t>(kItemTypeCount))
        errors.push_back(source.label + ": " + std::to_string(list->size()) + " items, expected " +
                         std::to_string(kItemTypeCount) + " (one per ItemType but None, in order)");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& json = (*list)[i];
        Entry e(json, EntryLabel(source, "item", i, json), errors);
        Item item;
        // Entries past the last item type get None, which makes the mismatch message below say "no
        // more items".
        const ItemType expected = i < static_cast<std::size_t>(kItemTypeCount) ? ItemTypeAt(static_cast<int>(i))
                                                                                : ItemType::None;
        if (auto type = e.EnumField<ItemType>("itemType", "item type", ParseItemType)) {
            if (*type != expected)
                e.Error("itemType is " + std::string(ToString(*type)) + ", expected " +
                        (expected == ItemType::None ? std::string("no more items") : std::string(ToString(expected))) +
                        " at this position");
        }
        // The position wins even if the written type was wrong or unreadable.
        item.itemType = expected;
        item.icon = e.String("icon");
        item.name = e.String("name");
        item.model = e.String("model");
        auto rack = e.EnumField<RackType>("rackType", "rack type", ParseRackType);
        if (rack) {
            item.rackType = *rack;
            if (!IsSalesRack(*rack)) e.Error("rack type Storage sells nothing; a product needs a sales rack");
        }
        auto storage = e.EnumField<StorageType>("storageType", "storage type", ParseStorageType);
        if (storage) {
            item.storageType = *storage;
            auto family = RackFamilyOf(*storage);
            if (!family)
                e.Error("storage type " + std::string(ToString(*storage)) + " is not a product storage type");
            else if (rack && IsSalesRack(*rack) && *family != *rack)
                e.Error("storage type " + std::string(ToString(*storage)) + " is not a " +
                        std::string(FamilyName(*rack)) + " storage type");
        }
        item.unitPrice = e.Money("unitPrice", true, true);
        item.marketPrice = e.Money("marketPrice", true, true);
        item.salePrice = e.Money("salePrice", false, false);
        // A price of 0 was absent or refused by Money and already reported, so it isn't compared.
        // Equal prices are refused too: buying at 2.00 and selling at 2.00 earns nothing.
        if (item.unitPrice > 0 && item.marketPrice > 0 && item.marketPrice <= item.unitPrice)
            e.Error("marketPrice " + FormatNumber(item.marketPrice) + " must be above the unitPrice " +
                    FormatNumber(item.unitPrice) + ", or selling at market loses money");
        if (auto count = e.WholeIn("unitCount", 1, 255)) {
            item.unitCount = static_cast<std::uint8_t>(*count);
            // Without a readable storage type the count is 0, which skips the box comparison.
            // Otherwise unitCount must equal the box size exactly.
            const int boxCount = storage ? BoxItemCount(*storage) : 0;
            if (boxCount > 0 && *count != boxCount)
                e.Error("unitCount " + std::to_string(*count) + " does not match the " + std::to_string(boxCount) +
                        " items of a " + std::string(ToString(*storage)) + " box");
        }
        if (auto license = e.WholeIn("license", 1, 255)) {
            item.license = static_cast<std::uint8_t>(*license);
            // Licence numbers are 1-based, so with 8 licences 8 is fine and 9 is reported. The
            // check is skipped when the licences had errors, since an unreadable licence file
            // gives a count of 0 and would make every numbered item look wrong.
            if (licensesKnown && static_cast<std::size_t>(*license) > licenseCount)
                e.Error("license " + std::to_string(*license) + " is beyond the " + std::to_string(licenseCount) +
                        " product licences");
        }
        product.items.push_back(std::move(item));
    }
}

std::vector<Furniture> ParseFurniture(const CatalogueSource& source, std::vector<std::string>& errors) {
    std::vector<Furniture> out;
    std::vector<bool> typed;  // rack type and variation were read, so duplicates can be judged
    auto list = TopLevel(source, "furnitures", true, errors);
    if (!list) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& json = (*list)[i];
        Entry e(json, EntryLabel(source, "furniture", i, json), errors);
        Furniture f;
        f.icon = e.String("icon");
        f.name = e.String("name");
        f.model = e.String("model");
        auto rack = e.EnumField<RackType>("rackType", "rack type", ParseRackType);
        auto variation = e.EnumField<VariationType>("variationType", "variation type", ParseVariationType);
        f.unitPrice = e.Money("unitPrice", true, true);
        f.refundPrice = e.Money("refundPrice", false, false);
        // Without both types the entry can't be compared with others. It is still stored, with
        // typed set to false, so its default types aren't mistaken for real ones and later entries
        // keep their numbers.
        if (!rack || !variation) {
            out.push_back(std::move(f));
            typed.push_back(false);
            continue;
        }
        f.rackType = *rack;
        f.variationType = *variation;
        if (*rack == RackType::Storage && *variation != VariationType::Single)
            e.Error("a storage rack comes only as Single");
        // Lookups take the first match, so a later duplicate could never be bought back from a save.
        for (std::size_t j = 0; j < out.size(); ++j) {
            const auto& earlier = out[j];
            if (!typed[j] || earlier.rackType != *rack) continue;
            // Two freezers clash even when their variations differ, while other racks clash only
            // when the variation matches as well.
            if (*rack == RackType::Freezer)
                e.Error("furniture " + std::to_string(j + 1) +
                        " is already a freezer; freezers match on rack type alone, so this one is never found");
            else if (earlier.variationType == *variation)
                e.Error("same rack type and variation as furniture " + std::to_string(j + 1) +
                        ", which is always found first");
        }
        out.push_back(std::move(f));
        typed.push_back(true);
    }
    return out;
}

// Levels must form an unbroken chain from 0 XP, each starting where the one before ends: [0, 100]
// then [100, 250] is accepted, [0, 100] then [120, 250] is not.
std::vector<Level> ParseLevels(const CatalogueSource& source, std::vector<std::string>& errors) {
    std::vector<Level> out;
    auto list = TopLevel(source, "levels", true, errors);
    if (!list) return out;
    if (list->empty()) errors.push_back(source.label + ": no levels");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& json = (*list)[i];
        Entry e(json, EntryLabel(source, "level", i, json), errors);
        Level level;
        level.name = e.String("name");
        const Json* xps = e.Field("xps", true);
        if (xps) {
            // The array and size tests come first so that elements 0 and 1 exist before their
            // types are looked at.
            if (!xps->is_array() || xps->size() != 2 || !(*xps)[0].is_number_integer() ||
                !(*xps)[1].is_number_integer()) {
                e.Error("'xps' must be two whole numbers [begin, end]");
            } else {
                const long long begin = (*xps)[0].get<long long>();
                const long long end = (*xps)[1].get<long long>();
                level.xps = {static_cast<float>(begin), static_cast<float>(end)};
                if (end <= begin) e.Error("ends at " + std::to_string(end) + " XP, not above its start " +
                                          std::to_string(begin));
                if (i == 0 && begin != 0) e.Error("the first level must begin at 0 XP, not " + std::to_string(begin));
                // The previous end is read back from a float, which holds whole numbers exactly up
                // to 16777216. The zero-based i in the message is also the 1-based number of the
                // previous level.
                if (i > 0 && begin != static_cast<long long>(out.back().xps.y))
                    e.Error("begins at " + std::to_string(begin) + " XP but level " + std::to_string(i) + " ends at " +
                            std::to_string(static_cast<long long>(out.back().xps.y)));
            }
        }
        out.push_back(std::move(level));
    }
    return out;
}

// Fills two lists in step: blocks[i] holds the walls of expansions[i]. Both must be empty on
// entry, because the purchase check indexes expansions by file position. An empty list is accepted
// without an error.
void ParseExpansions(const CatalogueSource& source, std::vector<License>& expansions,
                     std::vector<ExpensionBlock>& blocks, std::vector<std::string>& errors) {
    auto list = TopLevel(source, "expansions", true, errors);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& json = (*list)[i];
        Entry e(json, EntryLabel(source, "expansion", i, json), errors);
        expansions.push_back(ReadLicense(e));
        blocks.push_back({e.Strings("walls")});
        // Purchased expansions must form a run from the start: yes, yes, no passes, but yes, no,
        // yes is reported at the third.
        if (i > 0 && expansions[i].purchased && !expansions[i - 1].purchased)
            e.Error("authored as purchased although expansion " + std::to_string(i) +
                    " before it is not; expansions are bought in order");
    }
}

// Reads a single object instead of a list. If it can't be found, a default License is returned and
// the recorded error keeps the catalogue from being released.
License ParseCashier(const CatalogueSource& source, std::vector<std::string>& errors) {
    auto object = TopLevel(source, "cashierHire", false, errors);
    if (!object) return {};
    Entry e(*object, source.label + ": cashier licence", errors);
    return ReadLicense(e);
}

}  // namespace

CatalogueLoadResult ParseCatalogue(const CatalogueSources& sources) {
    CatalogueLoadResult result;
    auto& errors = result.errors;
    Catalogue catalogue;
    // A reference into the local catalogue, so filling shop fills the catalogue that is moved out
    // at the end.
    ShopData& shop = catalogue.shop.shop;

    const std::size_t before = errors.size();
    shop.licenses = ParseLicenses(sources.licenses, errors);
    // True only if parsing the licences added no error. This has to be taken before the other
    // parsers append theirs.
    const bool licensesKnown = errors.size() == before;
    ParseItems(sources.items, shop.licenses.size(), licensesKnown, catalogue.product, errors);
    shop.furnitures = ParseFurniture(sources.furniture, errors);
    shop.levels = ParseLevels(sources.levels, errors);
    ParseExpansions(sources.expansions, shop.expansions, catalogue.expansionBlocks, errors);
    shop.cashierHire = ParseCashier(sources.cashier, errors);

    // A licence that unlocks nothing would take the player's money for nothing.
    if (licensesKnown) {
        std::vector<bool> used(shop.licenses.size(), false);
        for (const auto& item : catalogue.product.items)
            if (item.license >= 1 && item.license <= used.size()) used[item.license - 1] = true;
        for (std::size_t i = 0; i < used.size(); ++i)
            if (!used[i])
                errors.push_back(sources.licenses.label + ": licence " + std::to_string(i + 1) + " (" +
                                 shop.licenses[i].name + "): unlocks no product");
    }

    // All or nothing: one error anywhere leaves result.catalogue unset, so callers don't receive a
    // partly valid catalogue.
    if (errors.empty()) result.catalogue = std::move(catalogue);
    return result;
}

// Returns the sources only if all the files were read. Errors are appended to the caller's list,
// which may already hold some, so success is judged by whether the list grew.
std::optional<CatalogueSources> ReadCatalogueSources(const std::filesystem::path& folder,
                                                     std::vector<std::string>& errors) {
    CatalogueSources sources;
    // The pointers lead into the local sources, so the loop fills that object directly through its
    // copies of the pairs.
    const std::pair<CatalogueSource*, const char*> files[] = {
        {&sources.items, kItemsFile},           {&sources.furniture, kFurnitureFile},
        {&sources.licenses, kLicensesFile},     {&sources.levels, kLevelsFile},
        {&sources.expansions, kExpansionsFile}, {&sources.cashier, kCashierFile},
    };
    const std::size_t before = errors.size();
    for (auto [source, name] : files) {
        const auto path = folder / name;
        // Set before reading because the read error uses it; the parsers later put the same label
        // in front of their own messages.
        source->label = path.generic_string();
        auto text = Engine::ReadFileText(path);
        if (!text) {
            errors.push_back(source->label + ": cannot read the file (" + text.error().message + ")");
            // Goes on to the next file so that all unreadable files are reported together.
            continue;
        }
        source->text = std::move(*text);
    }
    if (errors.size() != before) return std::nullopt;
    return sources;
}

CatalogueLoadResult LoadCatalogue(const std::filesystem::path& folder) {
    CatalogueLoadResult result;
    auto sources = ReadCatalogueSources(folder, result.errors);
    // Nothing is parsed unless all the texts are there; the result then carries just the read
    // errors.
    if (!sources) return result;
    // Returning the parser's result drops the local one, which loses nothing because its error
    // list is empty at this point.
    return ParseCatalogue(*sources);
}

}  // namespace Tillwick::Quillfen
