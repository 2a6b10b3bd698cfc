// A player serving at the counter.
#include "tools/sim/ServingPlayer.h"

#include <algorithm>
#include <cmath>

#include "ai/Customer.h"
#include "checkout/CashCounter.h"
#include "checkout/CheckoutPanel.h"
#include "core/Extensions.h"
#include "fixtures/Rack.h"
#include "fixtures/RackManager.h"
#include "fixtures/Shelf.h"
#include "fixtures/Stocking.h"
#include "logistics/BoxManager.h"
#include "ui/UIManager.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"

namespace Tillwick::Sim {

using Engine::GameObject;
using Quillfen::CashCounter;
using Quillfen::CheckoutSale;

std::string AmountKeys(float dollars) {
    std::string text = Extensions::ToString_F2_InvariantCulture(dollars);
    // "4.30" types as 4 . 3; "12.00" as 1 2.
    while (!text.empty() && text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

namespace {

// Keys and tray buttons are pressed on the register panel, as a player presses them.
bool Key(CashCounter& counter, Quillfen::PosKeyType key) {
    if (Quillfen::CheckoutPanel* panel = Quillfen::CheckoutPanel::Instance()) return panel->PosKeyPressed(static_cast<int>(key)).ok;
    return counter.PosKeyPressed(key).ok;
}

bool Tray(CashCounter& counter, Quillfen::CurrencyPanelButtonType button) {
    if (Quillfen::CheckoutPanel* panel = Quillfen::CheckoutPanel::Instance()) return panel->CashPanelTapped(static_cast<int>(button)).ok;
    return counter.CashPanelTapped(button).ok;
}

}  // namespace

bool ServingPlayer::Press(SimGame&) {
    CashCounter* counter = CashCounter::Instance();
    if (!counter) return false;
    // A level reached shows its card over the counter; the player closes it.
    if (Quillfen::UIManager* hud = Quillfen::UIManager::Instance();
        hud && hud->levelUpPanel && hud->levelUpPanel->activeInHierarchy() && !hud->LevelUpPresenting())
        return hud->CloseLevelUp().ok;
    if (!counter->isActivatedByUser) return counter->Activate().ok;
    CheckoutSale& sale = counter->sale;
    switch (sale.stage()) {
        case CheckoutSale::Stage::Scanning:
            for (int i = sale.bill.ItemCount() - 1; i >= 0; --i)
                if (!sale.bill.IsScanned(i)) return counter->ScanItem(i, true).ok;
            return false;
        case CheckoutSale::Stage::AwaitingPayment: return counter->CurrentCustomer() && counter->PaymentReceived().ok;
        case CheckoutSale::Stage::Paying:
            if (sale.paymentMethod() == Quillfen::PaymentMethod::Card) {
                // One key a press; the display is typed from the start.
                const std::string want = AmountKeys(sale.bill.TotalBillAmount());
                std::string shown = sale.keypad.POSDisplayString();
                if (shown == "0" && want[0] != '0') shown.clear();
                if (shown == want) return Key(*counter, Quillfen::PosKeyType::Enter);
                if (want.compare(0, shown.size(), shown) != 0) return Key(*counter, Quillfen::PosKeyType::Clear);
                const char next = want[shown.size()];
                return Key(*counter, next == '.' ? Quillfen::PosKeyType::Point : static_cast<Quillfen::PosKeyType>(next - '0'));
            } else {
                if (sale.tray.UndoingCash()) return false;
                const Quillfen::Cents due = Quillfen::ToCents(sale.CashChangeToBeGiven());
                const Quillfen::Cents given = sale.tray.ThrownCents();
                if (given == due) return Tray(*counter, Quillfen::CurrencyPanelButtonType::Enter);
                if (given > due) return Tray(*counter, Quillfen::CurrencyPanelButtonType::Undo);
                for (int d = Quillfen::kDenominationCount - 1; d >= 0; --d)
                    if (Quillfen::ToCents(sale.tray.cashValues[static_cast<std::size_t>(d)]) <= due - given)
                        return Tray(*counter, static_cast<Quillfen::CurrencyPanelButtonType>(d));
                return false;
            }
        default: return false;
    }
}

// A box is brought one frame and emptied onto its shelf the next, as a delivered box stands
// at the delivery point before anyone opens it.
void ServingPlayer::Restock() {
    Quillfen::RackManager* racks = Quillfen::RackManager::Instance();
    Quillfen::BoxManager* boxes = Quillfen::BoxManager::Instance();
    if (!racks || !boxes) return;
    for (Quillfen::Rack* r : racks->allRacks) {
        auto* sales = dynamic_cast<Quillfen::RackProduction*>(r);
        if (!sales || sales->customersOnRack > 0 || sales->isInPlacingMode) continue;
        for (Quillfen::ShelfProduct* shelf : sales->shelves) {
            if (shelf->itemType != Quillfen::ItemType::None) _lastProduct[shelf] = static_cast<int>(shelf->itemType);
            if (shelf->ItemCount() >= restockBelow) continue;
            if (restocking == Restocking::FromStoreBoxes) {
                ShelveFromStoreBoxes(*shelf);
                continue;
            }
            auto known = _lastProduct.find(shelf);
            if (known == _lastProduct.end()) continue;
            const auto product = static_cast<Quillfen::ItemType>(known->second);
            Quillfen::ProductBox* box = boxes->CreateBoxWithItem(product, 0);
            if (!box) continue;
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
    for (Quillfen::Box* b : std::vector<Quillfen::Box*>(boxes->boxesWeHave)) {
        auto* box = dynamic_cast<Quillfen::ProductBox*>(b);
        if (!box || !box->ItemsAvailable()) continue;
        if (shelf.itemType != Quillfen::ItemType::None && box->type != shelf.itemType) continue;
        (void)box->Open();
        bool placed = false;
        while (box->ItemsAvailable() && Quillfen::StockItem(shelf, *box).placed()) placed = true;
        if (placed) ++boxesUsed;
        if (box->ItemsAvailable() && placed) return;  // the shelf is full
    }
}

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
        if (_servedBefore < 0) _servedBefore = counter->customersServed;
        served = counter->customersServed - _servedBefore;
        peakQueue = std::max(peakQueue, static_cast<int>(counter->enqueuedCustomers.size()));
    }
    if (!_brought.empty()) EmptyBroughtBoxes();
    if (restocking != Restocking::Off && now >= _nextRestock && counter && counter->sale.stage() != CheckoutSale::Stage::Paying) {
        _nextRestock = now + 5;
        Restock();
    }
    if (now < _nextPress) return;
    if (Press(game)) {
        ++presses;
        _nextPress = now + pressGap;
    }
}

void ServingPlayer::Play(SimGame& game, double seconds) {
    const double end = game.runtime().time().time + seconds;
    while (game.runtime().time().time < end) {
        Step(game);
        game.Frames(1);
    }
}

}  // namespace Tillwick::Sim
