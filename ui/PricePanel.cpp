// The price change panel: the slider with its easing, the plus and minus buttons that speed
// up while held, the premium energy tiers and the confirmation.
#include <algorithm>
#include <cfenv>
#include <cmath>

#include "catalogue/ItemManager.h"
#include "core/Format.h"
#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "platform/runtime/Tween.h"
#include "ui/UIManager.h"
#include "monetization/AdsManagement/AdMoments.h"

namespace Tillwick::Quillfen {

namespace {

// Lets the player set a product's sale price and charges energy for marking it up. salePriceTemp
// is the price on show and the one confirmed; salePriceTobe is where the buttons want it to go.
// The buttons move that target, UpdatePriceSlider eases the slider towards it, and
// PriceChangeValueChange turns the slider's value into texts and an energy cost. priceChangeAccel
// ties them together: at 0.1 no button is at work and the slider is left to the player.
// ConfirmSalePriceClicked pays and stores the price.
std::string Money(float value) { return "$" + Format::Fixed2(value); }

// The price the product sells at: its own, or its unit price when none was set.
float EffectivePrice(const Item& item) { return item.salePrice != 0 ? item.salePrice : item.unitPrice; }

}  // namespace

// 0.125 becomes 12.5, then 12, and returns 0.12; 0.375 becomes 37.5, then 38, and returns 0.38.
float UIManager::getRoundTo2Decimal(float number) {
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    return static_cast<float>(std::nearbyint(number * 100.0f)) / 100.0f;
}

// Gives the energy tier a markup falls in: 0, 1, 2, 4 or 6. A market price of $10.00 and a sale
// price of $12.50 give over = 25000, which equals 25 * 1000 and costs 4; one cent more gives 25100
// and costs 6.
int UIManager::EnergyCalculations(float salePrice, float marketPrice) {
    // Compared in whole cents, so a tier's limit is the same at every price: $1.10 against
    // $1.00 is exactly 10 %, as $11 against $10 is.
    // Without a market price there is nothing to mark up against.
    if (!(marketPrice > 0) || !std::isfinite(marketPrice) || !std::isfinite(salePrice)) return 0;
    const long long market = std::llround(static_cast<double>(marketPrice) * 100.0);
    const long long sale = std::llround(static_cast<double>(salePrice) * 100.0);
    if (market <= 0) return 0;
    const long long over = (sale - market) * 100;  // the markup in percent, times the market price
    if (over <= 0) return 0;
    if (over <= 10 * market) return 1;
    if (over <= 20 * market) return 2;
    if (over <= 25 * market) return 4;
    return 6;
}

// Only the climb between tiers is paid: going from 15 % to 30 % over market costs 6 - 2 = 4, and
// going down costs 0. A product with no sale price yet passes 0, which is tier 0, so it pays its
// whole tier.
int UIManager::CalculateEnegy(float salePriceTemp, float salePricePrevious, float marketPrice) {
    return std::max(0, EnergyCalculations(salePriceTemp, marketPrice) - EnergyCalculations(salePricePrevious, marketPrice));
}

void UIManager::PopIn(Engine::GameObject* target) {
    if (!target) return;
    // A closing shrink may still be running on the same object and would fight the growth.
    Engine::Tweens::Kill(target);
    target->transform.SetLocalScale(Engine::Vector3(0));
    Engine::Tweens::Scale(target->transform, 1.0f, 0.4f);
}

OperationResult UIManager::ShowPriceChangePanel(ItemType itemType) {
    ItemManager* items = ItemManager::Instance();
    // Products are stored in ItemType order starting from 1, so type 1 is index 0 and type 0 is
    // refused as -1.
    int index = static_cast<int>(itemType) - 1;
    if (!items || index < 0 || index >= static_cast<int>(items->product.items.size()))
        return OperationResult::Silent("there is no product " + std::to_string(static_cast<int>(itemType)));
    PriceTagItem = items->product.items[static_cast<std::size_t>(index)];
    if (tagItemPriceSlider) {
        tagItemPriceSlider->minValue = 0.1f;
        // A $10 market price allows up to $13; the floor of 0.1 keeps the maximum from falling
        // below the minimum.
        tagItemPriceSlider->maxValue = std::max(0.1f, PriceTagItem.marketPrice * 1.3f);
    }
    salePriceTemp = salePriceTobe = EffectivePrice(PriceTagItem);
    // Set silently, so that opening the panel does not pass for the player moving the slider.
    if (tagItemPriceSlider) tagItemPriceSlider->SetValueWithoutNotify(salePriceTemp);
    priceChangeAccel = 0.1f;
    tagItemEnergy = 0;
    if (tagItemIcon) tagItemIcon->sprite = PriceTagItem.icon;
    if (tagItemNameText) tagItemNameText->SetTerm(PriceTagItem.name);
    if (tagItemCostLocal) tagItemCostLocal->SetParameterValue("VALUE", Money(PriceTagItem.unitPrice));
    if (tagItemMarketPriceLocal) tagItemMarketPriceLocal->SetParameterValue("VALUE", Money(PriceTagItem.marketPrice));
    if (tagItemSalePriceLocal) tagItemSalePriceLocal->SetParameterValue("VALUE", Money(salePriceTemp));
    SetProfitText(getRoundTo2Decimal((tagItemPriceSlider ? tagItemPriceSlider->value() : salePriceTemp) - PriceTagItem.unitPrice));
    tagItemEnergy = CalculateEnegy(salePriceTemp, PriceTagItem.salePrice, PriceTagItem.marketPrice);
    if (tagItemEnegyText) tagItemEnegyText->text = std::to_string(tagItemEnergy);
    if (PriceChangePanel) PriceChangePanel->SetActive(true);
    // If the panel is reopened during its closing shrink it must stay: the shrink's callback hides
    // it only while this flag is set.
    _pricePanelClosing = false;
    PopIn(priceChangePanelContent);
    PlayTapSound();
    return OperationResult::Ok();
}

// The same form whatever the sign: "$0.40", "-$0.25" (the card's first text showed "$-0.25").
void UIManager::SetProfitText(float profit) {
    if (!tagItemProfitPriceLocal) return;
    tagItemProfitPriceLocal->SetParameterValue("VALUE", (profit < 0 ? "-$" : "$") + Format::Fixed2(std::fabs(profit)));
    if (auto* text = tagItemProfitPriceLocal->gameObject()->GetComponent<Engine::Text>()) text->color = profit < 0 ? WrongColor() : RightColor();
}

void UIManager::PriceChangeValueChange(float value) {
    Tutorial::PriceSliderMoved();
    salePriceTemp = getRoundTo2Decimal(value);
    // During easing the target must hold still, or each step of the slider would drag it back to
    // the slider's own position.
    if (std::fabs(priceChangeAccel - 0.1f) < 1e-5f) salePriceTobe = salePriceTemp;  // the player is dragging
    RefreshPriceTexts();
}

void UIManager::RefreshPriceTexts() {
    // The slider's sound on the 1st, 5th, 9th... change, so a drag does not rattle.
    if (_valueChangeFrameCount == 0) {
        if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::PriceSliderAdjustment);
        _valueChangeFrameCount = 3;
    } else {
        --_valueChangeFrameCount;
    }
    if (tagItemSalePriceLocal) tagItemSalePriceLocal->SetParameterValue("VALUE", Money(salePriceTemp));
    SetProfitText(getRoundTo2Decimal(salePriceTemp - PriceTagItem.unitPrice));
    tagItemEnergy = CalculateEnegy(salePriceTemp, PriceTagItem.salePrice, PriceTagItem.marketPrice);
    if (tagItemEnegyText) tagItemEnegyText->text = std::to_string(tagItemEnergy);
}

void UIManager::PriceChangePlusClicked() {
    PlayTapSound();
    float lo = tagItemPriceSlider ? tagItemPriceSlider->minValue : 0.1f, hi = tagItemPriceSlider ? tagItemPriceSlider->maxValue : salePriceTobe;
    // With tagItemPriceChangeBtnVal at 0, repeated calls take 5.00 to 5.10, 5.21 and 5.33.
    // std::max guards std::clamp, which is undefined when the upper limit is below the lower.
    salePriceTobe = getRoundTo2Decimal(std::clamp(salePriceTobe + (priceChangeAccel + tagItemPriceChangeBtnVal), lo, std::max(lo, hi)));
    // The first increase also moves the value off 0.1, which sets UpdatePriceSlider going.
    priceChangeAccel += 0.01f;
}

void UIManager::PriceChangeMinusClicked() {
    PlayTapSound();
    float lo = tagItemPriceSlider ? tagItemPriceSlider->minValue : 0.1f, hi = tagItemPriceSlider ? tagItemPriceSlider->maxValue : salePriceTobe;
    salePriceTobe = getRoundTo2Decimal(std::clamp(salePriceTobe - (priceChangeAccel + tagItemPriceChangeBtnVal), lo, std::max(lo, hi)));
    priceChangeAccel += 0.01f;
}

void UIManager::OnPriceChangeUp() {
    priceChangeAccel = 0.1f;
    // The price stops where the slider has got to instead of gliding on to the target.
    salePriceTobe = salePriceTemp;
}

void UIManager::UpdatePriceSlider() {
    if (!tagItemPriceSlider || std::fabs(priceChangeAccel - 0.1f) < 1e-5f) return;
    float value = tagItemPriceSlider->value();
    if (std::fabs(value - salePriceTobe) > 0.01f) {
        // At 60 frames a second this is 1/30 of the gap per frame, so a gap of 0.60 closes by
        // 0.02; the cap at 1 keeps a frame longer than half a second from overshooting.
        float fraction = std::min(1.0f, std::max(0.0f, 2.0f * runtime().time().deltaTime));
        tagItemPriceSlider->SetValue(value + (salePriceTobe - value) * fraction);
    } else {
        tagItemPriceSlider->SetValue(salePriceTobe);
    }
}

OperationResult UIManager::ConfirmSalePriceClicked() {
    if (!PricePanelShown()) return OperationResult::Silent("the price panel is not open");
    OperationResult energy = CanAffordEnergy(tagItemEnergy);
    // A refusal leaves the panel open with the chosen price, and nothing has been deducted.
    if (!energy) {
        ShowRefusal(energy);
        return energy;
    }
    PlayTapSound();
    DeductEnergy(tagItemEnergy, EnergySinkType::PremiumPrice);
    ItemManager* items = ItemManager::Instance();
    items->ChangeItemPrice(PriceTagItem.itemType, salePriceTemp);
    items->OnItemPriceChanged.Raise(PriceTagItem.itemType, salePriceTemp);
    _pricePanelClosing = true;
    if (Engine::GameObject* card = priceChangePanelContent) {
        Engine::Tweens::Kill(card);
        Engine::Tweens::Scale(card->transform, 0.0f, 0.2f).OnComplete([this] {
            if (_pricePanelClosing && PriceChangePanel) PriceChangePanel->SetActive(false);
            _pricePanelClosing = false;
        });
    } else if (PriceChangePanel) {
        PriceChangePanel->SetActive(false);
        _pricePanelClosing = false;
    }
    ControlsStatusChange(true);
    Tutorial::Complete(AlertName::SliderPriceChange);
    QuillfenMonetization::AdsManagement::AdMoment();
    tagItemEnergy = 0;
    priceChangeAccel = 0.1f;
    return OperationResult::Ok();
}

}  // namespace Tillwick::Quillfen
