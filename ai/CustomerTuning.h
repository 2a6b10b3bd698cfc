// The customers' authored values (assets/ai/customers.json): spawning, the pick pause, the
// weighted set sizes, the checkout's coin tosses, the walking pace and the looks per gender.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen::AI {

// One look of a character: the colours of its parts and its hair.
struct CustomerSkin {
    std::string name;
    Engine::Vector3 skin{0.8f, 0.62f, 0.5f};
    Engine::Vector3 shirt{0.3f, 0.5f, 0.7f};
    Engine::Vector3 trousers{0.2f, 0.22f, 0.3f};
    Engine::Vector3 hair{0.2f, 0.15f, 0.1f};
    bool longHair = false;
    float height = 1.0f;
};

struct CustomerTuning {
    int maxPopulation = 12;
    float spawnGap = 4;
    float buyerGap = 10;
    float itemPickGapTime = 0.5f;
    float destinationSnappingSpeed = 5;
    int femaleToMaleProbability = 50;
    int strollersToBuyerProbability = 50;
    int cashToCardPaymentProbability = 50;
    int exceededToExactCashProbability = 50;
    int userXpPerCustomer = 10;
    std::vector<int> sameItemSetsWithProb{1, 2};
    float walkSpeed = 1.5f;
    // Looks per gender, indexed by GenderType (female, male).
    std::array<std::vector<CustomerSkin>, 2> skins;
};

inline constexpr const char* kCustomerTuningFile = "ai/customers.json";

// Reads and checks the file; problems go to `errors` and leave the defaults in place.
CustomerTuning LoadCustomerTuning(const std::filesystem::path& assets, std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen::AI
