// The store saved as one set.
#include "core/StoreSaver.h"

#include "core/LoadingScreen.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/KeyValueStore.h"

namespace Tillwick::Quillfen {

bool StoreSaver::SavesAllowed(const Engine::Runtime& runtime) {
    if (const auto* screen = LoadingScreen::Current(); screen && !screen->AllDataLoaded()) return false;
    return runtime.time().realTime >= kNoSaveSeconds;
}

const std::vector<std::string>& StoreSaver::Keys() {
    // Money, what earned it and the order queue: each moves with the stock in the files.
    static const std::vector<std::string> keys{
        "UserCash", "UserEnergy", "UserXP", "UserLevel", "DayCount", "InDayServedCustomerCount", "InDayCustomerIncome",
        "ProductPurchased", "NonProductPurchased", "ORDERED_DATA_KEY", "ORDER_TIME", "ORDER_BOXES_PENDING", "CashierHiredOnDay",
    };
    return keys;
}

const std::vector<std::string>& StoreSaver::FileNames() {
    static const std::vector<std::string> names{"rack.json", "box.dat", "shop.dat"};
    return names;
}

void StoreSaver::Recover(Engine::Runtime& runtime) {
    auto& services = runtime.services();
    if (services.dataFolder.empty() || !services.store) return;
    (void)Engine::RecoverSaveSet(services.dataFolder, FileNames(), Keys(), *services.store, services.log);
}

void StoreSaver::Awake() { s_Instance = this; }


void StoreSaver::OnDestroy() {
    if (s_Instance.Get() == this) s_Instance = {};
}

void StoreSaver::SetProvider(Part part, Provider provider) { _providers[static_cast<int>(part)] = std::move(provider); }

void StoreSaver::Request() {
    _pending = true;
    if (_holds == 0) Save();
}

void StoreSaver::Save() {
    auto& services = runtime().services();
    if (services.dataFolder.empty() || !services.store) {
        _pending = false;  // a game kept in memory has nothing to lose
        return;
    }
    if (!Ready()) return;  // stays pending; tried again each frame
    std::vector<Engine::FileWrite> files;
    std::vector<Engine::SaveQueue::Done> dones;
    for (const Provider& p : _providers) {
        File f = p.build();
        files.push_back(std::move(f.write));
        if (f.done) dones.push_back(std::move(f.done));
    }
    // Taken after the files: building the box file writes the order queue it goes with.
    _lastValues = Engine::TakeValues(*services.store, Keys());
    _pending = false;
    // What the managers write when told the set is on disk (the order queue's boxes landed)
    // is the same store: it needs no set of its own.
    auto done = [self = Engine::Ref<StoreSaver>(this), dones = std::move(dones)](bool ok) {
        StoreSaver* s = self.Get();
        const bool quiet = s && !s->_pending && !s->ValuesChanged();
        for (const auto& d : dones) d(ok);
        if (quiet && self.Get() && !s->_pending)
            if (auto* store = s->runtime().services().store) s->_lastValues = Engine::TakeValues(*store, Keys());
    };
    if (auto* queue = Engine::SaveQueue::Of(runtime()))
        queue->SubmitSet(services.dataFolder, std::move(files), _lastValues, std::move(done));
    else
        done(static_cast<bool>(Engine::WriteSaveSet(services.dataFolder, files, _lastValues)));
}

bool StoreSaver::ValuesChanged() const {
    const auto* store = runtime().services().store;
    if (!store) return false;
    const auto& entries = store->Entries();
    for (const auto& [key, last] : _lastValues) {
        auto it = entries.find(key);
        if (it == entries.end() ? last.has_value() : (!last || !(*last == it->second))) return true;
    }
    return false;
}

// A change of money with no file to go with it (a cheat, a reward) still makes a set, so the
// next start does not undo it.
void StoreSaver::LateUpdate() {
    if (_holds > 0) return;
    if (!_watching) {
        if (!Ready()) return;
        // What loading left in the store is what it computes again after a kill: only a
        // change asked for by a manager needs a set before this.
        _watching = true;
        if (auto* store = runtime().services().store; store && !_pending) _lastValues = Engine::TakeValues(*store, Keys());
    }
    if (_pending || ValuesChanged()) Request();
}

bool StoreSaver::Ready() const {
    for (const Provider& p : _providers)
        if (!p.ready || !p.build || !p.ready()) return false;
    return true;
}

StoreSaver::Hold::Hold() {
    _saver = Engine::Ref<StoreSaver>(s_Instance.Get());
    if (auto* s = _saver.Get()) ++s->_holds;
}

StoreSaver::Hold::~Hold() {
    if (auto* s = _saver.Get(); s && --s->_holds == 0 && s->_pending) s->Save();
}

}  // namespace Tillwick::Quillfen
