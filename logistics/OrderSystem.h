// The order queue and its delivery timers. The queue itself joins this class with the
// ordering capability; the delivery notifications are fixed here.
#pragma once

#include "core/AbstractSingleton.h"
#include "core/Event.h"

namespace Tillwick::Quillfen {

class OrderSystem : public AbstractSingleton<OrderSystem> {
public:
    // Seconds left on the running delivery and the orders queued behind it.
    Event<float, int> OnStartDeliveryProcess;
    Event<> OnEndDeliveryProcess;
};

}  // namespace Tillwick::Quillfen
