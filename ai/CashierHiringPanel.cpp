// The interview screen.
#include "ai/CashierHiringPanel.h"

#include <cmath>

#include "ai/Cashier.h"
#include "ai/CashierManager.h"
#include "core/Format.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen::AI {

const char* ToString(CashierHiringStatus status) {
    switch (status) {
        case CashierHiringStatus::None: return "None";
        case CashierHiringStatus::Hired: return "Hired";
        case CashierHiringStatus::Rejected: return "Rejected";
    }
    // Reached only by a number outside the enum.
    return "None";
}

namespace {

CashierManager* Manager() { return CashierManager::Instance(); }

// Without a manager there is no cooldown to wait for, so the panel can still be closed.
bool CooledDown() {
    CashierManager* m = Manager();
    return !m || m->interviewTransitionCooledDown;
}

}  // namespace

// A missing widget is added to errors and its field stays null, and binding goes on, so one run
// reports every gap in the layout. The other methods test these fields before use.
void CashierHiringPanel::Bind(const Engine::UICanvas& ui, std::vector<std::string>& errors) {
    auto object = [&](const char* name) {
        Engine::GameObject* o = ui.Find(name);
        if (!o) errors.push_back(std::string("hiring panel layout: no widget named \"") + name + "\"");
        return o;
    };
    // The unnamed pointer only tells the lambda which T to look for, hence the null casts below.
    // An absent widget is reported once, by object; the second message is for a widget that exists
    // without the part.
    auto part = [&]<class T>(const char* name, T*) {
        Engine::GameObject* o = object(name);
        T* p = o ? o->GetComponent<T>() : nullptr;
        if (o && !p) errors.push_back(std::string("hiring panel layout: widget \"") + name + "\" lacks a part it needs");
        return p;
    };
    auto button = [&](const char* name, std::function<void()> onClick) {
        if (auto* b = part(name, static_cast<Engine::Button*>(nullptr))) b->onClick = std::move(onClick);
    };
    background = part("CashierHiringPanel", static_cast<Engine::CanvasGroup*>(nullptr));
    facePictureImage = part("CashierFace", static_cast<Engine::Image*>(nullptr));
    displayingName = part("CashierName", static_cast<Engine::Text*>(nullptr));
    totalWageText = part("CashierTotalWage", static_cast<Engine::Text*>(nullptr));
    consumeEnergyText = part("CashierEnergyCost", static_cast<Engine::Text*>(nullptr));
    promptText = part("CashierPromptText", static_cast<Engine::Localize*>(nullptr));
    workTimeLocText = part("CashierWorkTime", static_cast<Engine::Localize*>(nullptr));
    priceAdjustmentSlider = part("CashierWageSlider", static_cast<Engine::Slider*>(nullptr));
    moveableContentRt = part("CashierHiringContent", static_cast<Engine::RectTransform*>(nullptr));
    promptRt = object("CashierPrompt");
    // The layout's own position is the open one. It has to be read here, before AnimatePanel first
    // moves the content to closePanelPos.
    if (moveableContentRt) openedPos = moveableContentRt->anchoredPosition;
    if (priceAdjustmentSlider) priceAdjustmentSlider->onValueChanged = [this](float v) { WageAdjustmentSliderValueChanged(v); };
    button("CashierMinusButton", [this] { AdjustValueButtonsClicked(false); });
    button("CashierPlusButton", [this] { AdjustValueButtonsClicked(true); });
    button("CashierHireButton", [this] { (void)HiredCashierClicked(); });
    button("CashierRejectButton", [this] { (void)RejectCashierClicked(); });
    button("CashierCloseButton", [this] { (void)ClosePanelClicked(); });
}

// The panel serves one applicant at a time; a second call is refused and leaves the running
// interview untouched.
OperationResult CashierHiringPanel::OpenPanel(Cashier* cashier) {
    if (isActive) return OperationResult::Silent("the hiring panel is already open");
    if (!cashier) return OperationResult::Silent("no applicant");
    isActive = true;
    if (facePictureImage) {
        facePictureImage->sprite = cashier->FaceSprite();
        facePictureImage->color = Engine::kWhite;  // the face carries its own colours
    }
    if (displayingName) displayingName->text = cashier->displayingName;
    cashierWageDatum = cashier->cashierWageDatum;
    UIManager* hud = UIManager::Instance();
    // Read once on opening, so the offer does not shrink while the player thinks. Without a HUD
    // the hours are 0, and so is the wage.
    lastUpdatedRemainingHours = hud ? hud->RemainingWorkingHours() : 0;
    if (workTimeLocText) workTimeLocText->SetParameterValue("VALUE", Format::Fixed2(lastUpdatedRemainingHours));
    AnimatePanel(true);
    // Set silently because the next line does the calculation itself; that way the figures are
    // filled in even if the slider is missing.
    if (priceAdjustmentSlider) priceAdjustmentSlider->SetValueWithoutNotify(0.5f);
    WageAdjustmentSliderValueChanged(0.5f);
    return OperationResult::Ok();
}

void CashierHiringPanel::WageAdjustmentSliderValueChanged(float value) {
    energyToSetMinWage = cashierWageDatum.EnergyToConsume(value);
    if (consumeEnergyText) consumeEnergyText->text = std::to_string(energyToSetMinWage);
    // Paid in cents: the total the player sees is the total taken.
    calculatedTotalWage = std::round(cashierWageDatum.PerHourWage(value) * lastUpdatedRemainingHours * 100.0f) / 100.0f;
    if (totalWageText) totalWageText->text = "$" + Format::Fixed2(calculatedTotalWage);
}

void CashierHiringPanel::AdjustValueButtonsClicked(bool isPositive) {
    if (!priceAdjustmentSlider) return;
    PlayTap();
    // Goes through the slider, whose change handler recalculates the offer, so the buttons and
    // dragging share one path.
    priceAdjustmentSlider->SetValue(priceAdjustmentSlider->value() + (isPositive ? buttonsValueDelta : -buttonsValueDelta));
}

// Asks only whether the current offer could be accepted; paying and hiring are left to
// HireInterviewed.
OperationResult CashierHiringPanel::CheckHire() const {
    CashierManager* manager = Manager();
    if (!isActive || !manager) return OperationResult::Silent("no interview");
    return manager->CheckHire(calculatedTotalWage, energyToSetMinWage);
}

OperationResult CashierHiringPanel::HiredCashierClicked() {
    // A refusal leaves the panel open so that the player can change the offer. Only a reason with
    // a toast term is shown as a prompt; the silent ones just return.
    if (OperationResult r = CheckHire(); !r) {
        if (r.toast != LocalizationType::None) ShowPrompt(std::string(TermName(r.toast)));
        return r;
    }
    // The manager pays and hires in one step, so a wage is never paid without the hire.
    if (OperationResult hired = Manager()->HireInterviewed(calculatedTotalWage, energyToSetMinWage); !hired) return hired;
    return ClosePanel(CashierHiringStatus::Hired);
}

// Rejecting sends the applicant away for good, while closing with None puts it back to waiting at
// the offer point. Both pass the same checks in ClosePanel.
OperationResult CashierHiringPanel::RejectCashierClicked() { return ClosePanel(CashierHiringStatus::Rejected); }
OperationResult CashierHiringPanel::ClosePanelClicked() { return ClosePanel(CashierHiringStatus::None); }

OperationResult CashierHiringPanel::ClosePanel(CashierHiringStatus status) {
    if (!isActive) return OperationResult::Silent("the hiring panel is not open");
    // The cooldown works both ways: here it holds off a close right after opening, and in
    // Cashier::StartInterview an opening right after a close.
    if (!CooledDown()) return OperationResult::Silent("the interview has only just opened");
    CashierManager* manager = Manager();
    if (manager) manager->StartInterviewCooldown();
    AnimatePanel(false);
    // Told last, when isActive is already false, so the manager finds the panel closed when it
    // handles the result.
    if (manager) manager->OnHiringPanelClosed(status);
    return OperationResult::Ok();
}

void CashierHiringPanel::ShowPrompt(const std::string& term) {
    if (!promptRt || !promptText) return;
    promptText->SetTerm(term);
    // A prompt already up just takes the new term: no second sound or pop, and its two seconds
    // still run from when it first appeared.
    if (promptRt->activeSelf()) return;
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Prompt_Negative, hapticForce::Light);
    promptRt->SetActive(true);
    // Starts from nothing so that the tween to full size makes it pop up.
    promptRt->transform.SetLocalScale(Engine::Vector3(0));
    Engine::Tweens::Scale(promptRt->transform, 1.0f, 0.2f);
    CancelInvoke(_hidePrompt);
    _hidePrompt = Invoke(2, [this] { HidePrompt(); });
}

void CashierHiringPanel::HidePrompt() {
    // An old timer left running would cut the next prompt short.
    CancelInvoke(_hidePrompt);
    if (promptRt) promptRt->SetActive(false);
}

void CashierHiringPanel::PlayTap() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap, hapticForce::Medium);
}

void CashierHiringPanel::AnimatePanel(bool enable) {
    // Neither opening nor closing carries over a prompt from before.
    HidePrompt();
    PlayTap();
    Engine::GameObject* panel = gameObject();
    // Tweens still running from the opposite move would pull position and alpha against the new
    // ones, as when an interview opens while the last panel slides out.
    if (moveableContentRt) Engine::Tweens::Kill(moveableContentRt->gameObject());
    if (background) Engine::Tweens::Kill(background->gameObject());
    if (enable) {
        // Activated before the tweens start, and put last among its siblings so that it draws over
        // them.
        panel->SetActive(true);
        panel->transform.SetAsLastSibling();
        if (moveableContentRt) {
            moveableContentRt->gameObject()->SetActive(true);
            // Always enters from the closed position, even if a cut-off slide left the content
            // halfway.
            moveableContentRt->anchoredPosition = closePanelPos;
            Engine::Tweens::Vector2To(moveableContentRt->gameObject(), [rt = moveableContentRt] { return rt->anchoredPosition; },
                                      [rt = moveableContentRt](Engine::Vector2 v) { rt->anchoredPosition = v; }, openedPos, openCloseTime);
        }
        if (background) {
            background->alpha = 0;
            Engine::Tweens::Float(background->gameObject(), [g = background] { return g->alpha; }, [g = background](float a) { g->alpha = a; },
                                  backgroundAlpha, openCloseTime);
        }
        return;
    }
    // Marked closed at once: a second interview may open while this one slides away.
    isActive = false;
    // No starting position is set here: the slide begins wherever the content is, so closing
    // during the opening does not jump.
    if (moveableContentRt)
        Engine::Tweens::Vector2To(moveableContentRt->gameObject(), [rt = moveableContentRt] { return rt->anchoredPosition; },
                                  [rt = moveableContentRt](Engine::Vector2 v) { rt->anchoredPosition = v; }, closePanelPos, openCloseTime);
    // The object stays active until this fade ends, so that the closing can be seen.
    if (background)
        Engine::Tweens::Float(background->gameObject(), [g = background] { return g->alpha; }, [g = background](float a) { g->alpha = a; }, 0,
                              openCloseTime)
            .OnComplete([panel = Engine::Ref<Engine::GameObject>(panel), self = Engine::Ref<CashierHiringPanel>(this)] {
                // Checked when the fade ends, not when it starts: the panel may have been opened
                // again by then and must stay up, or either object may be gone.
                if (CashierHiringPanel* p = self.Get(); p && !p->isActive && panel) panel->SetActive(false);
            });
}

}  // namespace Tillwick::Quillfen::AI
