// Reading the cashier applicants' authored values.
#include "ai/CashierTuning.h"

#include <algorithm>
#include <cmath>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/JsonEntry.h"

namespace Tillwick::Quillfen::AI {

// Turns the authored JSON into a CashierTuning and works out what a wage bracket costs at a slider
// position. LoadCashierTuning reads the file and hands its text to ParseCashierTuning, which fills
// the scalar values first and then the brackets, names and looks through the Read helpers. Each
// problem is appended to the shared errors list and reading goes on, so one pass can report
// several of them. PerHourWage and EnergyToConsume take the same slider value and move in opposite
// directions.
float CashierWageDatum::PerHourWage(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    // From 10 to 20 an hour, a slider at 0.25 gives 10 + 0.25 * 10 = 12.5.
    return minPerHourWage + v * (maxPerHourWage - minPerHourWage);
}

int CashierWageDatum::EnergyToConsume(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    // From 2 to 10 energy, a slider at 0.3 gives 0.7 * 8 + 2 = 7.6, cut to 7. At 0 the cost is
    // maxEnergy and at 1 it is minEnergy.
    return static_cast<int>((1 - v) * static_cast<float>(maxEnergy - minEnergy) + static_cast<float>(minEnergy));
}

namespace {

float InRange(const Engine::JsonEntry& e, const char* key, float fallback, float lo, float hi) {
    float v = e.Number(key, fallback);
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused
    // too.
    if (!(v >= lo && v <= hi)) {
        e.Error(std::string("'") + key + "' must be from " + std::to_string(static_cast<int>(lo)) + " to " + std::to_string(static_cast<int>(hi)));
        return fallback;
    }
    return v;
}

// Both ends are allowed. The fallback is returned as given, without being checked against the
// range.
int WholeInRange(const Engine::JsonEntry& e, const char* key, int fallback, int lo, int hi) {
    int v = e.Whole(key, fallback);
    if (v < lo || v > hi) {
        e.Error(std::string("'") + key + "' must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return fallback;
    }
    return v;
}

void ReadBrackets(const nlohmann::json* list, const std::string& label, std::vector<CashierWageDatum>& out, std::vector<std::string>& errors) {
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Entries are counted from 1 in messages, so the first bracket is reported as "wage
        // bracket 1".
        Engine::JsonEntry e((*list)[i], label + ": wage bracket " + std::to_string(i + 1), errors,
                    {"name", "minPerHourWage", "maxPerHourWage", "minEnergy", "maxEnergy"});
        // An entry that cannot be read is left out whole, while a single bad number in a readable
        // one falls back to 0.
        if (!e.ok()) continue;
        CashierWageDatum d;
        d.name = e.Text("name");
        d.minPerHourWage = InRange(e, "minPerHourWage", 0, 0, 1000);
        d.maxPerHourWage = InRange(e, "maxPerHourWage", 0, 0, 1000);
        d.minEnergy = WholeInRange(e, "minEnergy", 0, 0, 1000);
        d.maxEnergy = WholeInRange(e, "maxEnergy", 0, 0, 1000);
        // Compares the values after any fallback. This check and the one below only report; the
        // bracket is added either way.
        if (d.maxPerHourWage < d.minPerHourWage) e.Error("'maxPerHourWage' is below 'minPerHourWage'");
        if (d.maxEnergy < d.minEnergy) e.Error("'maxEnergy' is below 'minEnergy'");
        out.push_back(d);
    }
}

void ReadNames(const nlohmann::json* list, const std::string& label, std::vector<std::string>& out, std::vector<std::string>& errors) {
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& n = (*list)[i];
        // The type is tested first because get<std::string> throws on anything but a string. A bad
        // entry is skipped, and the number in the message is its place in the file's list, not in
        // the result.
        if (!n.is_string() || n.get<std::string>().empty()) errors.push_back(label + " " + std::to_string(i + 1) + ": must be a name");
        else out.push_back(n.get<std::string>());
    }
}

void ReadLooks(const nlohmann::json* list, const std::string& label, std::vector<CashierLook>& out, std::vector<std::string>& errors) {
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        Engine::JsonEntry e((*list)[i], label + " " + std::to_string(i + 1), errors, {"name", "face", "skin", "shirt", "trousers", "hair", "longHair", "height"});
        if (!e.ok()) continue;
        CashierLook l;
        l.name = e.Text("name");
        l.face = e.Text("face");
        // The colours start from the defaults in CashierLook, which are passed as the fallback.
        l.skin = e.Vector<3>("skin", l.skin, true);
        l.shirt = e.Vector<3>("shirt", l.shirt, true);
        l.trousers = e.Vector<3>("trousers", l.trousers, true);
        l.hair = e.Vector<3>("hair", l.hair, true);
        l.longHair = e.Flag("longHair", false);
        l.height = InRange(e, "height", 1, 0.5f, 1.5f);
        out.push_back(l);
    }
}

}  // namespace

CashierTuning ParseCashierTuning(const std::string& text, const std::string& label, std::vector<std::string>& errors) {
    CashierTuning t;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(label + ": not JSON");
        return t;
    }
    Engine::JsonEntry e(j, label, errors,
                {"spawnGap", "maxPopulation", "spawnProbability", "femaleToMaleProbability", "minWorkingHours", "maxWorkingHours",
                 "customerProcessingTime", "reactionTime", "normalWalkSpeed", "passiveWalkSpeed", "wageBrackets", "names", "looks"});
    if (!e.ok()) return t;
    // Each fallback is the value CashierTuning starts with, so a refused number leaves its default
    // in place.
    t.spawnGap = InRange(e, "spawnGap", t.spawnGap, 0.1f, 600);
    t.maxPopulation = WholeInRange(e, "maxPopulation", t.maxPopulation, 0, 32);
    t.spawnProbability = WholeInRange(e, "spawnProbability", t.spawnProbability, 0, 100);
    t.femaleToMaleProbability = WholeInRange(e, "femaleToMaleProbability", t.femaleToMaleProbability, 0, 100);
    t.minWorkingHours = InRange(e, "minWorkingHours", t.minWorkingHours, 0, 24);
    t.maxWorkingHours = InRange(e, "maxWorkingHours", t.maxWorkingHours, 0, 24);
    // Tested on the values after fallback, so a minimum of 14 with the maximum left at 12 is
    // reported: no hour count is above 14 and at most 12.
    if (t.maxWorkingHours <= t.minWorkingHours) e.Error("'maxWorkingHours' must be above 'minWorkingHours'");
    t.customerProcessingTime = InRange(e, "customerProcessingTime", t.customerProcessingTime, 0, 60);
    t.reactionTime = InRange(e, "reactionTime", t.reactionTime, 0, 10);
    t.normalWalkSpeed = InRange(e, "normalWalkSpeed", t.normalWalkSpeed, 0.1f, 10);
    t.passiveWalkSpeed = InRange(e, "passiveWalkSpeed", t.passiveWalkSpeed, 0.1f, 10);
    ReadBrackets(e.List("wageBrackets"), label, t.wageBrackets, errors);
    if (const nlohmann::json* names = e.Object("names")) {
        Engine::JsonEntry n(*names, label + ": names", errors, {"female", "male"});
        // Slot 0 is female and slot 1 male, for the names here and the looks below; CashierManager
        // indexes both in that order.
        ReadNames(n.List("female"), label + ": female name", t.names[0], errors);
        ReadNames(n.List("male"), label + ": male name", t.names[1], errors);
    }
    if (const nlohmann::json* looks = e.Object("looks")) {
        Engine::JsonEntry l(*looks, label + ": looks", errors, {"female", "male"});
        ReadLooks(l.List("female"), label + ": female look", t.looks[0], errors);
        ReadLooks(l.List("male"), label + ": male look", t.looks[1], errors);
    }
    return t;
}

CashierTuning LoadCashierTuning(const std::filesystem::path& file, std::vector<std::string>& errors) {
    auto text = Engine::ReadFileText(file);
    if (!text) {
        // An unreadable file yields one error and the defaults, which hold no brackets, names or
        // looks.
        errors.push_back(text.error().ToString());
        return {};
    }
    // Messages carry the bare file name, without its folder.
    return ParseCashierTuning(*text, file.filename().string(), errors);
}

}  // namespace Tillwick::Quillfen::AI
