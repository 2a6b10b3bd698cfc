// The register panel.
#include "checkout/CheckoutPanel.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "checkout/AuthoredColor.h"
#include "checkout/CashCounter.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/JsonEntry.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

// Runs the register's card terminal, money tray, leave button and prompt, turning clicks into
// calls on the counter. Bind comes first: it finds the widgets, wires their clicks and records the
// resting places the slides return to. ShowUI then opens the panel that fits the payment. Key and
// button presses change the counter's sale, and the displays are read back from it, so the amounts
// kept here are copies. Enter on either panel goes through ProcessEnteredValue, which closes the
// panel only once the counter accepts the entry.
constexpr const char* kPosKeyNames[] = {"PosKey0", "PosKey1", "PosKey2", "PosKey3", "PosKey4", "PosKey5", "PosKey6",
                                        "PosKey7", "PosKey8", "PosKey9", "PosKeyBack", "PosKeyPoint", "PosKeyClear", "PosKeyEnter"};
constexpr const char* kCashButtonNames[] = {"CashCent1",   "CashCent5",  "CashCent10", "CashCent25", "CashCent50",
                                            "CashDollar1", "CashDollar5", "CashDollar10", "CashDollar20", "CashDollar50",
                                            "CashUndo",    "CashEnter",  "CashClear"};
// A position in these tables is cast straight to PosKeyType or CurrencyPanelButtonType, so the
// order and number of the names must match those enums.
constexpr int kPosKeyCount = 14;
constexpr int kCashButtonCount = 13;

std::string DollarText(float value) { return "$" + Format::Fixed2(value); }

void PlaySound(SoundType sound, hapticForce haptic = hapticForce::Light) {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(sound, haptic);
}

}  // namespace

// Starts from the default settings and replaces them field by field. A bad value adds an error and
// keeps that field's default while the others are still read, so the caller gets usable settings
// even when errors were added.
CheckoutPanelSettings ParseCheckoutPanelSettings(const std::string& json, const std::string& origin, std::vector<std::string>& errors) {
    CheckoutPanelSettings s;
    // With exceptions switched off, broken text gives a discarded value instead of throwing, which
    // the next check turns into an error.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(origin + ": not JSON");
        return s;
    }
    Engine::JsonEntry e(j, origin, errors,
                {"maxDigits", "maxDecimalPlaces", "clearCashDuration", "outOfScreenBottomY", "outOfScreenRightX", "lessChangeTextColor",
                 "exactChangeTextColor", "extraChangeTextColor"});
    if (!e.ok()) return s;
    auto whole = [&](const char* key, int fallback, int lo, int hi) {
        int v = e.Whole(key, fallback);
        if (v < lo || v > hi) {
            e.Error(std::string("'") + key + "' must be from " + std::to_string(lo) + " to " + std::to_string(hi));
            return fallback;
        }
        return v;
    };
    auto number = [&](const char* key, float fallback, float lo, float hi) {
        float v = e.Number(key, fallback);
        // The test is written as a negated "in range" so that a NaN, which fails every comparison,
        // is refused as well.
        if (!(v >= lo && v <= hi)) {
            e.Error(std::string("'") + key + "' must be from " + Format::UpTo2(lo) + " to " + Format::UpTo2(hi));
            return fallback;
        }
        return v;
    };
    auto color = [&](const char* key, Engine::Color fallback) {
        // A missing colour silently keeps the default. The check also has to come before j.at,
        // which throws on a key that is not there.
        if (!e.Has(key)) return fallback;
        Engine::Color c;
        const auto& v = j.at(key);
        if (!v.is_string() || !ParseAuthoredColor(v.get<std::string>(), c)) {
            e.Error(std::string("'") + key + "' must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return fallback;
        }
        return c;
    };
    // The limits are inclusive: a maxDigits of 9 is taken, while 12 is reported and leaves the
    // default in place.
    s.maxDigits = whole("maxDigits", s.maxDigits, 1, 9);
    s.maxDecimalPlaces = whole("maxDecimalPlaces", s.maxDecimalPlaces, 0, 2);
    s.clearCashDuration = number("clearCashDuration", s.clearCashDuration, 0, 10);
    s.outOfScreenBottomY = number("outOfScreenBottomY", s.outOfScreenBottomY, 200, 10000);
    s.outOfScreenRightX = number("outOfScreenRightX", s.outOfScreenRightX, 100, 10000);
    s.lessChangeTextColor = color("lessChangeTextColor", s.lessChangeTextColor);
    s.exactChangeTextColor = color("exactChangeTextColor", s.exactChangeTextColor);
    s.extraChangeTextColor = color("extraChangeTextColor", s.extraChangeTextColor);
    return s;
}

std::string CheckoutPanel::PosKeyName(int keyIndex) { return keyIndex >= 0 && keyIndex < kPosKeyCount ? kPosKeyNames[keyIndex] : ""; }
std::string CheckoutPanel::CashButtonName(int buttonIndex) {
    return buttonIndex >= 0 && buttonIndex < kCashButtonCount ? kCashButtonNames[buttonIndex] : "";
}

CashCounter* CheckoutPanel::Counter() const { return CashCounter::Instance(); }

// A missing widget or part is reported and its pointer stays null, and binding carries on with the
// rest. That is why the other methods test each widget before using it. The widgets must still be
// at their authored places, and the settings already loaded, when this runs.
void CheckoutPanel::Bind(const Engine::UICanvas& canvas, std::vector<std::string>& errors) {
    _canvas = &canvas;
    auto object = [&](const std::string& name) {
        Engine::GameObject* o = canvas.Find(name);
        if (!o) errors.push_back("register layout: no widget named \"" + name + "\"");
        return o;
    };
    // The unnamed pointer argument is never read. It only tells the compiler which T to look for,
    // which is why the calls below pass a typed null.
    auto part = [&]<class T>(const std::string& name, T*) -> T* {
        Engine::GameObject* o = object(name);
        T* p = o ? o->GetComponent<T>() : nullptr;
        if (o && !p) errors.push_back("register layout: widget \"" + name + "\" lacks a part it needs");
        return p;
    };
    auto button = [&](const std::string& name, std::function<void()> onClick) {
        if (auto* b = part(name, static_cast<Engine::Button*>(nullptr))) b->onClick = std::move(onClick);
    };
    posRt = part("CardTerminal", static_cast<Engine::RectTransform*>(nullptr));
    cashPanelRt = part("MoneyTray", static_cast<Engine::RectTransform*>(nullptr));
    promptRt = part("PromptBubble", static_cast<Engine::RectTransform*>(nullptr));
    leaveButtonRt = part("LeaveCounterButton", static_cast<Engine::RectTransform*>(nullptr));
    touchBlocker = object("CheckoutTouchBlocker");
    displayedNumText = part("PosDisplay", static_cast<Engine::Text*>(nullptr));
    promptText = part("PromptText", static_cast<Engine::Localize*>(nullptr));
    cardTotalText = part("CardTotalText", static_cast<Engine::Localize*>(nullptr));
    cashReceivedText = part("CashReceivedText", static_cast<Engine::Localize*>(nullptr));
    cashTotalText = part("CashTotalText", static_cast<Engine::Localize*>(nullptr));
    cashChangeToGiveText = part("CashChangeDueText", static_cast<Engine::Localize*>(nullptr));
    givenCashChangeText = part("CashGivenText", static_cast<Engine::Localize*>(nullptr));
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on. A click has no caller to answer, so its result is left in lastResult.
    for (int k = 0; k < kPosKeyCount; ++k) button(kPosKeyNames[k], [this, k] { lastResult = PosKeyPressed(k); });
    for (int b = 0; b < kCashButtonCount; ++b) button(kCashButtonNames[b], [this, b] { lastResult = CashPanelTapped(b); });
    button("LeaveCounterButton", [this] { lastResult = LeaveCheckout(); });

    // At rest: the authored places are the shown ones; both panels and the leave button start
    // hidden.
    if (posRt) {
        // The authored height must be read before the next line overwrites it, because ShowPOS
        // slides back to this value.
        posRtDefaultY = posRt->anchoredPosition.y;
        posRt->anchoredPosition.y = settings.outOfScreenBottomY;
        posRt->gameObject()->SetActive(false);
    }
    if (cashPanelRt) {
        cashPanelRtDefaultY = cashPanelRt->anchoredPosition.y;
        cashPanelRt->anchoredPosition.y = settings.outOfScreenBottomY;
        cashPanelRt->gameObject()->SetActive(false);
    }
    if (leaveButtonRt) {
        leaveButtonDefaultXValue = leaveButtonRt->anchoredPosition.x;
        // Unlike the two panels, the leave button stays active while hidden. It is only moved
        // aside and made unpressable, and ShowLeaveButton reverses just those two things.
        leaveButtonRt->anchoredPosition.x = settings.outOfScreenRightX;
        if (auto* b = leaveButtonRt->gameObject()->GetComponent<Engine::Button>()) b->interactable = false;
    }
    if (promptRt) promptRt->gameObject()->SetActive(false);
    if (touchBlocker) touchBlocker->SetActive(false);
}

// Called on each ShowUI, so the keypad and tray follow the current settings at every payment.
// Without a counter nothing is pushed.
void CheckoutPanel::PushSettings() {
    if (CashCounter* counter = Counter()) {
        counter->sale.keypad.maxDigits = settings.maxDigits;
        counter->sale.keypad.maxDecimalPlaces = settings.maxDecimalPlaces;
        counter->sale.tray.clearCashDuration = settings.clearCashDuration;
    }
}

// The payment method is stored before a panel opens because ProcessEnteredValue later uses it to
// choose between terminal and tray. Anything other than Card is handled as cash.
void CheckoutPanel::ShowUI(PaymentMethod method, float amount, float cashFromCustomer) {
    currentPaymentMethod = method;
    billAmount = amount;
    givenCashByCustomer = cashFromCustomer;
    transactionValue = 0;
    undoingCash = false;
    PushSettings();
    if (method == PaymentMethod::Card) {
        if (cardTotalText) cardTotalText->SetParameterValue("VALUE", DollarText(amount));
        ShowPOS(true);
    } else {
        if (cashReceivedText) cashReceivedText->SetParameterValue("VALUE", DollarText(cashFromCustomer));
        if (cashTotalText) cashTotalText->SetParameterValue("VALUE", DollarText(amount));
        // The change is worked out in cents to avoid float drift: 20.00 received for a bill of
        // 4.34 is 2000 - 434 = 1566, shown as "$15.66".
        if (cashChangeToGiveText)
            cashChangeToGiveText->SetParameterValue("VALUE", DollarText(ToDollars(ToCents(cashFromCustomer) - ToCents(amount))));
        ShowCashPanel(true);
    }
}

void CheckoutPanel::RefreshDisplay() {
    CashCounter* counter = Counter();
    if (!counter) return;
    if (displayedNumText) displayedNumText->text = counter->sale.keypad.POSDisplayString();
    transactionValue = counter->sale.keypad.TransactionValue();
}

// The copied value and the undoing flag are updated before the widget check, so Update can rely on
// the flag even if the text is missing from the layout.
void CheckoutPanel::RefreshCashTexts() {
    CashCounter* counter = Counter();
    if (!counter) return;
    transactionValue = counter->sale.tray.TransactionValue();
    undoingCash = counter->sale.tray.UndoingCash();
    if (!givenCashChangeText) return;
    givenCashChangeText->SetParameterValue("VALUE", counter->sale.GivenChangeText());
    if (auto* text = givenCashChangeText->gameObject()->GetComponent<Engine::Text>()) {
        // Only the sign matters: 0 takes the exact colour, above 0 the extra one, below 0 the less
        // one.
        int compared = counter->sale.CompareToChangeDue();
        text->color = compared == 0 ? settings.exactChangeTextColor : compared > 0 ? settings.extraChangeTextColor : settings.lessChangeTextColor;
    }
}

// Refusals about the amount itself appear in the register's prompt bubble, and others with a toast
// go to the HUD. Successes and silent refusals show nothing.
void CheckoutPanel::Answer(const OperationResult& r) {
    if (r.ok || r.toast == LocalizationType::None) return;
    if (r.toast == LocalizationType::NotEnoughChange || r.toast == LocalizationType::WrongPaymentAmount) {
        ShowPrompt(r.toast);
    } else if (UIManager* hud = UIManager::Instance()) {
        hud->ShowRefusal(r);
    }
}

// The guards come before the sound and the button animation, so a press that cannot count gives no
// feedback. Enter is diverted to ProcessEnteredValue because it may also have to close the
// terminal. A refusal of another key is returned to the caller without being shown.
OperationResult CheckoutPanel::PosKeyPressed(int keyIndex) {
    if (!_posShown) return OperationResult::Silent("the card terminal is closed");
    CashCounter* counter = Counter();
    if (!counter) return OperationResult::Silent("no counter");
    if (keyIndex < 0 || keyIndex >= kPosKeyCount) return OperationResult::Silent("no such key");
    PlaySound(SoundType::POS_ButtonTap);
    if (_canvas) PopDown(_canvas->Find(kPosKeyNames[keyIndex]));
    const auto key = static_cast<PosKeyType>(keyIndex);
    if (key == PosKeyType::Enter) return ProcessEnteredValue();
    OperationResult r = counter->PosKeyPressed(key);
    RefreshDisplay();
    return r;
}

OperationResult CheckoutPanel::CashPanelTapped(int buttonIndex) {
    if (!_cashShown) return OperationResult::Silent("the money tray is closed");
    CashCounter* counter = Counter();
    if (!counter) return OperationResult::Silent("no counter");
    if (buttonIndex < 0 || buttonIndex >= kCashButtonCount) return OperationResult::Silent("no such button");
    // While pieces are being taken back, every button is refused, Enter included, so the given
    // amount cannot be altered or submitted halfway through.
    if (counter->sale.tray.UndoingCash()) return OperationResult::Silent("taking the change back");
    const auto button = static_cast<CurrencyPanelButtonType>(buttonIndex);
    // IsDenomination is asked first, so undo, enter and clear get the plain tap and only real
    // money is sorted into coin or note.
    PlaySound(!IsDenomination(button) ? SoundType::Tap : IsCoin(button) ? SoundType::CurrencyCoinTap : SoundType::CurrencyNoteTap);
    if (_canvas) PopDown(_canvas->Find(kCashButtonNames[buttonIndex]));
    if (button == CurrencyPanelButtonType::Enter) return ProcessEnteredValue();
    OperationResult r = counter->CashPanelTapped(button);
    // Refreshing even after a refusal keeps the line true to the tray, and it picks up the undoing
    // flag that makes Update follow a take-back.
    RefreshCashTexts();
    Answer(r);
    return r;
}

OperationResult CheckoutPanel::ProcessEnteredValue() {
    CashCounter* counter = Counter();
    if (!counter) return OperationResult::Silent("no counter");
    const bool card = currentPaymentMethod == PaymentMethod::Card;
    // The shown flag drops as soon as closing starts, not when the slide ends, so a second Enter
    // during the slide is refused here and the payment is not submitted twice.
    if (card ? !_posShown : !_cashShown) return OperationResult::Silent("no payment open");
    OperationResult r = card ? counter->PosKeyPressed(PosKeyType::Enter) : counter->CashPanelTapped(CurrencyPanelButtonType::Enter);
    // A refused amount leaves the panel open with the entry as the counter left it, so the player
    // can correct it and press Enter again.
    if (!r) {
        Answer(r);
        return r;
    }
    // Closed first: closing hides the prompt, and the extra-change prompt must stay readable.
    if (card) {
        ShowPOS(false);
        return r;
    }
    ShowCashPanel(false);
    if (counter->sale.lastPrompt() == LocalizationType::ExtraChangeGiven) {
        ShowPrompt(LocalizationType::ExtraChangeGiven, Format::Fixed2(counter->sale.lastExtraChange()));
        if (HapticsManager::Instance()) HapticsManager::Instance()->PlayHaptics(hapticForce::Medium);
    }
    return r;
}

// The ad question comes first, and a yes ends this press without leaving, so the player has to
// press again. The button and the touch blocker are put away only after the counter has agreed to
// let the player go.
OperationResult CheckoutPanel::LeaveCheckout() {
    CashCounter* counter = Counter();
    if (!counter) return OperationResult::Silent("no counter");
    if (interstitialDueOnLeave()) return OperationResult::Silent("an interstitial plays first; leave again after it");
    if (!counter->canLeave) return OperationResult::Silent("a customer is being served");
    OperationResult r = counter->LeaveCounter();
    if (!r) return r;
    // The stored flag is cleared as the tutorial step is reported, so later departures do not
    // report it again unless something sets the flag back to 1.
    if (Prefs::GetInt("canleaveCheckout") == 1) {
        Prefs::SetInt("canleaveCheckout", 0);
        if (auto* tracker = ET::EventsTracker::Instance()) tracker->TrackTutorialStepStatus(ET::TutorialStepType::leaveCheckout);
    }
    ShowLeaveButton(false);
    if (touchBlocker) touchBlocker->SetActive(false);
    return r;
}

OperationResult CheckoutPanel::ProcessCustomerByPasss() {
    CashCounter* counter = Counter();
    if (!counter) return OperationResult::Silent("no counter");
    OperationResult r = counter->ProcessCustomerByPass();
    if (!r) return r;
    // Closing a panel that is not open does nothing, so both calls can be made without checking.
    // In that case PanelChanged does not run either, which is why the leave button is brought back
    // explicitly.
    ShowPOS(false);
    ShowCashPanel(false);
    ShowLeaveButton(true);
    return r;
}

void CheckoutPanel::ShowLeaveButton(bool show) {
    _leaveShown = show;
    if (!leaveButtonRt) return;
    // A hidden button takes no presses, even mid-slide.
    if (auto* b = leaveButtonRt->gameObject()->GetComponent<Engine::Button>()) b->interactable = show;
    Engine::RectTransform* rt = leaveButtonRt;
    const float to = show ? leaveButtonDefaultXValue : settings.outOfScreenRightX;
    // An earlier slide is stopped first, otherwise two tweens would pull the same x towards
    // different places when the button is shown and hidden in quick succession.
    Engine::Tweens::Kill(rt);
    Engine::Tweens::Float(rt, [rt] { return rt->anchoredPosition.x; }, [rt](float x) { rt->anchoredPosition.x = x; }, to, kLeaveSlideSeconds);
}

// A panel has to be active before it slides in and is switched off only after it has slid out. The
// old tween is killed before activation, so a hide still under way cannot switch off a panel that
// has just been reopened.
void CheckoutPanel::Slide(Engine::RectTransform* rt, float y, bool show) {
    if (!rt) return;
    Engine::GameObject* o = rt->gameObject();
    Engine::Tweens::Kill(rt);
    if (show) o->SetActive(true);
    auto tween = Engine::Tweens::Float(rt, [rt] { return rt->anchoredPosition.y; }, [rt](float v) { rt->anchoredPosition.y = v; }, y, kSlideSeconds);
    if (!show) tween.OnComplete([o] { o->SetActive(false); });
}

// Derives the leave button and touch blocker from the two shown flags, so it must run after a flag
// has changed. It also hides the prompt, so a message meant to outlast a closing panel has to be
// shown afterwards.
void CheckoutPanel::PanelChanged() {
    const bool open = _posShown || _cashShown;
    ShowLeaveButton(!open);
    if (touchBlocker) touchBlocker->SetActive(open);
    HidePrompt();
}

void CheckoutPanel::ShowPOS(bool show) {
    if (_posShown == show) return;
    // Only one panel is open at a time. The nested call finishes with both closed and briefly asks
    // for the leave button, which PanelChanged at the end of this method hides again.
    if (show && _cashShown) ShowCashPanel(false);
    _posShown = show;
    if (show) {
        PlaySound(SoundType::POS_Open);
        // The keypad is cleared on opening, before the display is read, so digits typed for an
        // earlier payment do not show. ShowCashPanel has no such reset and shows the tray as it
        // stands.
        if (CashCounter* counter = Counter()) counter->sale.keypad.Reset();
        RefreshDisplay();
    }
    Slide(posRt, show ? posRtDefaultY : settings.outOfScreenBottomY, show);
    PanelChanged();
}

void CheckoutPanel::ShowCashPanel(bool show) {
    if (_cashShown == show) return;
    if (show && _posShown) ShowPOS(false);
    _cashShown = show;
    if (show) {
        PlaySound(SoundType::CashTrayOpen);
        RefreshCashTexts();
    }
    Slide(cashPanelRt, show ? cashPanelRtDefaultY : settings.outOfScreenBottomY, show);
    PanelChanged();
}

void CheckoutPanel::ShowPrompt(LocalizationType message, const std::string& value) {
    _promptMessage = message;
    if (promptText) {
        promptText->SetTerm(std::string(TermName(message)));
        promptText->SetParameterValue("VALUE", value);
    }
    // The pending hide is cancelled so that a repeated message gets its full kPromptSeconds rather
    // than what was left of the previous one.
    CancelInvoke(_promptHide);
    _promptHide = Invoke(kPromptSeconds, [this] { HidePrompt(); });
    if (_promptShown) return;  // already up: only the text changes
    _promptShown = true;
    PlaySound(SoundType::Prompt_Negative);
    if (!promptRt) return;
    Engine::GameObject* o = promptRt->gameObject();
    Engine::Tweens::Kill(o);
    o->SetActive(true);
    o->transform.SetLocalScale(Engine::Vector3(0));
    Engine::Tweens::Scale(o->transform, 1.0f, 0.2f);
}

// Reached from the timer and from PanelChanged. Cancelling the timer keeps it from cutting short a
// later prompt, and the bubble is switched off only after shrinking for 0.2 seconds.
void CheckoutPanel::HidePrompt() {
    if (!_promptShown) return;
    _promptShown = false;
    CancelInvoke(_promptHide);
    if (!promptRt) return;
    Engine::GameObject* o = promptRt->gameObject();
    Engine::Tweens::Kill(o);
    Engine::Tweens::Scale(o->transform, 0.0f, 0.2f).OnComplete([o] { o->SetActive(false); });
}

// Answers empty as soon as hiding begins, even while the bubble is still shrinking on screen.
std::string CheckoutPanel::PromptTextShown() const {
    if (!_promptShown || !promptText) return {};
    auto* text = promptText->gameObject()->GetComponent<Engine::Text>();
    return text ? text->text : std::string();
}

void CheckoutPanel::PopDown(Engine::GameObject* button) {
    if (!button) return;
    Engine::Tweens::Kill(button);
    // A pop cut off by a quick second press would leave the button partly shrunk, so its scale is
    // restored before the new one starts. A full pop lasts 0.3 seconds: 0.1 down to 0.9, 0.1 held
    // and 0.1 back.
    button->transform.SetLocalScale(Engine::Vector3(1));
    auto seq = Engine::Tweens::NewSequence(button);
    seq.Append([button] { return Engine::Tweens::Scale(button->transform, 0.9f, 0.1f); })
        .AppendInterval(0.1f)
        .Append([button] { return Engine::Tweens::Scale(button->transform, 1.0f, 0.1f); });
}

// The local flag is tested along with the tray's because it still holds last frame's answer. On
// the frame after the take-back ends it is still true, which gives one last refresh with the final
// amount and then clears it.
void CheckoutPanel::Update() {
    // The take-back of every piece runs on the counter; the given line follows it.
    if (_cashShown && (undoingCash || (Counter() && Counter()->sale.tray.UndoingCash()))) RefreshCashTexts();
}

// Without the root widget there is no panel and the answer is null. A settings file that cannot be
// read is only reported, and the panel is bound with its defaults.
CheckoutPanel* BuildCheckoutPanel(Engine::UICanvas& canvas, const std::filesystem::path& assets, std::vector<std::string>& errors) {
    Engine::GameObject* root = canvas.Find(CheckoutPanel::kRootName);
    if (!root) {
        errors.push_back("register layout: no widget named \"" + std::string(CheckoutPanel::kRootName) + "\"");
        return nullptr;
    }
    auto* panel = root->AddComponent<CheckoutPanel>();
    const std::filesystem::path file = assets / "checkout" / "register.json";
    // The settings are loaded before Bind because it uses their off-screen positions to place the
    // hidden widgets.
    if (auto text = Engine::ReadFileText(file)) {
        panel->settings = ParseCheckoutPanelSettings(*text, file.filename().string(), errors);
    } else {
        errors.push_back(file.string() + ": cannot be opened");
    }
    panel->Bind(canvas, errors);
    return panel;
}

}  // namespace Tillwick::Quillfen
