// Cashier hiring. Applicants, interviews and wages join this class with the cashier
// capability; the licence notification is fixed here.
#pragma once

#include "core/AbstractSingleton.h"
#include "core/Event.h"

namespace Tillwick::Quillfen::AI {

class CashierManager : public Engine::Component {
public:
    // The last one created wins.
    static inline Engine::Ref<CashierManager> Instance;

    Event<> OnCashierLicensePurchased;
    // The cashier licence is owned: restored from the shop file, set when bought.
    bool hasLicense = false;

    void Awake() override { ClaimInstance(Instance, this, false); }
};

}  // namespace Tillwick::Quillfen::AI
