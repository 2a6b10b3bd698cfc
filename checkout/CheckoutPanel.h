// The register panel the player pays customers on: the card terminal's keypad, the money
// tray's notes and coins, the prompt bubble and the leave-counter button. Its buttons call
// the counter's operations; the panel slides its parts in and out and tells the player what
// went wrong. The widgets come from the authored layout, the tuning from
// assets/checkout/register.json.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "checkout/CheckoutTypes.h"
#include "core/AbstractSingleton.h"
#include "core/Operation.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class CashCounter;

// The register's authored values.
struct CheckoutPanelSettings {
    int maxDigits = 7;
    int maxDecimalPlaces = 2;
    float clearCashDuration = 0.5f;
    // Where the terminal and the tray rest when hidden (their y, below the screen), and the
    // leave button's x when hidden (past the right edge).
    float outOfScreenBottomY = 720;
    float outOfScreenRightX = 360;
    Engine::Color lessChangeTextColor{0.93f, 0.33f, 0.31f, 1};
    Engine::Color exactChangeTextColor{0.30f, 0.78f, 0.45f, 1};
    Engine::Color extraChangeTextColor{0.98f, 0.72f, 0.20f, 1};
};

// Reads the settings file's text; every wrong entry is named in `errors` and keeps its default.
CheckoutPanelSettings ParseCheckoutPanelSettings(const std::string& json, const std::string& origin, std::vector<std::string>& errors);

class CheckoutPanel : public AbstractSingleton<CheckoutPanel> {
public:
    static constexpr const char* kRootName = "CheckoutPanel";
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kLeaveSlideSeconds = 0.4f;
    static constexpr float kPromptSeconds = 2.0f;

    CheckoutPanelSettings settings;

    Engine::RectTransform* posRt = nullptr;        // the card terminal
    Engine::RectTransform* cashPanelRt = nullptr;  // the money tray
    Engine::RectTransform* promptRt = nullptr;     // the prompt bubble
    Engine::RectTransform* leaveButtonRt = nullptr;
    Engine::GameObject* touchBlocker = nullptr;    // keeps taps off the world while a panel is up
    float posRtDefaultY = 0, cashPanelRtDefaultY = 0, leaveButtonDefaultXValue = 0;

    Engine::Text* displayedNumText = nullptr;
    Engine::Localize* promptText = nullptr;
    Engine::Localize* cardTotalText = nullptr;
    Engine::Localize* cashReceivedText = nullptr;
    Engine::Localize* cashTotalText = nullptr;
    Engine::Localize* cashChangeToGiveText = nullptr;
    Engine::Localize* givenCashChangeText = nullptr;

    // The payment on the register: its total, the cash handed over, and the change thrown so
    // far (cash) or the value typed (card).
    PaymentMethod currentPaymentMethod = PaymentMethod::Cash;
    float billAmount = 0;
    float givenCashByCustomer = 0;
    float transactionValue = 0;
    bool undoingCash = false;
    // What the last press of one of the panel's buttons answered (the console reads it).
    OperationResult lastResult;
    // The ad moments answer whether an interstitial is due when the player leaves (it plays
    // instead, and the player presses again); none is due until they join.
    std::function<bool()> interstitialDueOnLeave = [] { return false; };

    // Binds the widgets below the canvas's "CheckoutPanel" and hides the terminal, the tray
    // and the leave button. Missing widgets are named in `errors`.
    void Bind(const Engine::UICanvas& canvas, std::vector<std::string>& errors);

    // The counter took the customer's payment: the terminal for a card, the tray for cash.
    void ShowUI(PaymentMethod method, float amount, float cashFromCustomer);
    // The terminal's keys and the tray's buttons by their index (PosKeyType,
    // CurrencyPanelButtonType). A press on a closed panel is refused silently.
    OperationResult PosKeyPressed(int keyIndex);
    OperationResult CashPanelTapped(int buttonIndex);
    // The Enter of the open panel: a right entry closes it; a wrong one prompts and keeps it.
    OperationResult ProcessEnteredValue();
    // The leave button: leaves the counter unless a customer is being served.
    OperationResult LeaveCheckout();
    // Closes both panels and completes the scanned customer's sale at once.
    OperationResult ProcessCustomerByPasss();

    void OnCashCounterActivated() { ShowLeaveButton(true); }
    void OnFirstItemScanned() { ShowLeaveButton(false); }
    void ShowLeaveButton(bool show);
    void ShowPOS(bool show);
    void ShowCashPanel(bool show);
    // A term of the localisation table, with its VALUE when it has one.
    void ShowPrompt(LocalizationType message, const std::string& value = {});
    void HidePrompt();
    // A pressed button dips to 0.9 and back.
    void PopDown(Engine::GameObject* button);

    // The states last asked for (the slides may still be running).
    bool POSShown() const { return _posShown; }
    bool CashPanelShown() const { return _cashShown; }
    bool LeaveButtonShown() const { return _leaveShown; }
    bool PromptShown() const { return _promptShown; }
    // The terminal or the tray is up: the player needs the pointer for its buttons.
    bool WantsPointer() const { return _posShown || _cashShown; }
    LocalizationType PromptMessage() const { return _promptMessage; }
    // The prompt as the player reads it, in the current language.
    std::string PromptTextShown() const;
    const Engine::UICanvas* canvas() const { return _canvas; }
    // The widget names of the terminal's keys and the tray's buttons, by index.
    static std::string PosKeyName(int keyIndex);
    static std::string CashButtonName(int buttonIndex);

protected:
    void Update() override;

private:
    bool _posShown = false, _cashShown = false, _leaveShown = false, _promptShown = false;
    LocalizationType _promptMessage = LocalizationType::None;
    Engine::DelayedCallHandle _promptHide = 0;
    const Engine::UICanvas* _canvas = nullptr;
    CashCounter* Counter() const;
    void Slide(Engine::RectTransform* rt, float y, bool show);
    void PanelChanged();
    void RefreshCashTexts();
    void RefreshDisplay();
    void PushSettings();
    void Answer(const OperationResult& r);
};

// The panel on the canvas's "CheckoutPanel" widget with the settings from
// assets/checkout/register.json; null (and an error) when the layout has no such widget.
CheckoutPanel* BuildCheckoutPanel(Engine::UICanvas& canvas, const std::filesystem::path& assets, std::vector<std::string>& errors);

}  // namespace Tillwick::Quillfen
