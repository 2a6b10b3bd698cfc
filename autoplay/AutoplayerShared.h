// What the store's own player's parts share: small readings of the store it plays.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "interaction/InteractionSystem.h"
#include "logistics/ProductBox.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Routine.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"

namespace Tillwick::Quillfen::AutoplayerShared {

inline float Wrap180(float degrees) { return std::fmod(degrees + 540.0f, 360.0f) - 180.0f; }

inline float Flat(const Engine::Vector3& a, const Engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

inline InteractionSystem* Hands() { return InteractionSystem::Instance(); }

inline const Item* Product(ItemType type) {
    const ItemManager* items = ItemManager::Instance();
    if (!items || type == ItemType::None) return nullptr;
    const int i = static_cast<int>(type) - 1;
    return i >= 0 && i < static_cast<int>(items->product.items.size()) ? &items->product.items[static_cast<std::size_t>(i)] : nullptr;
}

inline bool Licensed(const Item& item) {
    const ItemManager* items = ItemManager::Instance();
    const auto& licences = items->shop.shop.licenses;
    const int i = item.license - 1;
    return i >= 0 && i < static_cast<int>(licences.size()) && licences[static_cast<std::size_t>(i)].purchased;
}

inline std::string Dollars(long long cents) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s$%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100, std::llabs(cents) % 100);
    return buf;
}

inline long long CashCents() { return std::llround(static_cast<double>(Prefs::UserCash()) * 100.0); }

inline std::vector<RackProduction*> SalesRacks() {
    std::vector<RackProduction*> out;
    if (RackManager* racks = RackManager::Instance())
        for (Rack* r : racks->allRacks)
            if (auto* sales = dynamic_cast<RackProduction*>(r); sales && !sales->isInPlacingMode) out.push_back(sales);
    return out;
}

// A box lying about with units of the product, not held and not put away on a storage shelf.
inline bool Loose(const ProductBox* box) {
    const InteractionSystem* hands = Hands();
    return box && box->gameObject()->activeInHierarchy() && box->ItemsAvailable() && !(hands && hands->Picked() == box);
}

}  // namespace Tillwick::Quillfen::AutoplayerShared

namespace Tillwick::Quillfen {

// Named once for every part of the player: the waits it yields and the vectors it steers by.
using Engine::NextFrame;
using Engine::Vector2;
using Engine::Vector3;
using Engine::WaitForSeconds;
using Engine::WaitFrames;
using Engine::WaitUntil;
using namespace AutoplayerShared;

}  // namespace Tillwick::Quillfen
