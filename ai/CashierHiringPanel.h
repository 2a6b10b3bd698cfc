// The interview screen: the applicant's face, name and hours left today, the wage slider that
// trades energy against cash, and the hire, reject and close buttons.
#pragma once

#include <string>

#include "ai/CashierTuning.h"
#include "core/Operation.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen::AI {

class Cashier;

enum class CashierHiringStatus : int { None = 0, Hired = 1, Rejected = 2 };
const char* ToString(CashierHiringStatus status);

class CashierHiringPanel : public Engine::Component {
public:
    float buttonsValueDelta = 0.05f;
    Engine::Image* facePictureImage = nullptr;
    Engine::Text* displayingName = nullptr;
    Engine::Text* totalWageText = nullptr;
    Engine::Text* consumeEnergyText = nullptr;
    Engine::Localize* promptText = nullptr;
    Engine::Localize* workTimeLocText = nullptr;
    CashierWageDatum cashierWageDatum;
    Engine::Slider* priceAdjustmentSlider = nullptr;
    int energyToSetMinWage = 0;
    float calculatedTotalWage = 0;
    float lastUpdatedRemainingHours = 0;
    Engine::RectTransform* moveableContentRt = nullptr;
    Engine::Vector2 openedPos{0, 0};
    Engine::Vector2 closePanelPos{0, 720};
    Engine::GameObject* promptRt = nullptr;
    float openCloseTime = 0.25f;
    Engine::CanvasGroup* background = nullptr;
    float backgroundAlpha = 1;
    bool isActive = false;

    // The panel's widgets from the layout, its buttons bound here.
    void Bind(const Engine::UICanvas& canvas, std::vector<std::string>& errors);

    OperationResult OpenPanel(Cashier* cashier);
    OperationResult ClosePanel(CashierHiringStatus status);
    void WageAdjustmentSliderValueChanged(float value);
    void AdjustValueButtonsClicked(bool isPositive);
    // Whether the hire button would hire the applicant now, for the slider's wage and energy.
    OperationResult CheckHire() const;
    // Hires for the slider's wage and energy, or shows the prompt of the refusal.
    OperationResult HiredCashierClicked();
    OperationResult RejectCashierClicked();
    OperationResult ClosePanelClicked();
    void ShowPrompt(const std::string& term);
    void HidePrompt();
    void AnimatePanel(bool enable);

private:
    void PlayTap();
    Engine::DelayedCallHandle _hidePrompt = 0;
};

}  // namespace Tillwick::Quillfen::AI
