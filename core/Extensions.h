// Small helpers shared across the game.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"
#include "platform/runtime/Runtime.h"

class Extensions {
public:
    static std::string ToString_F2_InvariantCulture(float value);
    // Halves away from zero, from the float's shortest decimal form.
    static float RoundOff(float value, int decimalPlaces = 2);
    // Straight line from a to b at t (clamped), lifted by sin(t * pi) * height (t unclamped).
    static Tillwick::Engine::Vector3 CalculateCurvedPosition(const Tillwick::Engine::Vector3& initialPos,
                                                             const Tillwick::Engine::Vector3& finalPos, float t, float height);
    // The main camera's view test and the touch-over-UI test come from the front-end or
    // the scene; without one, points count as visible and touches as not over the UI.
    static bool InCameraView(const Tillwick::Engine::Vector3& pos);
    static bool IsPointerOverUIObject();
    static void ShowAndroidToast(const std::string& message);

    static inline std::function<bool(const Tillwick::Engine::Vector3&)> inCameraViewTest;
    static inline std::function<bool()> pointerOverUITest;

    template <class T>
    static const T* GetRandomElement(const std::vector<T>& list) {
        if (list.empty()) return nullptr;
        return &list[Tillwick::Engine::Runtime::Current().random().Range(0, static_cast<int>(list.size()))];
    }
    template <class T>
    static int GetRandomIndex(const std::vector<T>& list) {
        if (list.empty()) return -1;
        return Tillwick::Engine::Runtime::Current().random().Range(0, static_cast<int>(list.size()));
    }
    // Each position from the first swaps with a random position from itself to the end.
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        auto& rng = Tillwick::Engine::Runtime::Current().random();
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            int j = rng.Range(i, static_cast<int>(list.size()));
            std::swap(list[i], list[j]);
        }
        return list;
    }
};
