// The HUD's widgets from the authored layout: which named widget is which field, and what
// each button does.
#include "platform/runtime/GameObject.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace {

// Looks widgets up by name, noting each one a required field does not find.
class Binder {
public:
    // Keeps references to the canvas and the error list, so a Binder must not outlive either;
    // BindWidgets uses one as a local.
    Binder(const Engine::UICanvas& canvas, std::vector<std::string>& errors) : _canvas(canvas), _errors(errors) {}

    // Missing optional widgets give null without a word. Required ones also give null but leave an
    // error, and the binding goes on.
    Engine::GameObject* Object(const std::string& name, bool required = true) {
        Engine::GameObject* o = _canvas.Find(name);
        if (!o && required) _errors.push_back("HUD layout: no widget named \"" + name + "\"");
        return o;
    }
    template <class T>
    T* Part(const std::string& name, bool required = true) {
        // Two different faults, one message each: Object reports the missing widget, and the line
        // below reports a widget that is there without its component. The second is noted even
        // when required is false, since a widget that exists is expected to be complete.
        Engine::GameObject* o = Object(name, required);
        T* part = o ? o->GetComponent<T>() : nullptr;
        if (o && !part) _errors.push_back("HUD layout: widget \"" + name + "\" lacks its " + What<T>());
        return part;
    }
    Engine::Button* ButtonOf(const std::string& name, std::function<void()> onClick, bool required = true) {
        auto* button = Part<Engine::Button>(name, required);
        // Sets the one click handler, replacing what was there. If the button was not found the
        // handler is dropped.
        if (button) button->onClick = std::move(onClick);
        return button;
    }
    // Leaves out groups that are not found, so the result can be shorter than the list but holds
    // no null. DayCompleted and FillSummary rely on that when they use each row unchecked.
    std::vector<Engine::CanvasGroup*> Groups(std::initializer_list<const char*> names) {
        std::vector<Engine::CanvasGroup*> out;
        for (const char* n : names)
            if (auto* g = Part<Engine::CanvasGroup>(n)) out.push_back(g);
        return out;
    }
    // Unlike Groups, keeps a null for each missing widget, so an entry's index always matches its
    // place in the list. Users must check each entry. Nothing is reported, since these are
    // optional.
    std::vector<Engine::GameObject*> Objects(std::initializer_list<const char*> names) {
        std::vector<Engine::GameObject*> out;
        for (const char* n : names) out.push_back(Object(n, false));
        return out;
    }

private:
    template <class T>
    static const char* What() {
        // The word for the error message, chosen at compile time. Types without a word of their
        // own, such as Image and Slider, are called "part".
        if constexpr (std::is_same_v<T, Engine::Text>) return "text";
        else if constexpr (std::is_same_v<T, Engine::Button>) return "button";
        else if constexpr (std::is_same_v<T, Engine::CanvasGroup>) return "group";
        else if constexpr (std::is_same_v<T, Engine::Localize>) return "term";
        else if constexpr (std::is_same_v<T, Engine::RectTransform>) return "rectangle";
        else if constexpr (std::is_same_v<T, Engine::ParticleEffect>) return "particles";
        else return "part";
    }
    const Engine::UICanvas& _canvas;
    std::vector<std::string>& _errors;
};

}  // namespace

// Fills the HUD's fields and button handlers from one layout. It does not stop at a fault, so
// errors lists everything that is wrong in a single run, and a field whose widget is missing is
// left null. The handlers capture this, so the manager must live as long as the buttons can be
// pressed.
void UIManager::BindWidgets(const Engine::UICanvas& ui, std::vector<std::string>& errors) {
    Binder b(ui, errors);
    // The field is a plain pointer while the parameter is const, so the const is cast away to
    // store it. The canvas is borrowed, not copied.
    canvas = const_cast<Engine::UICanvas*>(&ui);

    timeCountText = b.Part<Engine::Text>("TimeCountText");
    cashCountText = b.Part<Engine::Text>("CashCountText");
    energyCountText = b.Part<Engine::Text>("EnergyCountText");
    cashAddDeductIndicationText = b.Part<Engine::Text>("CashAddDeductIndicationText");
    dayCountParamLocal = b.Part<Engine::Localize>("DayCountText");
    ToastTrans = b.Object("Toast");
    // The next two lines read two components of the same widget, the text for its colour and the
    // term for its wording. If the widget is missing, both calls report it.
    ToastText = b.Part<Engine::Text>("ToastText");
    toastTextLocal = b.Part<Engine::Localize>("ToastText");

    urgentAlertText = b.Part<Engine::Localize>("UrgentAlertText");
    // Bound twice on purpose: the object is what StartNewDay hides, and the button component below
    // takes the click. The result of EndTheDay is not used there, so a refused press passes
    // quietly.
    dayEndButton = b.Object("DayEndButton");
    b.ButtonOf("DayEndButton", [this] { EndTheDay(); });
    FirstTimeDayEndTutorialHand = b.Object("DayEndTutorialHand");

    // EndTheDay takes this object being active as a sign that a full-screen panel is open, and
    // FillSummary switches it on.
    panel = b.Object("DaySummaryPanel");
    dayParam = b.Part<Engine::Localize>("DaySummaryTitle");
    customer = b.Part<Engine::Text>("SummaryCustomersValue");
    income = b.Part<Engine::Text>("SummaryIncomeValue");
    supply = b.Part<Engine::Text>("SummarySupplyValue");
    other = b.Part<Engine::Text>("SummaryOtherValue");
    profit = b.Part<Engine::Text>("SummaryProfitValue");
    balance = b.Part<Engine::Text>("SummaryBalanceValue");
    // The order of these names is the order in which the rows fade in, as DayCompleted queues them
    // one after another.
    dayEndSeq = b.Groups({"SummaryCustomersRow", "SummaryIncomeRow", "SummarySupplyRow", "SummaryOtherRow", "SummaryProfitRow",
                          "SummaryBalanceRow"});
    newDayButton = b.Object("NewDayButton");
    // StartNewDay guards itself against repeated taps, so the handler needs no check of its own.
    b.ButtonOf("NewDayButton", [this] { StartNewDay(); });

    levelFill = b.Part<Engine::RectTransform>("LevelFill");
    levelParamLocal = b.Part<Engine::Localize>("LevelText");
    levelUpPanel = b.Object("LevelUpPanel");
    levelUpPop = b.Object("LevelUpPop");
    levelNumberTextParam = b.Part<Engine::Localize>("LevelUpLevelText");
    gridParent = b.Object("LevelUpGrid");
    levelUpRow = b.Object("LevelUpRow");
    levelUpButton = b.Object("LevelUpButton");
    b.ButtonOf("LevelUpButton", [this] { CloseLevelUp(); });
    confetti = b.Part<Engine::ParticleEffect>("Confetti");

    // The shop panel's dots, when its layout is there.
    ShopBtnNotification = b.Object("ShopBtnNotification", false);
    // Here and in the next two lists the place in the list is the index, so a name must not be
    // moved or removed without regard to the code that reads the entry.
    ShopSideBarNotifications = b.Objects({"ShopSideBarNotification0", "ShopSideBarNotification1"});
    ShopGrowthTabNotifications = b.Objects({"ShopLicenseTabNotification", "ShopExpansionTabNotification"});
    ShopSubPanels = b.Objects({"ShopBuySection", "ShopGrowthSection"});
    ShopLicensePurchasePanel = b.Object("ShopLicensePurchasePanel", false);
    ShopExpensionPurchasePanel = b.Object("ShopExpansionPurchasePanel", false);

    CrossHair = b.Part<Engine::Image>("CrossHair");
    ActionOutLine = b.Part<Engine::CanvasGroup>("ActionOutLine");
    ThrowButton = b.Object("ThrowButton");
    OpenButton = b.Object("OpenButton");
    CloseButton = b.Object("CloseButton");
    ActionButton = b.Object("ActionButton");
    // Kept both as an object, which can be switched on and off, and as the canvas group bound
    // below, whose alpha can be changed.
    gameplayPanel = b.Object("GameplayPanel");
    gameplayPanelCanvasgrp = b.Part<Engine::CanvasGroup>("GameplayPanel");
    infoPanel = b.Object("InfoPanel");
    infoImage = b.Part<Engine::Image>("InfoImage");
    infoName = b.Part<Engine::Text>("InfoName");
    infoCount = b.Part<Engine::Localize>("InfoCount");
    boxItemText = b.Part<Engine::Text>("BoxItemText");
    SellRackPanel = b.Object("SellRackPanel");
    selPrice = b.Part<Engine::Text>("SellRackPrice");

    PriceChangePanel = b.Object("PriceChangePanel");
    priceChangePanelContent = b.Object("PriceChangeCard");
    tagItemPriceSlider = b.Part<Engine::Slider>("PriceSlider");
    // The slider reports each new value through this handler, so it is attached only when the
    // slider was found.
    if (tagItemPriceSlider) tagItemPriceSlider->onValueChanged = [this](float v) { PriceChangeValueChange(v); };
    // Two events per button: the click changes the price and the release calls OnPriceChangeUp.
    // ButtonOf sets only the click, so the release is added here, and only if the button exists.
    // The minus button works the same way.
    if (auto* plus = b.ButtonOf("PricePlusButton", [this] { PriceChangePlusClicked(); })) plus->onRelease = [this] { OnPriceChangeUp(); };
    if (auto* minus = b.ButtonOf("PriceMinusButton", [this] { PriceChangeMinusClicked(); })) minus->onRelease = [this] { OnPriceChangeUp(); };
    b.ButtonOf("PriceConfirmButton", [this] { ConfirmSalePriceClicked(); });
    tagItemIcon = b.Part<Engine::Image>("PriceItemIcon");
    tagItemNameText = b.Part<Engine::Localize>("PriceItemName");
    tagItemEnegyText = b.Part<Engine::Text>("PriceEnergyValue");
    tagItemCostLocal = b.Part<Engine::Localize>("PriceCostText");
    tagItemMarketPriceLocal = b.Part<Engine::Localize>("PriceMarketText");
    tagItemSalePriceLocal = b.Part<Engine::Localize>("PriceSaleText");
    tagItemProfitPriceLocal = b.Part<Engine::Localize>("PriceProfitText");

    languagePanelBG = b.Part<Engine::CanvasGroup>("LanguagePanel");
    // The panel is held in two pieces: the background as a canvas group, and the pop-up as an
    // object of its own.
    languagePanelPop = b.Object("LanguagePanelPop");
    b.ButtonOf("LanguagePrevButton", [this] { PrevLanguage(false); });
    b.ButtonOf("LanguageNextButton", [this] { NextLanguage(false); });
    b.ButtonOf("LanguageConfirmButton", [this] { CloseLanguagePanel(true); });

    // Fetched as an object first, and a missing group is then reported in the same words Part
    // would use. When fade stays null, DayCompleted skips the animation and shows the finished
    // summary at once.
    if (auto* cover = b.Object("Fade")) {
        fade = cover->GetComponent<Engine::CanvasGroup>();
        if (!fade) errors.push_back("HUD layout: widget \"Fade\" lacks its group");
    }
}

}  // namespace Tillwick::Quillfen
