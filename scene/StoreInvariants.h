// The checking mode: after every frame, what must always hold in the store. Each unit of
// stock is in exactly one place (a shelf slot, a box, a customer, sold) and every product's
// units are conserved; the cash is the start plus every change reported; the inside count
// is the customers inside and within the counter's capacity; the queue has no customer twice
// and fits its spots; the population is the customers out of the pool; the bill is the sum
// of the scanned prices to the cent; no customer is credited twice. The first violation is
// kept with its frame, and checking stops there.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/runtime/Component.h"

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
