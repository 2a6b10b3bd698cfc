// The cashier applicants' authored values (assets/ai/cashiers.json): how often they come and
// when, the wage brackets they ask, their names and looks with the face the interview shows.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::Quillfen::AI {

// One wage bracket. The slider value v (0..1) trades energy against cash: a low value is a low
// wage and a high energy cost, a high value the reverse.
struct CashierWageDatum {
    std::string name;
    float minPerHourWage = 0;
    float maxPerHourWage = 0;
    int minEnergy = 0;
    int maxEnergy = 0;

    float PerHourWage(float v) const;
    // Truncated, never rounded up.
    int EnergyToConsume(float v) const;
};

struct CashierLook {
    std::string name;
    std::string face;  // the picture the interview shows
    Engine::Vector3 skin{0.8f, 0.62f, 0.5f};
    Engine::Vector3 shirt{0.2f, 0.55f, 0.33f};
    Engine::Vector3 trousers{0.2f, 0.22f, 0.3f};
    Engine::Vector3 hair{0.2f, 0.15f, 0.1f};
    bool longHair = false;
    float height = 1.0f;
};

struct CashierTuning {
    float spawnGap = 5;
    int maxPopulation = 3;
    int spawnProbability = 30;
    int femaleToMaleProbability = 50;
    float minWorkingHours = 2;
    float maxWorkingHours = 12;
    float customerProcessingTime = 1;
    float reactionTime = 1;
    float normalWalkSpeed = 1.5f;
    float passiveWalkSpeed = 0.8f;
    std::vector<CashierWageDatum> wageBrackets;
    // Indexed by GenderType (female, male).
    std::array<std::vector<std::string>, 2> names;
    std::array<std::vector<CashierLook>, 2> looks;
};

// Reads the file; each problem is named in `errors` ("cashiers.json: wage bracket 2: ...") and
// the value keeps its default. A game without brackets, names or looks gets no applicants.
CashierTuning LoadCashierTuning(const std::filesystem::path& file, std::vector<std::string>& errors);
CashierTuning ParseCashierTuning(const std::string& text, const std::string& label, std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen::AI
