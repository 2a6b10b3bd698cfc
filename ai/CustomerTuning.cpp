// Reading the customers' authored values.
#include "ai/CustomerTuning.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/storage/JsonEntry.h"

namespace Tillwick::Quillfen::AI {

namespace {

// A whole number within [lo, hi]; out of range is named and the default kept.
int Ranged(const Engine::JsonEntry& e, const char* key, int fallback, int lo, int hi) {
    // The fallback serves twice, as the default handed to Whole and as the result for a value out
    // of range. Both ends are allowed and nothing is clamped: with 1 to 200, a 200 passes, while
    // 201 adds an error and gives the fallback, not 200.
    int v = e.Whole(key, fallback, true);
    if (v < lo || v > hi) {
        e.Error(std::string("'") + key + "' " + std::to_string(v) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return fallback;
    }
    return v;
}

// Unlike Ranged, the lower end is shut out: with a limit of 600, 0 is refused and 600 passes. The
// limit is cut to a whole number for the message, so callers should pass whole limits.
float Positive(const Engine::JsonEntry& e, const char* key, float fallback, float hi) {
    float v = e.Number(key, fallback, true);
    // Written as a negated test so that NaN, which fails every comparison, is refused too; v <= 0
    // would let it through.
    if (!(v > 0) || v > hi) {
        e.Error(std::string("'") + key + "' must be above 0 and at most " + std::to_string(static_cast<int>(hi)));
        return fallback;
    }
    return v;
}

// Appends to out rather than replacing it, and leaves it untouched for a null list. Looks are
// numbered from 1 in messages, so the first entry reads as "look 1".
void ReadSkins(const nlohmann::json* list, const std::string& label, std::vector<CustomerSkin>& out, std::vector<std::string>& errors) {
    if (!list) return;
    if (list->empty()) errors.push_back(label + ": needs at least one look");
    for (std::size_t i = 0; i < list->size(); ++i) {
        Engine::JsonEntry e((*list)[i], label + " " + std::to_string(i + 1), errors, {"name", "skin", "shirt", "trousers", "hair", "longHair", "height"});
        CustomerSkin s;
        s.name = e.Text("name");
        s.skin = e.Vector<3>("skin", s.skin, true);
        s.shirt = e.Vector<3>("shirt", s.shirt, true);
        s.trousers = e.Vector<3>("trousers", s.trousers, true);
        s.hair = e.Vector<3>("hair", s.hair, true);
        s.longHair = e.Flag("longHair", false);
        s.height = e.Number("height", 1.0f);
        if (s.height < 0.8f || s.height > 1.2f) e.Error("'height' must be from 0.8 to 1.2");
        out.push_back(s);
    }
}

}  // namespace

// Starts from the struct's defaults and overwrites them field by field, so a caller gets a
// complete tuning even when the file cannot be read. Errors pile up so that one run names several
// problems at once.
CustomerTuning LoadCustomerTuning(const std::filesystem::path& assets, std::vector<std::string>& errors) {
    CustomerTuning t;
    const std::string label = kCustomerTuningFile;
    std::ifstream in(assets / kCustomerTuningFile);
    if (!in) {
        errors.push_back(label + ": cannot read the file");
        return t;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value
    // instead of a throw.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(label + ": not JSON");
        return t;
    }
    Engine::JsonEntry e(j, label, errors,
                {"maxPopulation", "spawnGap", "buyerGap", "itemPickGapTime", "destinationSnappingSpeed", "femaleToMaleProbability",
                 "strollersToBuyerProbability", "cashToCardPaymentProbability", "exceededToExactCashProbability", "userXpPerCustomer",
                 "sameItemSetsWithProb", "walkSpeed", "looks"});
    if (!e.ok()) return t;
    t.maxPopulation = Ranged(e, "maxPopulation", t.maxPopulation, 1, 200);
    t.spawnGap = Positive(e, "spawnGap", t.spawnGap, 600);
    // A gap of 0 is allowed here, which Positive would refuse, so the range is checked by hand.
    t.buyerGap = e.Number("buyerGap", t.buyerGap, true);
    // The comma keeps the error and the reset in one statement under the if; as two statements the
    // reset would run for good values as well.
    if (t.buyerGap < 0 || t.buyerGap > 600) e.Error("'buyerGap' must be from 0 to 600"), t.buyerGap = 10;
    t.itemPickGapTime = e.Number("itemPickGapTime", t.itemPickGapTime, true);
    if (t.itemPickGapTime < 0 || t.itemPickGapTime > 60) e.Error("'itemPickGapTime' must be from 0 to 60"), t.itemPickGapTime = 0.5f;
    t.destinationSnappingSpeed = Positive(e, "destinationSnappingSpeed", t.destinationSnappingSpeed, 100);
    // The literal 50 repeats the struct's default, here and in the three lines below, so a changed
    // default has to be changed in both places.
    t.femaleToMaleProbability = Ranged(e, "femaleToMaleProbability", 50, 0, 100);
    t.strollersToBuyerProbability = Ranged(e, "strollersToBuyerProbability", 50, 0, 100);
    t.cashToCardPaymentProbability = Ranged(e, "cashToCardPaymentProbability", 50, 0, 100);
    t.exceededToExactCashProbability = Ranged(e, "exceededToExactCashProbability", 50, 0, 100);
    t.userXpPerCustomer = Ranged(e, "userXpPerCustomer", 10, 0, 100000);
    t.walkSpeed = Positive(e, "walkSpeed", t.walkSpeed, 10);
    if (const nlohmann::json* sets = e.List("sameItemSetsWithProb")) {
        std::vector<int> values;
        for (const auto& v : *sets) {
            // The type is tested first because get would throw on text. A number written as 2.0 is
            // a float to the parser and is refused as well.
            if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 12) {
                e.Error("'sameItemSetsWithProb' holds set sizes from 1 to 12");
                // One bad entry drops the whole list: [2, 3, 13] loses its 2 and 3 too, and the
                // default sizes stay in force.
                values.clear();
                break;
            }
            values.push_back(v.get<int>());
        }
        if (sets->empty()) e.Error("'sameItemSetsWithProb' needs at least one set size");
        // An empty result never replaces the default, so the tuning always holds at least one
        // size. Repeats are kept: [1, 1, 2] stays three entries.
        if (!values.empty()) t.sameItemSetsWithProb = values;
    }
    if (const nlohmann::json* looks = e.Object("looks")) {
        Engine::JsonEntry l(*looks, label + ": looks", errors, {"female", "male"});
        // Index 0 is female and 1 is male; the order must match GenderType, which indexes this
        // array.
        ReadSkins(l.List("female"), label + ": female look", t.skins[0], errors);
        ReadSkins(l.List("male"), label + ": male look", t.skins[1], errors);
    }
    return t;
}

}  // namespace Tillwick::Quillfen::AI
