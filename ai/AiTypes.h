// What customers and cashiers share: the coin toss, the path state, the customers' states
// and animation kinds, and one walking route.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/SoundTypes.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Random.h"

namespace Tillwick::Engine {
class GameObject;
}

namespace Tillwick::Quillfen::AI {

// A percentage: a draw from 0 to 99 below it is the first case.
struct BinomialProbability {
    std::uint8_t favourValue = 50;

    BinomialProbability() = default;
    explicit BinomialProbability(int value) : favourValue(static_cast<std::uint8_t>(std::clamp(value, 0, 100))) {}
    bool IsFirstCaseTrue(Engine::Random& random) const { return random.Range(0, 100) < favourValue; }
    bool IsSecondCaseTrue(Engine::Random& random) const { return random.Range(0, 100) >= favourValue; }
};

// How far apart two points stand on the floor, height left out.
inline float FlatDistance(const Engine::Vector3& a, const Engine::Vector3& b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

enum class AiPathState : int { WaitingToMove = 0, MovingToTarget = 1, Reached = 2, Unreachable = 3 };

enum class CustomerState : int {
    JustInitialized = 0, GoingToShopPoint = 1, GoingInShop = 2, EnteredInShop = 3, GoingToVisitRack = 4,
    VisitingRack = 5, GoingToCashCounter = 6, GoingToQueuePoint = 7, WaitingInQueue = 8, ToBeProcessed = 9,
    BeingProcessed = 10, LeavingShop = 11, GoingToEndingPoint = 12,
};
const char* ToString(CustomerState state);

enum class CustomerType : int { IdleStroller = 0, Buyers = 1 };
enum class CustomerAnimationType : int { Idle = 0, Walk = 1, Pick = 2, Waiting = 3, Pay = 4, Reaction = 5, CashCollect = 6 };
enum class CustomerWalkType : int { Simple = 0, WithBasket = 1, WithBag = 2 };
enum class ShelfPickType : int { Level1 = 0, Level2 = 1, Level3 = 2, Level4 = 3, Freezer = 4 };

// One walking route; a passer-by's has no shop point.
struct AiRoadPointsDataSet {
    Engine::GameObject* spawnPoint = nullptr;
    Engine::GameObject* shopPoint = nullptr;
    Engine::GameObject* endPoint = nullptr;
};

}  // namespace Tillwick::Quillfen::AI
