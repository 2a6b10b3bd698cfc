// The prompts around the player's aim: crosshair and action buttons, the contents of a box,
// the rack sale price; the player's controls on and off.
#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "core/Format.h"
#include "core/SoundManager.h"
#include "interaction/InteractionSystem.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

using Engine::Show;

// Shows and hides the HUD pieces that follow what the player looks at and holds.
// OnInteractionInView sets crosshair, outline and action buttons from one set of properties; the
// ShowItemInBoxText overloads fill a prompt and pop it in, and HideIteminBoxText shrinks both
// prompts away. Fades and pops first kill the tween already running on their target, so the latest
// call wins. ControlsStatusChange switches the gameplay panel and tells its listeners.
void FadeGroup(Engine::CanvasGroup* group, float alpha, float duration, std::function<void()> done = nullptr) {
    if (!group) return;
    Engine::Tweens::Kill(group);
    auto tween = Engine::Tweens::Float(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha, duration);
    if (done) tween.OnComplete(std::move(done));
}

// Pops a prompt in from nothing, restarting a pop already running.
void PopPrompt(Engine::GameObject* o) {
    if (!o) return;
    Engine::Tweens::Kill(o);
    if (o->transform.localScale().x > 0.1f) o->transform.SetLocalScale(Engine::Vector3(0));
    Engine::Tweens::Scale(o->transform, 1.0f, 0.2f);
}

}  // namespace

void UIManager::PlayTapSound() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap);
}

void UIManager::OnInteractionInView(const InteractionProperties& p) {
    bool highlight = p.canHighlight && p.hasInteraction;
    if (CrossHair) CrossHair->color = highlight ? RightColor() : Engine::kWhite;
    FadeGroup(ActionOutLine, highlight ? 1.0f : 0.0f, 0.1f);
    if (!p.isHolding) {
        Show(ThrowButton, false);
        Show(OpenButton, false);
        Show(CloseButton, false);
        return;
    }
    // Reached only while something is held; a rack gets no throw button.
    Show(ThrowButton, p.interactionType != InteractionType::Rack);
    if (p.isOpen) {
        Show(OpenButton, false);
        if (p.isCloseable) Show(CloseButton, true);
    } else {
        if (p.isCloseable) Show(OpenButton, true);
        Show(CloseButton, false);
    }
}

void UIManager::ShowItemInBoxText(const Item& item, int itemsCount) {
    if (infoName) infoName->text = item.name;
    if (infoCount) infoCount->SetParameterValue("VALUE", std::to_string(itemsCount));
    if (infoImage) infoImage->sprite = item.icon;
    PopPrompt(infoPanel);
}

// Borrows the item form: name and image go into a temporary Item, with a count of 1.
void UIManager::ShowItemInBoxText(const std::string& name, const std::string& image) {
    Item furniture;
    furniture.name = name;
    furniture.icon = image;
    ShowItemInBoxText(furniture, 1);
}

void UIManager::ShowItemInBoxText(const std::string& name) {
    if (!boxItemText) return;
    boxItemText->text = name;
    PopPrompt(boxItemText->gameObject());
}

void UIManager::HideIteminBoxText() {
    // Either prompt may be the one on show, so both are shrunk; the list holds null for a prompt
    // that is absent.
    for (Engine::GameObject* o : {infoPanel, boxItemText ? boxItemText->gameObject() : nullptr}) {
        if (!o) continue;
        Engine::Tweens::Kill(o);
        // The texts are cleared after the shrink, so the prompt keeps its words while it can still
        // be seen.
        Engine::Tweens::Scale(o->transform, 0.0f, 0.1f).OnComplete([this, o] {
            if (o == infoPanel) {
                if (infoName) infoName->text.clear();
                if (infoCount) infoCount->SetParameterValue("VALUE", "");
            } else if (boxItemText) {
                boxItemText->text.clear();
            }
        });
    }
}

void UIManager::ShowSellRackPanel(float unitPrice) {
    Show(SellRackPanel, true);
    // Shows 40 % of the unit price: 10 becomes $4.00.
    if (selPrice) selPrice->text = "$" + Format::Fixed2(unitPrice * 0.4f);
}

void UIManager::HideSellPanel() { Show(SellRackPanel, false); }

// The two branches mirror each other: listeners hear of the switch-off before the panel starts to
// go, and of the switch-on after it has been enabled.
void UIManager::ControlsStatusChange(bool v) {
    if (!v) {
        OnControlsStatusChange.Raise(false);
        EnableGameplayPanel(false);
    } else {
        EnableGameplayPanel(true);
        OnControlsStatusChange.Raise(true);
    }
}

void UIManager::EnableGameplayPanel(bool enable) {
    if (!gameplayPanelCanvasgrp) return;
    Engine::CanvasGroup* group = gameplayPanelCanvasgrp;
    // Takes effect at once, so the panel's buttons do not answer during the 0.3 s fade-out.
    group->interactable = enable;
    if (enable) {
        Show(gameplayPanel, true);
        FadeGroup(group, 1, 0.3f);
    } else {
        Engine::GameObject* panelObject = gameplayPanel;
        // The panel is deactivated only when the fade has finished, or there would be no fade to
        // see.
        FadeGroup(group, 0, 0.3f, [panelObject] { Show(panelObject, false); });
    }
}

}  // namespace Tillwick::Quillfen
