// What the aim notification tells the HUD about the aimed-at and held objects.
#pragma once

#include "core/InteractionType.h"

namespace Tillwick::Quillfen {

struct InteractionProperties {
    bool canHighlight = false;
    bool hasInteraction = false;
    bool isHolding = false;
    bool isOpen = false;
    bool isCloseable = false;
    InteractionType interactionType = InteractionType::Empty;
    bool operator==(const InteractionProperties&) const = default;
};

}  // namespace Tillwick::Quillfen
