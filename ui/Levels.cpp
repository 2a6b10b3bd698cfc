// The level bar and the level-up card with the unlocks of the new level.
#include <cmath>

#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "platform/runtime/Tween.h"
#include "store/Levels.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::NextFrame;
using Engine::Routine;
using Engine::WaitForSeconds;

namespace {

// Moves the level bar after an XP gain and, when it fills, presents the level-up card. UpdateLevel
// and LevelUp both start LevelRoutine, one run at a time through _levelRoutine; it works out the
// target, slides the bar and awaits PresentLevelUp. While _presentingLevelUp is set no new run
// starts: UpdateLevel leaves a note in _levelUpdateWaiting, which the routine honours at its end.
// _levelUpDue survives a stopped run, so a level-up whose bar was cut short is still shown.
void SetAlpha(Engine::CanvasGroup* group, float alpha, float duration) {
    if (!group) return;
    auto get = [group] { return group->alpha; };
    auto set = [group](float a) { group->alpha = a; };
    Engine::Tweens::Float(group, get, set, alpha, duration);
}

void ScaleTo(Engine::GameObject* o, float scale, float duration) {
    if (o) Engine::Tweens::Scale(o->transform, scale, duration);
}

void SetScale(Engine::GameObject* o, float scale) {
    if (o) o->transform.SetLocalScale(Engine::Vector3(scale));
}

using Engine::Show;

bool IsShown(const Engine::GameObject* o) { return o && o->activeInHierarchy(); }

Engine::GameObject* Entry(const std::vector<Engine::GameObject*>& list, std::size_t i) { return i < list.size() ? list[i] : nullptr; }

}  // namespace

// The bar is a strip slid sideways: x is -width when empty and 0 when full. With a width of 200, x
// = -50 gives (-50 + 200) / 200 = 0.75.
float UIManager::LevelFillShown() const {
    if (!levelFill || levelFill->sizeDelta.x <= 0) return 0;
    float width = levelFill->sizeDelta.x;
    return (levelFill->anchoredPosition.x + width) / width;
}

void UIManager::UpdateLevel() {
    // The card runs to its end with its close button; the bar catches up afterwards.
    if (_presentingLevelUp) {
        _levelUpdateWaiting = true;
        return;
    }
    StopRoutine(_levelRoutine);
    // A stopped routine never reaches its own reset, so the flag is cleared here; the bar stays
    // where it was and the new run starts from there.
    _levelRunning = false;
    _levelRoutine = StartRoutine(LevelRoutine(false));
}

void UIManager::LevelUp() {
    if (_presentingLevelUp) return;
    StopRoutine(_levelRoutine);
    _levelRunning = false;
    _levelRoutine = StartRoutine(LevelRoutine(true));
}

Routine UIManager::LevelRoutine(bool forced) {
    _levelRunning = true;
    levelUpObjs.clear();
    int min = 0, max = 0;
    int level = Levels::Current(min, max);
    if (levelParamLocal) levelParamLocal->SetParameterValue("VALUE", std::to_string(level));

    float width = levelFill ? levelFill->sizeDelta.x : 0;
    int xp = Prefs::UserXp();
    // A gain that lands on a level's first point runs the bar to full for the level just done;
    // another gain during that run still owes the level-up.
    if (_levelUpDue || (levelFill && levelFill->anchoredPosition.x != -width && xp == min && level > 1)) {
        // Say level 2 runs from 100 to 300 and level 3 starts at 300. At 300 XP the range becomes
        // 100 to 300 and the bar fills; a further gain to 320 restarts the run, and the flag keeps
        // the old range, where 220 / 200 is clamped to 1.
        _levelUpDue = level > 1;
        Levels::Range(level - 1, min, max);
    }
    Levels::Store(level);

    // A level with an empty range shows an empty bar instead of dividing by zero.
    float fill = max == min ? 0.0f : std::clamp(static_cast<float>(xp - min) / static_cast<float>(max - min), 0.0f, 1.0f);
    float target = width * fill - width;
    if (levelFill && !forced) {
        float start = levelFill->anchoredPosition.x;
        // Runs for one second of unscaled time, so a changed time scale does not affect it; the
        // step that reaches 1 does not wait for another frame.
        for (float t = 0; t < 1;) {
            t = std::min(1.0f, t + runtime().time().unscaledDeltaTime);
            levelFill->anchoredPosition.x = start + (target - start) * t;
            if (t < 1) co_await NextFrame{};
        }
    }
    if (levelFill) levelFill->anchoredPosition.x = target;

    if (forced || std::fabs(fill - 1.0f) < 1e-5f) {
        const bool owed = _levelUpDue;
        _levelUpDue = false;
        co_await PresentLevelUp(level);
        // The gain past the first point shows once the card has gone.
        int first = 0, last = 0;
        Levels::Current(first, last);
        if (owed && Prefs::UserXp() > first) _levelUpdateWaiting = true;
    }
    _levelRunning = false;
    if (_levelUpdateWaiting) {
        _levelUpdateWaiting = false;
        // Not from inside this routine's own frame: the next frame starts the bar again.
        Invoke(0, [this] { UpdateLevel(); });
    }
}

// The grid and levelUpObjs must have been emptied before the first row, because a row's place
// comes from the list's size: rows 60 high land at 0, 68 and 136. A row starts at alpha 0 and is
// faded in once the card stands.
void UIManager::AddLevelUpRow(LocalizationType term) {
    if (!levelUpRow || !gridParent || !canvas) return;
    Engine::GameObject* row = Engine::CloneWidget(runtime(), *canvas, *levelUpRow, gridParent, ++_levelRowNumber);
    row->SetActive(true);
    // Rows stack down the grid in the order they are added.
    if (auto* rect = row->GetComponent<Engine::RectTransform>())
        rect->anchoredPosition.y = static_cast<float>(levelUpObjs.size()) * (rect->sizeDelta.y + 8);
    std::vector<Engine::Localize*> labels;
    row->GetComponentsInChildren(labels, true);
    if (!labels.empty()) labels.front()->SetTerm(std::string(TermName(term)));
    auto* group = row->GetComponent<Engine::CanvasGroup>();
    if (!group) group = row->AddComponent<Engine::CanvasGroup>();
    group->alpha = 0;
    levelUpObjs.push_back(group);
}

// Null for tabDot means the tab in question is already on view and needs no dot.
void UIManager::ShowUnlockDots(Engine::GameObject* tabDot) {
    Show(ShopBtnNotification, true);
    if (!IsShown(Entry(ShopSubPanels, 1))) Show(Entry(ShopSideBarNotifications, 1), true);
    if (tabDot) Show(tabDot, true);
}

// The waits add up to 0.7 s plus 0.1 s a row, so about 0.9 s with two unlocks, after one frame for
// each old row removed.
Routine UIManager::PresentLevelUp(int level) {
    _presentingLevelUp = true;
    fullScreenUIVisible = true;
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::LevelUp, hapticForce::Medium);

    // Last level's rows go, one a frame.
    while (gridParent && !gridParent->children().empty()) {
        Engine::GameObject* old = gridParent->children().back();
        if (canvas) canvas->ForgetTree(old);
        runtime().Destroy(old);
        co_await NextFrame{};
    }
    if (levelNumberTextParam) levelNumberTextParam->SetParameterValue("VALUE", std::to_string(level));

    Levels::Unlocks unlocks = Levels::Unlock(level);
    if (unlocks.license) {
        AddLevelUpRow(LocalizationType::NewLicense);
        ShowUnlockDots(IsShown(ShopLicensePurchasePanel) ? nullptr : Entry(ShopGrowthTabNotifications, 0));
    }
    if (unlocks.expansion) {
        AddLevelUpRow(LocalizationType::NewExpansion);
        ShowUnlockDots(IsShown(ShopExpensionPurchasePanel) ? nullptr : Entry(ShopGrowthTabNotifications, 1));
    }

    SetScale(levelUpButton, 0);
    if (fade) {
        fade->gameObject()->SetActive(true);
        SetAlpha(fade, 1, 0.2f);
    }
    // Gives the cover time to become opaque, so that the panel is switched on behind it.
    co_await WaitForSeconds{0.2f};

    SetScale(levelUpPop, 0);
    Show(levelUpPanel, true);
    OnLevelUpCardShown.Raise();
    if (fade) {
        Engine::CanvasGroup* cover = fade;
        Engine::Tweens::Float(cover, [cover] { return cover->alpha; }, [cover](float a) { cover->alpha = a; }, 0, 0.2f)
            .OnComplete([cover] { cover->gameObject()->SetActive(false); });
    }
    co_await WaitForSeconds{0.2f};

    ScaleTo(levelUpPop, 1, 0.2f);
    co_await WaitForSeconds{0.2f};

    for (Engine::CanvasGroup* row : levelUpObjs) {
        SetAlpha(row, 1, 0.1f);
        co_await WaitForSeconds{0.1f};
    }

    if (confetti) confetti->Play();
    Levels::ReportLevelReached(level);
    co_await WaitForSeconds{0.1f};

    // Emptying the bar also marks this level-up as shown: LevelRoutine looks for a bar that is not
    // at -width, so another update on the same XP does not bring the card again.
    if (levelFill) levelFill->anchoredPosition.x = -levelFill->sizeDelta.x;
    ScaleTo(levelUpButton, 1, 0.1f);
    _presentingLevelUp = false;
}

OperationResult UIManager::CloseLevelUp() {
    if (!IsShown(levelUpPanel)) return OperationResult::Silent("the level-up card is not shown");
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::Tap);
    FadeThrough(
        0.2f,
        [this] {
            Show(levelUpPanel, false);
            // Set by PresentLevelUp and held for as long as the card is up, which outlasts the
            // routine itself.
            fullScreenUIVisible = false;
        },
        [this] { CheckAndShowBanner(); });
    return OperationResult::Ok();
}

}  // namespace Tillwick::Quillfen
