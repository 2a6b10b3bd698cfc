// The HUD: it shows the store's state (the wallet, the level, the day clock; see store/) and
// calls its operations, which it still offers under its own names. This file holds the sky
// and sun that follow the clock, the HUD's events and the full-screen fade; the rest of the
// HUD (balances, levels, prompts, panels) joins it here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Item.h"
#include "catalogue/ShopData.h"
#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/InteractionProperties.h"
#include "core/LanguageType.h"
#include "core/LocalizationType.h"
#include "core/Operation.h"
#include "monetization/EventsTracking/EventTypes.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Routine.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "store/DayClock.h"
#include "store/Purchases.h"
#include "store/Wallet.h"

namespace Tillwick::Quillfen {

class ServicesLicenseHolder;
class ItemManager;

// One licence or expansion row of the shop panel's growth section.
struct LicenseData {
    Engine::GameObject* row = nullptr;
    Engine::Image* itemImage = nullptr;  // its authored colour is the row's locked look
    Engine::Image* buttonImage = nullptr;
    Engine::Localize* buttonType = nullptr;  // Owned, Purchase, ReqPrevExpansion, or the level it unlocks at
    Engine::Localize* title = nullptr;
    Engine::Text* price = nullptr;
    Engine::Button* button = nullptr;
};

using QuillfenMonetization::EventsTracking::CashSinkType;
using QuillfenMonetization::EventsTracking::CashSourceType;
using QuillfenMonetization::EventsTracking::EnergySinkType;
using QuillfenMonetization::EventsTracking::EnergySourceType;

class UIManager : public AbstractSingleton<UIManager> {
public:
    // Events owned by the HUD.
    Event<> OnXPStatusChanged;
    Event<bool> OnControlsStatusChange;
    Event<> OnLicensePurchased;
    Event<> OnExpensionPurchased;
    // The walkable graph must be rescanned (a new section opened); the scene's navigation
    // listens.
    Event<> OnRescanPath;

    // The sky.
    float skyRotationSpeed = 1.0f;

    // Scene references.
    Engine::Light* sunlight = nullptr;
    std::shared_ptr<Engine::Material> skyboxMaterial;
    Engine::Text* timeCountText = nullptr;
    Engine::GameObject* dayEndButton = nullptr;
    Engine::GameObject* FirstTimeDayEndTutorialHand = nullptr;
    Engine::Ref<Engine::GameObject> splashScreen;  // destroys itself when it ends
    Engine::GameObject* settingsPanel = nullptr;
    Engine::CanvasGroup* fade = nullptr;

    // Balances on the HUD. The indicator's "AdditionState": -1 after a loss, 1 after a gain.
    Engine::Text* cashCountText = nullptr;
    Engine::Text* energyCountText = nullptr;
    Engine::Text* cashAddDeductIndicationText = nullptr;
    int cashAdditionState = 0;

    // Currencies and XP: the wallet's operations (store/Wallet.h).
    OperationResult AddCash(float value, CashSourceType cashSourceType);
    OperationResult DeductCash(float value, CashSinkType cashSinkType);
    OperationResult AddEnergy(int value, EnergySourceType energySourceType);
    OperationResult DeductEnergy(int value, EnergySinkType energySinkType);
    OperationResult CanAffordCash(float price) const;
    OperationResult CanAffordEnergy(int energy) const;
    OperationResult SpendCash(float price, CashSinkType cashSinkType);
    OperationResult SpendEnergy(int energy, EnergySinkType energySinkType);
    // The balance changes under them, without analytics. Cash and energy stop at 0.
    void AddUpdate_CashCount(float value);
    void AddUpdate_UserEnergy(int count);
    void AddUpdate_UserXp(int count);

    // The laptop's purchases (store/Purchases.h): the shop panels' buttons and the console's
    // `buy` call these.
    OperationResult PurchaseLicense(int index);
    OperationResult PurchaseExpansion(int index);
    OperationResult PurchaseCashierLicense();
    void RescanPath() { OnRescanPath.Raise(); }
    // The banner ad is wanted from level 3 on; the ads manager shows it when it joins.
    bool bannerWanted = false;
    void CheckAndShowBanner();

    // Toasts: the term on the toast and its polarity; a refusal shows its own term.
    LocalizationType toastTerm = LocalizationType::None;
    bool toastVisible = false;
    bool toastPositive = true;
    bool _lastPromptWasPositive = true;
    Engine::GameObject* ToastTrans = nullptr;
    Engine::Text* ToastText = nullptr;
    Engine::Localize* toastTextLocal = nullptr;
    void SetToastText(LocalizationType type);
    void PopInToastMsg(bool isPositive);
    void PopOutToastMsg();
    void OnActionButtonUp();
    // Shows a refusal's toast as a negative one (nothing for a silent refusal or success).
    void ShowRefusal(const OperationResult& result);

    // The assistant's urgent message on screen (a term of the localisation table), or
    // empty. The alert system presents it.
    std::string urgentAlertTerm;
    Engine::Localize* urgentAlertText = nullptr;

    // Day summary.
    Engine::GameObject* panel = nullptr;
    Engine::Localize* dayParam = nullptr;
    Engine::Text* customer = nullptr;
    Engine::Text* income = nullptr;
    Engine::Text* supply = nullptr;
    Engine::Text* other = nullptr;
    Engine::Text* profit = nullptr;
    Engine::Text* balance = nullptr;
    std::vector<Engine::CanvasGroup*> dayEndSeq;
    Engine::GameObject* newDayButton = nullptr;
    float dayincome = 0, daysupply = 0, dayother = 0, dayprofit = 0;
    Engine::Localize* dayCountParamLocal = nullptr;

    // The day clock's operations (store/DayClock.h).
    void StartDayTimer();
    // The end-day button: once the day has ended and the store is empty, the summary.
    OperationResult EndTheDay();
    void DayCompleted();
    // The summary's new-day button: resets the day's counters and the clock behind a fade.
    OperationResult StartNewDay();
    void AddUpdate_DayCount(int count);

    // Levelling.
    Engine::RectTransform* levelFill = nullptr;
    Engine::Localize* levelParamLocal = nullptr;
    Engine::GameObject* levelUpPanel = nullptr;
    Engine::GameObject* levelUpPop = nullptr;
    Engine::Localize* levelNumberTextParam = nullptr;
    Engine::GameObject* gridParent = nullptr;
    std::vector<Engine::CanvasGroup*> levelUpObjs;
    Engine::GameObject* levelUpRow = nullptr;  // the row template
    Engine::GameObject* levelUpButton = nullptr;
    Engine::ParticleEffect* confetti = nullptr;
    // The shop panel's notification dots and the panels they refer to; the shop panel's
    // layout provides them (absent ones are skipped).
    Engine::GameObject* ShopBtnNotification = nullptr;
    std::vector<Engine::GameObject*> ShopSideBarNotifications;    // entry 1: the growth section
    std::vector<Engine::GameObject*> ShopGrowthTabNotifications;  // 0: licences tab, 1: expansions tab
    std::vector<Engine::GameObject*> ShopSubPanels;               // entry 1: the growth section
    Engine::GameObject* ShopLicensePurchasePanel = nullptr;
    Engine::GameObject* ShopExpensionPurchasePanel = nullptr;
    // The level-up card's rows refresh the cashier-licence row; the shop panel listens.
    Event<> OnLevelUpCardShown;

    // Runs the level bar to the current XP (stopping a running bar first); a gain landing
    // exactly on a level's start presents the level-up.
    void UpdateLevel();
    // Presents the level-up at once (the developer panels' button).
    void LevelUp();
    OperationResult CloseLevelUp();
    bool LevelRoutineRunning() const { return _levelRunning; }
    bool LevelUpPresenting() const { return _presentingLevelUp; }
    // Bar fill 0..1 as shown.
    float LevelFillShown() const;

    // The laptop's shop panel: the buy section (products, furniture, the cart) and the growth
    // section (licences, expansions, the cashier licence).
    Engine::GameObject* StorePanel = nullptr;
    std::vector<Engine::Image*> ShopSubPanelsBars;  // the sections' tabs; ShopSubPanels are the sections
    std::vector<Engine::Color> BarSelectColers{{0.18f, 0.62f, 0.36f, 1}, {0.23f, 0.49f, 0.78f, 1}};
    Engine::Color BarUnSelectColer{0.16f, 0.22f, 0.27f, 1};
    int currShopSubplIndex = 0;
    Engine::GameObject* ShopProductPurchasePanel = nullptr;
    Engine::GameObject* ShopFurniturePurchasePanel = nullptr;
    Engine::Image* ShopProductBtnImg = nullptr;
    Engine::Image* ShopFurnitureBtnImg = nullptr;
    Engine::Image* ShopLicenseBtnImg = nullptr;
    Engine::Image* ShopExpensionBtnImg = nullptr;
    float btnDisableColorAlpha = 0.3f;
    Engine::Text* cartTotalPriceText = nullptr;
    Engine::GameObject* filterPanel = nullptr;
    std::vector<Engine::Image*> filters;
    Engine::GameObject* filterPanelFurniture = nullptr;
    std::vector<Engine::Image*> filtersFurniture;
    Engine::Color selected{0.96f, 0.77f, 0.26f, 1};
    Engine::Color nonSelected{1, 1, 1, 0.15f};
    std::vector<LicenseData> licenseData;
    std::vector<LicenseData> expansionData;
    Engine::Color OwnedLicenceColor{0.18f, 0.62f, 0.36f, 0.5f};
    Engine::Color UnOwnedLicenceColor{0.18f, 0.62f, 0.36f, 1};
    Engine::GameObject* TutorialShopBtnHand = nullptr;
    std::vector<Engine::GameObject*> TutorialsShopSubPanelsHands;
    Engine::GameObject* TutorialTab1Hand = nullptr;
    Engine::GameObject* TutorialTab2Hand = nullptr;
    Engine::GameObject* SecondLicenseTutorialHand = nullptr;
    Engine::GameObject* ExpensionTutorialHand = nullptr;
    Engine::GameObject* StoreCartItemTutorialHand = nullptr;
    Engine::GameObject* StoreCartBuyTutorialHand = nullptr;
    Engine::GameObject* ShopCloseTutorialHand = nullptr;
    Engine::GameObject* ShopProductTabNotification = nullptr;
    Engine::GameObject* StoreBuildPanel = nullptr;
    ServicesLicenseHolder* cashierLicenseScript = nullptr;
    // The tutorial's active step and its completion, from the alert system when it joins.
    std::function<bool(const std::string& alert)> isAlertActive = [](const std::string&) { return false; };
    std::function<void(const std::string& alert)> completeAlert = [](const std::string&) {};
    // Racks bought but not yet placed, from the rack manager (the laptop tutorial waits for them).
    std::function<bool()> racksWaitingToBePlaced = [] { return false; };

    // The laptop opens the buy section; the HUD's shop button the growth section.
    OperationResult OpenShopPanelFromLaptop();
    OperationResult OpenShopPanel();
    void ShowStorePanel();
    OperationResult CloseStorePanel();
    bool StorePanelShown() const { return StorePanel && StorePanel->activeInHierarchy(); }
    void ShowShopSubPanel(int index);
    void ShopProducPurchaseBarClicked();
    void ShopFurniturePurchaseBarClicked();
    void ShopLicensePurchaseBarClicked();
    void ShopExpensionPurchaseBarClicked();
    void UpdateLicensePanel();
    void UpdateExpensionPanel();
    void PurchaseServicesLicense(int index);
    void SetCarTotalPrice(float Amount);
    void ChangeFilter(int index);
    void ChangeFilterFurniture(int index);
    void ToggleFilter();
    void ToggleFilterFurniture();
    void ShowStoreBuildPanel();
    void CloseStoreBuildPanel();
    // The shop panel's widgets from the layout, and its licence and expansion rows from the
    // catalogue (made once the catalogue is there).
    void BindShopWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors);
    void BuildGrowthRows(const ItemManager& items);

    // The price panel.
    Engine::GameObject* PriceChangePanel = nullptr;
    Engine::GameObject* priceChangePanelContent = nullptr;
    Item PriceTagItem;
    float salePriceTemp = 0;
    float salePriceTobe = 0;
    Engine::Slider* tagItemPriceSlider = nullptr;
    float tagItemPriceChangeBtnVal = 0.01f;
    float priceChangeAccel = 0.1f;  // 0.1: the plus and minus buttons are at rest
    int tagItemEnergy = 0;
    std::uint8_t _valueChangeFrameCount = 0;
    Engine::Image* tagItemIcon = nullptr;
    Engine::Localize* tagItemNameText = nullptr;
    Engine::Text* tagItemEnegyText = nullptr;
    Engine::Localize* tagItemCostLocal = nullptr;
    Engine::Localize* tagItemSalePriceLocal = nullptr;
    Engine::Localize* tagItemMarketPriceLocal = nullptr;
    Engine::Localize* tagItemProfitPriceLocal = nullptr;

    OperationResult ShowPriceChangePanel(ItemType itemType);
    void PriceChangeValueChange(float value);
    void PriceChangePlusClicked();
    void PriceChangeMinusClicked();
    void OnPriceChangeUp();
    OperationResult ConfirmSalePriceClicked();
    bool PricePanelShown() const { return PriceChangePanel && PriceChangePanel->activeInHierarchy() && !_pricePanelClosing; }
    // Cents with an exact half going to the even cent.
    static float getRoundTo2Decimal(float number);
    static int EnergyCalculations(float salePrice, float marketPrice);
    static int CalculateEnegy(float salePriceTemp, float salePricePrevious, float marketPrice);

    // Prompts around the aim and the controls.
    Engine::Image* CrossHair = nullptr;
    Engine::CanvasGroup* ActionOutLine = nullptr;
    Engine::GameObject* ThrowButton = nullptr;
    Engine::GameObject* OpenButton = nullptr;
    Engine::GameObject* CloseButton = nullptr;
    Engine::GameObject* ActionButton = nullptr;
    Engine::GameObject* gameplayPanel = nullptr;
    Engine::CanvasGroup* gameplayPanelCanvasgrp = nullptr;
    Engine::GameObject* infoPanel = nullptr;
    Engine::Image* infoImage = nullptr;
    Engine::Text* infoName = nullptr;
    Engine::Localize* infoCount = nullptr;
    Engine::Text* boxItemText = nullptr;
    Engine::GameObject* SellRackPanel = nullptr;
    Engine::Text* selPrice = nullptr;
    Engine::GameObject* BoxOpenTutorialHand = nullptr;
    void OnInteractionInView(const InteractionProperties& properties);
    void ShowItemInBoxText(const Item& item, int itemsCount);
    void ShowItemInBoxText(const std::string& name, const std::string& image);
    void ShowItemInBoxText(const std::string& name);
    void HideIteminBoxText();
    void ShowSellRackPanel(float unitPrice);
    void HideSellPanel();
    void ControlsStatusChange(bool v);
    void EnableGameplayPanel(bool enable);
    void PlayTapSound();
    // The interaction system's colours of a good and a bad outcome.
    Engine::Color RightColor() const;
    Engine::Color WrongColor() const;

    // Language.
    LanguageType language = LanguageType::English;
    Engine::CanvasGroup* languagePanelBG = nullptr;
    Engine::GameObject* languagePanelPop = nullptr;
    // The tutorial alerts start once the language is known (the alert system listens).
    Event<> OnStartTutorialAlerts;
    void NextLanguage(bool save);
    void PrevLanguage(bool save);
    OperationResult CloseLanguagePanel(bool save);
    void ApplyLanguage(LanguageType type);
    static LanguageType ConvertStringToEnum(const std::string& str);
    bool LanguagePanelShown() const { return languagePanelBG && languagePanelBG->gameObject()->activeInHierarchy(); }

    // The widgets of the authored layout, by name; binds the fields and the buttons. Missing
    // widgets are reported in `errors`.
    void BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors);
    Engine::UICanvas* canvas = nullptr;
    bool fullScreenUIVisible = false;
    void UpdateCurrentTimeText();
    std::string ClockText() const;
    float RemainingWorkingHours() const;
    void AddHour();
    void SavePrefs();
    void FadePanel(float duration, std::function<void()> onFullFade);

    void ShowUrgentAlert(const std::string& term, const std::string& englishText);
    void HideUrgentAlert();
    // The assistant's bubble, once the alert system joins; until then the HUD's own line.
    std::function<void(const std::string& term, const std::string& englishText)> showNollyAlert;
    std::function<void()> hideNollyAlert;

    // What the day flow asks of the customers and the alert system; the capabilities that
    // own those answers set them (no customers and no reminder until then).
    std::function<bool()> customersInShop = [] { return false; };
    std::function<bool()> customersQueueing = [] { return false; };
    std::function<bool()> canShopOpenAlert = [] { return false; };

    // Evening sky and sun for a number of game minutes left.
    static float EveningBlend(int remainingDayTime, int startSunSetAfterTime);
    // The day clock the HUD shows; null until the scene has one.
    static DayClock* Clock();

protected:
    void OnAwake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Ref<Wallet> _wallet;
    Engine::Ref<DayClock> _clock;
    Engine::Ref<Purchases> _purchases;
    void ShowCash(float change, float balance);
    void ShowEnergy(int balance);
    void OnClockRestored();
    void OnClockChanged();
    void OnDayStarted() { HideUrgentAlert(); }
    void OnDayTimeEnded();
    void OnDayCountChanged(int day);
    void RelayLicensePurchased() { OnLicensePurchased.Raise(); }
    void RelayExpensionPurchased();
    void ListenToStore();
    void ListenToClock();
    void StopListeningToStore();
    Engine::DelayedCallHandle _toastPopOut = 0;
    Event<>::Token _xpWritten = 0;
    Engine::RoutineHandle _levelRoutine;
    bool _presentingLevelUp = false;
    bool _levelRunning = false;
    bool _startingNewDay = false;
    bool _pricePanelClosing = false;
    bool _levelUpdateWaiting = false;
    bool _levelUpDue = false;  // a run to full was cut short by another gain: its card is still owed
    int _levelRowNumber = 0;
    Engine::Routine LevelRoutine(bool forced);
    Engine::Routine PresentLevelUp(int level);
    void FillSummary();
    void ShowStoredUnlockDots();
    void RestoreLanguage();
    void UpdatePriceSlider();
    void RefreshPriceTexts();
    void SetProfitText(float profit);
    void PopIn(Engine::GameObject* target);
    void ShowLanguagePanel();
    void AddLevelUpRow(LocalizationType term);
    void ShowUnlockDots(Engine::GameObject* tabDot);
    void OnXpChanged() { UpdateLevel(); }
    void ApplyEvening();
    void ShowShopTutorialHands(bool fromStorePanel);
    // Marks a tutorial step done, completing it when it is the active one.
    void CompleteTutorialStep(const std::string& step);
    Engine::Routine RescanWhenWallsAreDown();
    void ClearSeenUnlockKeys();
    void ShowGrowthRow(LicenseData& row, const License& licence, bool previousOwned, int level);
    // Fades the full-screen cover in, calls `atFullCover`, fades it out, then `afterwards`.
    void FadeThrough(float half, std::function<void()> atFullCover, std::function<void()> afterwards);
};

}  // namespace Tillwick::Quillfen
