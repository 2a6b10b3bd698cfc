// Whether every sale at the counter credits its bill to the cent. A sale is followed from the
// moment its last unit is scanned to its credit, whoever serves it; anything the store spends
// meanwhile (a cart bought while the customer pays) is not the sale's.
#pragma once

#include <optional>

#include "checkout/CheckoutSale.h"

namespace Tillwick::Quillfen {

class SaleAudit {
public:
    // The counter as it stands after a frame.
    struct Seen {
        CheckoutSale::Stage stage = CheckoutSale::Stage::Idle;
        long long billCents = 0;
        long long cashCents = 0;
        long long spentCents = 0;  // the day's spending so far
    };
    struct Closed {
        long long billCents = 0;
        long long creditedCents = 0;
        bool right() const { return creditedCents == billCents; }
    };

    // A sale that closed since the last frame seen, with what it credited.
    std::optional<Closed> Observe(const Seen& now);
    bool open() const { return _open; }

private:
    bool _open = false;
    long long _bill = 0;
    long long _before = 0;
};

}  // namespace Tillwick::Quillfen
