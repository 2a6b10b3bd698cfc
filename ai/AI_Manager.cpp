// The customers' walking world.
#include "ai/AI_Manager.h"

#include "ai/Customer.h"
#include "ai/CustomerManager.h"
#include "core/AbstractSingleton.h"
#include "monetization/AdsManagement/AdsCaller.h"

namespace Tillwick::Quillfen::AI {

void AI_Manager::Awake() { ClaimInstance(s_Instance, this, false); }

// The first scan waits for the store's racks to stand; no ad is asked for under the
// loading screen.
void AI_Manager::Start() {
    Invoke(0.5f, [this] { Rescan(); });
}

void AI_Manager::ScanPath() {
    Rescan();
    if (auto* ads = QuillfenMonetization::AdsManagement::AdsCaller::Instance()) ads->ShowAutoInterstitial();
}

void AI_Manager::Rescan() {
    ++scanCount;
    if (rescanWalkables) rescanWalkables();
    if (CustomerManager* customers = CustomerManager::Instance())
        for (Customer* c : customers->AllCustomers())
            if (c->IsWalking()) c->RecomputePath();
}

}  // namespace Tillwick::Quillfen::AI
