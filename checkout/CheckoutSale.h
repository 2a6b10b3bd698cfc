// One customer's sale at the counter as game operations: scanning the units, taking the
// cash or card, the money tray and the card keypad, judging Enter into the customer's
// reaction, and completing the sale, which credits cash, XP and the day's counters once.
#pragma once

#include <string>
#include <vector>

#include "checkout/CardKeypad.h"
#include "checkout/CheckoutBill.h"
#include "checkout/CheckoutTypes.h"
#include "checkout/MoneyTray.h"
#include "core/Operation.h"
#include "core/SoundTypes.h"

namespace Tillwick::Quillfen {

class CheckoutSale {
public:
    enum class Stage { Idle, Scanning, AwaitingPayment, Paying, Reacted, Completed };

    CheckoutBill bill;
    MoneyTray tray;
    CardKeypad keypad;
    // XP for each customer served.
    int userXpPerCustomer = 10;

    // A customer at the service point lays out its units at these prices.
    OperationResult BeginCustomer(std::vector<float> unitPrices);
    OperationResult ScanItem(int index);
    // The customer's cash or card taken once every unit is scanned; cash must cover the bill.
    OperationResult PaymentReceived(PaymentMethod method, float cashFromCustomer);
    // The card terminal's keys; Enter judges the typed amount.
    OperationResult PosKeyPressed(PosKeyType key);
    // The money tray's buttons; Enter judges the change. A piece that would make the extra
    // change more than the player's cash is refused with NotEnoughCash and not thrown.
    OperationResult CashPanelTapped(CurrencyPanelButtonType button);
    // Enter: a right entry closes the panel with a Normal reaction (Good for extra change,
    // paid by the player in full, refused with NotEnoughCash when the cash no longer covers
    // it); too little change is a Bad reaction that leaves the tray open; a
    // wrong card amount leaves the terminal open.
    OperationResult ProcessEnteredValue();
    // After a Normal or Good reaction: credits the sale and frees the counter. Once.
    OperationResult ProcessCustomer();
    // Completes a sale whose units are scanned without waiting for the payment.
    OperationResult ProcessCustomerByPass();

    Stage stage() const { return _stage; }
    PaymentMethod paymentMethod() const { return _method; }
    float ReceivedFromCustomerCash() const { return ToDollars(_receivedCents); }
    // Cash handed over minus the bill, to the cent.
    float CashChangeToBeGiven() const { return ToDollars(_receivedCents - bill.TotalCents()); }
    CustomerReactionType lastReactionType() const { return _lastReaction; }
    // The prompt of the last Enter (None for a plain right entry) and the extra change given.
    LocalizationType lastPrompt() const { return _lastPrompt; }
    float lastExtraChange() const { return ToDollars(_lastExtraCents); }
    // "$5.66" / "$4.34": the cash screen's lines.
    std::string ChangeDueText() const;
    std::string GivenChangeText() const;
    // How the thrown change compares with the change due: -1 less, 0 exact, 1 extra.
    int CompareToChangeDue() const;

private:
    Stage _stage = Stage::Idle;
    PaymentMethod _method = PaymentMethod::Cash;
    Cents _receivedCents = 0;
    Cents _lastExtraCents = 0;
    CustomerReactionType _lastReaction = CustomerReactionType::Normal;
    LocalizationType _lastPrompt = LocalizationType::None;
    void React(CustomerReactionType reaction);
    // Whether the player's cash pays for the change beyond the due when `given` is handed back.
    OperationResult CanCoverExtraChange(Cents given) const;
    OperationResult Credit();
};

}  // namespace Tillwick::Quillfen
