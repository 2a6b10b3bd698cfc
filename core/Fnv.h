// 64-bit FNV-1a, as the platform has it, under the game's names.
#pragma once

#include "platform/storage/Fnv.h"

namespace Tillwick::Quillfen {

using Engine::Fnv1a64;
using Engine::Hex16;
using Engine::kFnvBasis;

}  // namespace Tillwick::Quillfen
