// A player who stands at the counter and serves every customer promptly: scans each item,
// takes the payment, types a card's total or counts the change out of the tray. The
// console's `counter serve`, the tests of busy days and the benchmark play through it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Object.h"
#include "scene/SimGame.h"

namespace Tillwick::Quillfen {
class ProductBox;
class ShelfProduct;
}  // namespace Tillwick::Quillfen

namespace Tillwick::Sim {

using Quillfen::SimGame;

class ServingPlayer {
public:
    // Game seconds between two of the player's presses.
    float pressGap = 0.25f;
    // Between customers, shelves running low are filled again: from the boxes already in the
    // store (bought stock once delivered), or from boxes brought to the delivery point for
    // the purpose, as if bought and delivered at once.
    enum class Restocking { Off, FromStoreBoxes, BringBoxes };
    Restocking restocking = Restocking::Off;
    int restockBelow = 4;
    int boxesUsed = 0;

    // One look at the counter: at most one press. Call it every frame.
    void Step(SimGame& game);
    // Plays `seconds` of game time serving.
    void Play(SimGame& game, double seconds);

    // What the player has seen so far.
    int presses = 0;
    int served = 0;     // customers whose sale was completed while this player served
    int peakQueue = 0;  // the longest queue at the counter, the customer served included

private:
    double _nextPress = 0;
    double _nextRestock = 0;
    std::map<const void*, int> _lastProduct;  // per shelf, the product it held
    int _servedBefore = -1;
    std::vector<std::pair<Engine::Ref<Quillfen::ShelfProduct>, Engine::Ref<Quillfen::ProductBox>>> _brought;
    bool Press(SimGame& game);
    void Restock();
    void ShelveFromStoreBoxes(Quillfen::ShelfProduct& shelf);
    void EmptyBroughtBoxes();
};

}  // namespace Tillwick::Sim
