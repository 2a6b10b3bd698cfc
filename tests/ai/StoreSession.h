// A headless store run through the console for the customers' tests: the two default racks
// stocked with six products, the gate opened, customers sent in or left to come.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "checkout/CashCounter.h"
#include "tests/support/TestGame.h"
#include "tools/sim/Console.h"
#include "tools/sim/ServingPlayer.h"

namespace Tillwick::Testing {

struct StoreSession {
    explicit StoreSession(const std::filesystem::path& dir = {}, std::uint64_t seed = 1)
        : game(Options(dir.empty() ? folder.path() : dir, seed)) {
        Sim::RegisterAllCommands(console);
    }
    static Sim::SimOptions Options(const std::filesystem::path& dir, std::uint64_t seed) {
        Sim::SimOptions o;
        o.dataDir = dir;
        o.assets = AssetsFolder();
        o.seed = seed;
        return o;
    }
    std::string Run(const std::string& line) {
        Sim::CommandResult r = console.Execute(game, line);
        EXPECT_TRUE(r.ok) << line << ": " << r.output;
        return r.output;
    }
    nlohmann::json State(const std::string& keys = "") { return nlohmann::json::parse(Run("state " + keys)); }

    // The fruit rack's two shelves and the dry rack's four, twelve units each: 72.
    void StockDefaultRacks() {
        Run("clock advance 8");
        const char* products[] = {"Apple", "Orange", "Cereal_Fruit_Loops", "Tea_Black", "Pasta_Penne", "Cereal_Cocoa_Puffs"};
        const char* shelves[] = {"rack#1/shelf0", "rack#1/shelf1", "rack#2/shelf0", "rack#2/shelf1", "rack#2/shelf2", "rack#2/shelf3"};
        for (int i = 0; i < 6; ++i) {
            const std::string box = Run(std::string("box create ") + products[i]);
            Run("box open " + box);
            Run(std::string("shelf stock ") + shelves[i] + " " + box + " 12");
        }
    }
    // Units on the shelves of the sales racks, per product name.
    std::map<std::string, int> ShelfUnits() {
        std::map<std::string, int> out;
        const nlohmann::json state = State("racks");
        for (const auto& rack : state["racks"])
            for (const auto& shelf : rack["shelves"]) out[shelf["product"].get<std::string>()] += shelf["count"].get<int>();
        out.erase("None");
        return out;
    }
    Quillfen::AI::Customer* Named(const std::string& name) {
        std::string error;
        return console.Find<Quillfen::AI::Customer>(game, name, error);
    }
    Quillfen::AI::CustomerManager& customers() { return *Quillfen::AI::CustomerManager::Instance(); }
    Quillfen::CashCounter& counter() { return *Quillfen::CashCounter::Instance(); }
    void Seconds(double s) { game.Seconds(s); }
    // Runs until `done` holds or `limit` game seconds pass; whether it held.
    template <class F>
    bool RunUntil(F&& done, double limit) {
        const double end = game.runtime().time().time + limit;
        while (!done()) {
            if (game.runtime().time().time > end) return false;
            game.Frames(1);
        }
        return true;
    }

    TempFolder folder;
    Sim::Console console;
    Quillfen::SimGame game;
};

}  // namespace Tillwick::Testing
