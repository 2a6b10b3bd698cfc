// Shared helpers.
#include "core/Extensions.h"

#include <cstdlib>

#include "core/Format.h"
#include "platform/runtime/Debugger.h"

// Rounds and prints floats through the Format helpers, bends a straight path into an arc, and
// answers view and pointer questions through hooks that may be left unset.
std::string Extensions::ToString_F2_InvariantCulture(float value) { return Tillwick::Quillfen::Format::Fixed2(value); }

float Extensions::RoundOff(float value, int decimalPlaces) {
    // The rounded text is parsed back into a float, so 2.675f becomes "2.68" and then 2.68f.
    return std::strtof(Tillwick::Quillfen::Format::RoundedDecimal(value, decimalPlaces).c_str(), nullptr);
}

Tillwick::Engine::Vector3 Extensions::CalculateCurvedPosition(const Tillwick::Engine::Vector3& a, const Tillwick::Engine::Vector3& b,
                                                              float t, float height) {
    float c = t < 0 ? 0 : (t > 1 ? 1 : t);
    Tillwick::Engine::Vector3 p = a + (b - a) * c;
    // At t = 0.5 the sine is 1, so the midpoint rises by the full height.
    p.y += std::sin(t * 3.14159265358979f) * height;
    return p;
}

bool Extensions::InCameraView(const Tillwick::Engine::Vector3& pos) { return inCameraViewTest ? inCameraViewTest(pos) : true; }

bool Extensions::IsPointerOverUIObject() { return pointerOverUITest ? pointerOverUITest() : false; }

void Extensions::ShowAndroidToast(const std::string& message) {
    auto* rt = Tillwick::Engine::Runtime::CurrentOrNull();
    // With no runtime or no toast service, the message goes to the log instead.
    if (rt && rt->services().toast)
        rt->services().toast->Show(message);
    else
        Debugger::Log("ANDROID TOAST: " + message);
}
