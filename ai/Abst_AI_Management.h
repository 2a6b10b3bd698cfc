// The spawners' shared base (customers now, cashier applicants later): the spawn clock, the
// population cap, the gender toss and the skins handed out in turn per gender.
#pragma once

#include <array>
#include <cstdint>

#include "ai/AiTypes.h"
#include "platform/runtime/Component.h"

namespace Tillwick::Quillfen::AI {

class Abst_AI_Management : public Engine::Component {
public:
    int maxPopulation = 12;
    float spawnGap = 4;
    float destinationSnappingSpeed = 5;
    BinomialProbability femaleToMaleProbability{50};
    float spawnTimer = 0;
    int existingPopulationCount = 0;
    int totalSpawnedCount = 0;
    std::array<std::uint8_t, 2> genderWiseSkinIndexes{0, 0};

    // The gender's counter advances and wraps at the skin count: the first of each gender
    // gets skin 1, then 2, ..., then 0.
    int GetSkinIndex(GenderType gender, int skinCount);

    void Awake() override {}
    void Update() override;
    virtual void SpawnTimerCompleted() {}
};

}  // namespace Tillwick::Quillfen::AI
