// What kind of thing the player can aim at (the type lives in core, which the aim
// notification of core carries).
#pragma once

#include "core/InteractionType.h"
