// Surface families and their programs' defines.
#include "app/render/SurfacePrograms.h"

#include <algorithm>
#include <utility>

#include "app/render/Shaders.h"

namespace Tillwick::App {

using namespace ProgramBits;

namespace {

// Below these a surface's highlight or grain is too faint to see (the ceiling's tiles,
// cloth) and not worth its pixels' time.
constexpr float kLeastGloss = 0.035f;
constexpr float kLeastGrain = 0.025f;

}  // namespace

// Packs a surface's row and its lighting into one number, so that surfaces with the same needs
// share a program. WallPaint indoors gives grain 4, skirting 8, specular 1024 and lighting 1 << 8,
// together 1292.
int SurfaceProgramKey(int surface, int lighting) {
    surface = std::clamp(surface, 0, static_cast<int>(Surface::Blob));
    // The blob's shader branch uses no light, so one key serves all three lightings.
    if (static_cast<Surface>(surface) == Surface::Blob) return kBlob | kUv;
    const Shaders::SurfaceRow& r = Shaders::kSurfaceTable[surface];
    int bits = 0;
    // Grout sets this too, because the shader's GROUT block sits inside its CELLS block and would
    // otherwise vanish.
    if (r.a[3] > 0 || r.b[0] > 0) bits |= kCells;
    if (r.b[0] > 0) bits |= kGrout;
    if (r.b[2] >= kLeastGrain) bits |= kGrain;
    if (r.d[0] >= kLeastGloss) bits |= kSpecular;
    if (r.c[2] > 0) bits |= kUv;
    if (r.c[3] > 0) bits |= kSkirting;
    if (r.b[3] > 0) bits |= kWindows;
    if (r.d[2] > 0) bits |= kGlow;
    if (r.d[3] > 0) bits |= kReflect;
    return bits | (std::clamp(lighting, 0, 2) << 8);
}

std::string SurfaceProgramDefines(int key) {
    std::string d;
    const std::pair<int, const char*> names[] = {{kCells, "CELLS"}, {kGrout, "GROUT"}, {kGrain, "GRAIN"}, {kSkirting, "SKIRTING"},
                                                 {kWindows, "WINDOWS"}, {kGlow, "GLOW"}, {kReflect, "REFLECT"}, {kBlob, "BLOB"},
                                                 {kSpecular, "SPECULAR"}, {kUv, "UV"}};
    for (const auto& [bit, name] : names)
        if (key & bit) d += std::string("#define ") + name + "\n";
    // Written even when it is 0, since the shader compares LIGHTING by value rather than asking
    // whether it is defined.
    d += "#define LIGHTING " + std::to_string((key >> 8) & 3) + "\n";
    return d;
}

}  // namespace Tillwick::App
