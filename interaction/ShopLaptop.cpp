// The laptop.
#include "interaction/ShopLaptop.h"

#include "interaction/InteractionSystem.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

void ShopLaptop::OnPointerDown() { time = static_cast<float>(runtime().time().time); }

// Pressed at 10.0 and released at 10.3 is a tap; at 10.5 it is not, as the limit is exclusive.
OperationResult ShopLaptop::OnPointerUp() {
    const bool tap = time >= 0 && runtime().time().time - time < kTapSeconds;
    // A negative time means no press, so a second release without a new press stays silent.
    time = -1;
    if (!tap) return OperationResult::Silent("a long touch is looking around");
    InteractionSystem* is = InteractionSystem::Instance();
    if (!is) return OperationResult::Silent("no interaction system");
    return is->StoreLaptopClicked(this, true);
}

}  // namespace Tillwick::Quillfen
