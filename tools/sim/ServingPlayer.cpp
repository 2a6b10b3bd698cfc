// A player serving at the counter.
#include "tools/sim/ServingPlayer.h"

#include <cmath>

#include "ai/Customer.h"
#include "checkout/CashCounter.h"
#include "core/Extensions.h"

namespace Tillwick::Sim {

using Quillfen::CashCounter;
using Quillfen::CheckoutSale;

std::string AmountKeys(float dollars) {
    std::string text = Extensions::ToString_F2_InvariantCulture(dollars);
    // "4.30" types as 4 . 3; "12.00" as 1 2.
    while (!text.empty() && text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

bool ServingPlayer::Press(SimGame&) {
    CashCounter* counter = CashCounter::Instance();
    if (!counter) return false;
    if (!counter->isActivatedByUser) return counter->Activate().ok;
    CheckoutSale& sale = counter->sale;
    switch (sale.stage()) {
        case CheckoutSale::Stage::Scanning:
            for (int i = sale.bill.ItemCount() - 1; i >= 0; --i)
                if (!sale.bill.IsScanned(i)) return counter->ScanItem(i, true).ok;
            return false;
        case CheckoutSale::Stage::AwaitingPayment: return counter->CurrentCustomer() && counter->PaymentReceived().ok;
        case CheckoutSale::Stage::Paying:
            if (sale.paymentMethod() == Quillfen::PaymentMethod::Card) {
                // One key a press; the display is typed from the start.
                const std::string want = AmountKeys(sale.bill.TotalBillAmount());
                std::string shown = sale.keypad.POSDisplayString();
                if (shown == "0" && want[0] != '0') shown.clear();
                if (shown == want) return counter->PosKeyPressed(Quillfen::PosKeyType::Enter).ok;
                if (want.compare(0, shown.size(), shown) != 0) return counter->PosKeyPressed(Quillfen::PosKeyType::Clear).ok;
                const char next = want[shown.size()];
                return counter->PosKeyPressed(next == '.' ? Quillfen::PosKeyType::Point : static_cast<Quillfen::PosKeyType>(next - '0')).ok;
            } else {
                if (sale.tray.UndoingCash()) return false;
                const Quillfen::Cents due = Quillfen::ToCents(sale.CashChangeToBeGiven());
                const Quillfen::Cents given = sale.tray.ThrownCents();
                if (given == due) return counter->CashPanelTapped(Quillfen::CurrencyPanelButtonType::Enter).ok;
                if (given > due) return counter->CashPanelTapped(Quillfen::CurrencyPanelButtonType::Undo).ok;
                for (int d = Quillfen::kDenominationCount - 1; d >= 0; --d)
                    if (Quillfen::ToCents(sale.tray.cashValues[static_cast<std::size_t>(d)]) <= due - given)
                        return counter->CashPanelTapped(static_cast<Quillfen::CurrencyPanelButtonType>(d)).ok;
                return false;
            }
        default: return false;
    }
}

void ServingPlayer::Step(SimGame& game) {
    const double now = game.runtime().time().time;
    if (now < _nextPress) return;
    if (Press(game)) {
        ++presses;
        _nextPress = now + pressGap;
    }
}

void ServingPlayer::Play(SimGame& game, double seconds) {
    const double end = game.runtime().time().time + seconds;
    while (game.runtime().time().time < end) {
        Step(game);
        game.Frames(1);
    }
}

}  // namespace Tillwick::Sim
