// The spawners' shared base.
#include "ai/Abst_AI_Management.h"

#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen::AI {

int Abst_AI_Management::GetSkinIndex(GenderType gender, int skinCount) {
    // Female counts in slot 0, any other gender in slot 1.
    std::uint8_t& index = genderWiseSkinIndexes[gender == GenderType::Female ? 0 : 1];
    index = static_cast<std::uint8_t>(index + 1);
    if (skinCount <= 0 || index >= skinCount) index = 0;
    return index;
}

void Abst_AI_Management::Update() {
    // The gap is restored before the hook runs, so an override can still set its own spawnTimer.
    // From 0 the first frame only subtracts.
    if (spawnTimer < 0) {
        spawnTimer = spawnGap;
        SpawnTimerCompleted();
    } else {
        spawnTimer -= Engine::Time::DeltaTime();
    }
}

}  // namespace Tillwick::Quillfen::AI
