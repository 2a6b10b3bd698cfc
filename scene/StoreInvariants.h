// The checking mode: after every frame, what must always hold in the store. Each unit of
// stock is in exactly one place (a shelf slot, a box, a customer, sold) and every product's
// units are conserved; the cash is the start plus every change reported; the inside count
// is the customers inside and within the counter's capacity; the queue has no customer twice
// and fits its spots; the population is the customers out of the pool; the bill is the sum
// of the scanned prices to the cent; no customer is credited twice; every customer who went
// in comes out again before going back to the pool; no one (a customer, a cashier, the
// player's body) pushes on for its way and stays in one place for long; no customer shops on
// and on without queueing or leaving. The first violation
// is kept with its frame, and checking stops there.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {
class FirstPersonController;
}

namespace Tillwick::Quillfen {

class ProductBox;

class StoreInvariants : public Engine::Component {
public:
    // "frame 1234: units of Apple: ..." ; empty while everything holds.
    std::string violation;
    std::uint64_t violationFrame = 0;
    std::uint64_t framesChecked = 0;
    // Told of the first violation (a test fails, the simulator stops).
    std::function<void(const std::string&)> onViolation;
    // Seconds someone may try to walk on and stay within `stuckReach` metres.
    float stuckSeconds = 30;
    float stuckReach = 0.5f;
    // Seconds a customer may be inside the store and not in the queue.
    float visitSeconds = 600;

    // A rule kept by someone else (the store's own player's checks): the first one broken,
    // here or there, is the run's violation. False from then on.
    bool Report(const std::string& invariant, const std::string& what);

    // Checks now; false (with `violation` set) at the first rule broken.
    bool Check();

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Counted {
        int units = 0;
        int type = 0;
    };
    bool _started = false;
    std::map<int, long long> _expectedUnits;    // per product
    std::map<std::uint64_t, Counted> _boxes;    // last seen contents, by box
    long long _expectedCashCents = 0;
    std::uint64_t _cashToken = 0;
    std::uint64_t _stockToken = 0;
    std::map<long long, int> _credits;          // per customer visit
    // Where each one trying to walk was last seen moving, and how long it has tried since.
    struct Still {
        float x = 0, z = 0;
        double trying = 0;
    };
    std::map<const void*, Still> _still;
    Engine::Ref<Engine::FirstPersonController> _body;
    bool _lookedForBody = false;
    // Each customer's visit as seen: in the store, and on its way out.
    struct Visit {
        long long id = 0;
        bool inside = false, leaving = false;
        int state = 0;
        double shopping = 0;  // seconds inside and not in the queue
    };
    std::map<const void*, Visit> _visits;
    bool Visits();
    bool Stuck();
    // Tried to walk this frame from (x, z); false once it has stayed put too long.
    bool Moving(const void* who, float x, float z, bool trying, double dt);
    bool Fail(const std::string& invariant, const std::string& what);
    bool Units();
    void StockEntered(const ProductBox& box);
    bool Cash();
    bool Customers();
    bool Bill();
};

// Adds the checking mode to a running game.
StoreInvariants* StartCheckingInvariants(Engine::Runtime& runtime);

}  // namespace Tillwick::Quillfen
