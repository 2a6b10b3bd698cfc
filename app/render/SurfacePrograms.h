// Which pixel program draws a surface: the surface's family (the parts of the pattern its
// row uses) and the lighting it is under, as a key, and the defines that program is built
// with. Knows nothing of OpenGL.
#pragma once

#include <string>

#include "app/render/Mesh.h"

namespace Tillwick::App {

namespace ProgramBits {
// Above the lighting's two bits (8 and 9): a highlight worth its pixels, and the mesh's own
// coordinates carried to the pixels.
enum : int {
    kCells = 1, kGrout = 2, kGrain = 4, kSkirting = 8, kWindows = 16, kGlow = 32, kReflect = 64, kBlob = 128,
    kSpecular = 1 << 10, kUv = 1 << 11
};
}  // namespace ProgramBits

// Lighting: 0 outdoors (sun and sky), 1 indoors (the ceiling lamps), 2 either, by position.
int SurfaceProgramKey(int surface, int lighting);
std::string SurfaceProgramDefines(int key);

}  // namespace Tillwick::App
