// A player serving at the counter.
#include "tools/sim/ServingPlayer.h"

#include <algorithm>
#include <cmath>

#include "ai/Customer.h"
#include "autoplay/RegisterPress.h"
#include "checkout/CashCounter.h"
#include "checkout/CheckoutPanel.h"
#include "core/Extensions.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "shelving/Stocking.h"
#include "logistics/BoxManager.h"
#include "ui/UIManager.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Sim {

using Engine::GameObject;
using Quillfen::CashCounter;
using Quillfen::CheckoutSale;

// Does at most one thing per call, in order of what stands in the way: the level card, then an
// inactive counter, then the register. Step counts a press and starts the pause only when this
// returns true, so a failed try is repeated on the next frame.
bool ServingPlayer::Press(SimGame&) {
    CashCounter* counter = CashCounter::Instance();
    if (!counter) return false;
    // A level reached shows its card over the counter; the player closes it.
    if (Quillfen::UIManager* hud = Quillfen::UIManager::Instance();
        hud && hud->levelUpPanel && hud->levelUpPanel->activeInHierarchy() && !hud->LevelUpPresenting())
        return hud->CloseLevelUp().ok;
    if (!counter->isActivatedByUser) return counter->Activate().ok;
    return Quillfen::PressRegister(*counter);
}

// A box is brought one frame and emptied onto its shelf the next, as a delivered box stands
// at the delivery point before anyone opens it.
void ServingPlayer::Restock() {
    Quillfen::RackManager* racks = Quillfen::RackManager::Instance();
    Quillfen::BoxManager* boxes = Quillfen::BoxManager::Instance();
    if (!racks || !boxes) return;
    for (Quillfen::Rack* r : racks->allRacks) {
        auto* sales = dynamic_cast<Quillfen::RackProduction*>(r);
        // Racks with customers at them or in the middle of being placed are passed over, so a
        // shelf isn't refilled while someone is using its rack; a later round picks them up.
        if (!sales || sales->customersOnRack > 0 || sales->isInPlacingMode) continue;
        for (Quillfen::ShelfProduct* shelf : sales->shelves) {
            // Noted on every round, before the stock is looked at, because a shelf that has sold
            // out may no longer say what it held. That memory is what lets BringBoxes refill it
            // with the same product.
            if (shelf->itemType != Quillfen::ItemType::None) _lastProduct[shelf] = static_cast<int>(shelf->itemType);
            if (shelf->ItemCount() >= restockBelow) continue;
            if (restocking == Restocking::FromStoreBoxes) {
                ShelveFromStoreBoxes(*shelf);
                continue;
            }
            // A shelf never seen with a product stays empty in this mode: nothing tells which box
            // to bring.
            auto known = _lastProduct.find(shelf);
            if (known == _lastProduct.end()) continue;
            const auto product = static_cast<Quillfen::ItemType>(known->second);
            Quillfen::ProductBox* box = boxes->CreateBoxWithItem(product, 0);
            if (!box) continue;
            // Counted here as soon as the box is brought; with FromStoreBoxes a box counts once at
            // least one unit of it was shelved.
            ++boxesUsed;
            if (GameObject* point = boxes->SpawnPointsHolder && !boxes->SpawnPointsHolder->children().empty()
                                        ? boxes->SpawnPointsHolder->children().front() : nullptr)
                box->transform().SetPosition(point->transform.position());
            _brought.push_back({shelf, box});
        }
    }
}

// Units go from box to shelf in one look, so none is ever in neither. An empty shelf takes
// whatever its rack holds; the shelf says which product fits.
void ServingPlayer::ShelveFromStoreBoxes(Quillfen::ShelfProduct& shelf) {
    Quillfen::BoxManager* boxes = Quillfen::BoxManager::Instance();
    for (Quillfen::Box* b : boxes->boxesWeHave.ToVector()) {
        auto* box = dynamic_cast<Quillfen::ProductBox*>(b);
        if (!box || !box->ItemsAvailable()) continue;
        // The shelf's type is read again for each box. An empty shelf accepts a try from any box,
        // but once one has given it a product the later boxes must match.
        if (shelf.itemType != Quillfen::ItemType::None && box->type != shelf.itemType) continue;
        (void)box->Open();
        bool placed = false;
        while (box->ItemsAvailable() && Quillfen::StockItem(shelf, *box).placed()) placed = true;
        if (placed) ++boxesUsed;
        // Units left over after some were placed mean a full shelf. With room for 5 and a box of
        // 8, five go in, three remain and the search ends; a box of 3 is used up and the next one
        // is tried. If nothing was placed, the product didn't fit, and the search goes on too.
        if (box->ItemsAvailable() && placed) return;  // the shelf is full
    }
}

// Either object may have gone since the last frame, which is why the pairs hold Refs and are
// checked here. The list is cleared whatever happened, so a box that didn't empty isn't tried
// again.
void ServingPlayer::EmptyBroughtBoxes() {
    for (auto& [shelfRef, boxRef] : _brought) {
        Quillfen::ShelfProduct* shelf = shelfRef.Get();
        Quillfen::ProductBox* box = boxRef.Get();
        if (!shelf || !box) continue;
        (void)box->Open();
        while (box->ItemsAvailable() && Quillfen::StockItem(*shelf, *box).placed()) {
        }
    }
    _brought.clear();
}

void ServingPlayer::Step(SimGame& game) {
    const double now = game.runtime().time().time;
    CashCounter* counter = CashCounter::Instance();
    if (counter) {
        // -1 marks that no counter has been seen yet. The first one seen sets the baseline: if it
        // stood at 12 and now reads 15, this player has served 3.
        if (_servedBefore < 0) _servedBefore = counter->customersServed;
        served = counter->customersServed - _servedBefore;
        peakQueue = std::max(peakQueue, static_cast<int>(counter->enqueuedCustomers.size()));
    }
    // Has to come before Restock. The other way round, a box would be brought and emptied within
    // the same frame.
    if (!_brought.empty()) EmptyBroughtBoxes();
    // While a customer is paying, the due time stays as it is, so restocking happens on the first
    // frame after the payment stage and not a full interval later.
    if (restocking != Restocking::Off && now >= _nextRestock && counter && counter->sale.stage() != CheckoutSale::Stage::Paying) {
        _nextRestock = now + 5;
        Restock();
    }
    // Only presses wait for this gap; the counts, the emptying of boxes and restocking above run
    // on each call.
    if (now < _nextPress) return;
    if (Press(game)) {
        ++presses;
        _nextPress = now + pressGap;
    }
}

// The length is measured on the game's clock, not in frames or real time. Each frame gets its Step
// first and is then run, so zero or negative seconds do nothing at all.
void ServingPlayer::Play(SimGame& game, double seconds) {
    const double end = game.runtime().time().time + seconds;
    while (game.runtime().time().time < end) {
        Step(game);
        game.Frames(1);
    }
}

}  // namespace Tillwick::Sim
