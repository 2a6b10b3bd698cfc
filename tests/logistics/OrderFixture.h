// An order system alone in a headless runtime, with a box manager stand-in that records
// the drops and saves them as the box file would, and a device clock moved by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logistics/OrderSystem.h"
#include "platform/storage/KeyValueStore.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Testing {

struct RecordingDelivery final : Quillfen::IOrderDelivery {
    struct Drop {
        Quillfen::OrderType type;
        int index;
        int count;
        int position;
        bool saved = false;
    };
    std::vector<Drop> drops;
    Quillfen::OrderSystem* orders = nullptr;
    bool saveAtOnce = true;  // the box file is written right after each drop

    void CreateBoxWithItem(Quillfen::ItemType type, int count, int position) override {
        drops.push_back({Quillfen::OrderType::Product, static_cast<int>(type), count, position});
        if (saveAtOnce) Save();
    }
    void CreateBoxWithFurniture(int index, int count, int position) override {
        drops.push_back({Quillfen::OrderType::Furniture, index, count, position});
        if (saveAtOnce) Save();
    }
    // A box-file write holding every drop not yet saved.
    void Save(bool written = true, const std::string& digest = "digest") {
        std::vector<int> positions;
        for (auto& d : drops)
            if (!d.saved) positions.push_back(d.position);
        orders->BoxFileWritten(orders->BoxFileWriting(positions, digest), written);
        if (written)
            for (auto& d : drops) d.saved = true;
    }
    int Boxes() const {
        int n = 0;
        for (auto& d : drops) n += d.count;
        return n;
    }
};

inline void CopyInto(const Engine::KeyValueStore& from, Engine::KeyValueStore& to) {
    for (const auto& [key, value] : from.Entries()) {
        if (auto* i = std::get_if<std::int32_t>(&value)) to.SetInt(key, *i);
        if (auto* f = std::get_if<float>(&value)) to.SetFloat(key, *f);
        if (auto* s = std::get_if<std::string>(&value)) to.SetString(key, *s);
    }
}

// The saved keys of a session, to start the next one on after the first is gone.
inline std::unique_ptr<Engine::MemoryKeyValueStore> Keep(const Engine::KeyValueStore& store) {
    auto copy = std::make_unique<Engine::MemoryKeyValueStore>();
    CopyInto(store, *copy);
    return copy;
}

class OrderGame {
public:
    // A new session on `store`'s saved keys (empty: a first launch); the clock stands still
    // unless moved.
    explicit OrderGame(const Engine::KeyValueStore* saved = nullptr, std::filesystem::path dataFolder = {})
        : rt(std::move(dataFolder)) {
        if (saved) CopyInto(*saved, store());
        rt.platform.clock.followRuntime = false;
        Engine::GameObject* o = rt.runtime.CreateObject("OrderSystem");
        orders = o->AddComponent<Quillfen::OrderSystem>();
        orders->delivery = &delivery;
        delivery.orders = orders;
        orders->OnStartDeliveryProcess.Subscribe([this](float t, int q) { starts.push_back({t, q}); });
        orders->OnEndDeliveryProcess.Subscribe([this] { ++ends; });
    }

    void Frames(int n) { rt.Frames(n); }
    // Seconds of play: game time and the device clock move together.
    void Play(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            rt.Frames(1);
            clockCarry += 1.0 / 60;
            while (clockCarry >= 1) {
                rt.platform.clock.Advance(std::chrono::seconds(1));
                clockCarry -= 1;
            }
        }
    }
    // Frames until the loading gate has passed; the device clock stands still meanwhile.
    void PassGate() {
        while (!orders->deliveryStarted && rt.runtime.time().time < 60) rt.Frames(1);
    }
    void Away(long long seconds) { rt.platform.clock.Advance(std::chrono::seconds(seconds)); }
    void Buy(std::vector<Quillfen::OrderItem> items) { orders->OrderItems(items); }
    Engine::KeyValueStore& store() { return *rt.platform.store; }
    std::string Stored() { return store().GetString(Quillfen::OrderSystem::tillwickKey); }

    HeadlessRuntime rt;
    Quillfen::OrderSystem* orders = nullptr;
    RecordingDelivery delivery;
    std::vector<std::pair<float, int>> starts;
    int ends = 0;
    double clockCarry = 0;

};

inline Quillfen::OrderItem Boxes(int itemType, int count) {
    return Quillfen::OrderItem{itemType, static_cast<std::uint8_t>(count), false, Quillfen::OrderType::Product};
}
inline Quillfen::OrderItem Pieces(int furniture, int count) {
    return Quillfen::OrderItem{furniture, static_cast<std::uint8_t>(count), false, Quillfen::OrderType::Furniture};
}

}  // namespace Tillwick::Testing
