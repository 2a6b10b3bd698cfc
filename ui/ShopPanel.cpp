// The laptop's shop panel: its two sections (buying stock and furniture, growing the store)
// and their tabs, the tutorial's hint hands, the filters of
// the buy section, and the licence and expansion rows of the growth section.
#include <algorithm>

#include "catalogue/ItemManager.h"
#include "core/Format.h"
#include "logistics/CartSystem.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "ui/ServicesLicenseHolder.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

namespace ET = QuillfenMonetization::EventsTracking;

namespace {

using Engine::Show;

// Drives the shop panel by switching objects on and off: a section is picked first, then a tab in
// it, and the rows are coloured from the shop data and the player's level. Both ways of opening go
// through ShowStorePanel and then ShowShopSubPanel, which also redraw the tutorial hands.
// Visibility doubles as state: hints and "new" flags depend on which panels are active in the
// hierarchy, so the order of showing and checking matters. BindShopWidgets fills the pointers and
// click handlers from the layout, and BuildGrowthRows clones the licence and expansion rows that
// later updates recolour.
bool Shown(const Engine::GameObject* o) { return o && o->activeInHierarchy(); }

// Gives null for an index past the end, so a layout with fewer sections than expected is treated
// like one with a missing widget.
template <class T>
T* Entry(const std::vector<T*>& list, std::size_t i) {
    return i < list.size() ? list[i] : nullptr;
}

void SetAlpha(Engine::Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

// The section a hint points at is the one whose tab the hand sits on.
constexpr int kBuySection = 0;
constexpr int kGrowthSection = 1;
// Filters 0 to 3 are cast straight to RackType; 4 is the extra button that shows everything.
constexpr int kAllFilter = 4;

}  // namespace

// ---- opening and closing ------------------------------------------------------------------

OperationResult UIManager::OpenShopPanelFromLaptop() {
    // Checked first, so a layout without the panel leaves the controls and the tutorial untouched.
    if (!StorePanel) return OperationResult::Silent("the shop panel is not in the layout");
    ShowStorePanel();
    // The section is chosen after the panel is shown, because the hint and flag checks inside look
    // at what is active in the hierarchy.
    ShowShopSubPanel(kBuySection);
    return OperationResult::Ok();
}

OperationResult UIManager::OpenShopPanel() {
    if (!StorePanel) return OperationResult::Silent("the shop panel is not in the layout");
    ShowStorePanel();
    // The HUD's button asks for section 4; the panel has two, and shows its last one: growth.
    ShowShopSubPanel(4);
    return OperationResult::Ok();
}

void UIManager::ShowStorePanel() {
    // This takes effect only when the panel is open already. While StorePanel is hidden, the tabs
    // inside it don't count as shown and their flags stay up; ShowShopSubPanel repeats the call
    // once the panel is visible.
    ClearSeenUnlockKeys();
    Show(TutorialTab1Hand, false);
    Show(TutorialTab2Hand, false);
    for (auto* hand : TutorialsShopSubPanelsHands) Show(hand, false);
    Show(TutorialShopBtnHand, false);
    // Runs before the laptop step is completed below, since its last branch needs the
    // "LaptopInteractToOpenShop" alert to be active still.
    ShowShopTutorialHands(true);
    // The step counts as done only when no racks are waiting to be placed; otherwise its alert
    // stays active after the shop opens.
    if (isAlertActive("LaptopInteractToOpenShop") && !racksWaitingToBePlaced()) {
        if (auto* tracker = ET::EventsTracker::Instance()) tracker->TrackTutorialStepStatus(ET::TutorialStepType::openShop);
        CompleteTutorialStep("LaptopInteractToOpenShop");
    }
    // The player works the panel, not the store, while it is open.
    if (!StorePanelShown()) ControlsStatusChange(false);
    // Comes after the StorePanelShown check, which would otherwise find the panel open and leave
    // the player's controls on.
    Show(StorePanel, true);
    PlayTapSound();
    // Level and ownership may have changed while the panel was closed, so the rows are brought up
    // to date on each opening.
    UpdateLicensePanel();
    UpdateExpensionPanel();
    if (cashierLicenseScript) cashierLicenseScript->SetLicenseStatus();
}

OperationResult UIManager::CloseStorePanel() {
    // Without this check, a close with no panel open would give the controls back while something
    // else may be holding them.
    if (!StorePanelShown()) return OperationResult::Silent("the shop panel is not open");
    PlayTapSound();
    Show(ShopCloseTutorialHand, false);
    Show(StorePanel, false);
    ControlsStatusChange(true);
    return OperationResult::Ok();
}

// Shows one section, hides the others and redraws the hints for it. It plays a tap itself, so an
// opening sounds one here besides the one in ShowStorePanel.
void UIManager::ShowShopSubPanel(int index) {
    Show(TutorialTab1Hand, false);
    Show(TutorialTab2Hand, false);
    for (auto* hand : TutorialsShopSubPanelsHands) Show(hand, false);
    PlayTapSound();
    const int sections = static_cast<int>(ShopSubPanels.size());
    // Out-of-range requests land on the nearest section: with two sections, 4 becomes 1. The empty
    // case is split off because std::clamp needs its low bound to be no greater than its high one,
    // and 0 and -1 would break that.
    currShopSubplIndex = sections == 0 ? 0 : std::clamp(index, 0, sections - 1);
    // A height of zero folds the product filter list, so it isn't left open when the section
    // changes.
    if (filterPanel) filterPanel->transform.SetLocalScale({1, 0, 1});
    // The sections must be switched before the hints and flags are worked out below, as both test
    // which section is visible.
    for (int i = 0; i < sections; ++i) Show(ShopSubPanels[static_cast<std::size_t>(i)], i == currShopSubplIndex);
    for (std::size_t i = 0; i < ShopSubPanelsBars.size(); ++i)
        if (Engine::Image* bar = ShopSubPanelsBars[i])
            bar->color = static_cast<int>(i) == currShopSubplIndex && i < BarSelectColers.size() ? BarSelectColers[i] : BarUnSelectColer;
    // Passing false keeps the laptop branch out. That branch calls this method, so passing true
    // here could make the two call each other without end.
    ShowShopTutorialHands(false);
    // The tab left open in the section now on screen counts as seen, without the player pressing
    // it.
    ClearSeenUnlockKeys();
}

// A "new" flag is dropped only when its tab is really on screen; a tab that is active inside a
// hidden section doesn't count.
void UIManager::ClearSeenUnlockKeys() {
    if (Shown(ShopLicensePurchasePanel)) Prefs::SetFlag("NEW_LICENSE_AVAILABLE", false);
    if (Shown(ShopExpensionPurchasePanel)) Prefs::SetFlag("NEW_EXPANSION_AVAILABLE", false);
}

// The hint hands of the purchase steps: toward the section, then the tab, then the row.
void UIManager::ShowShopTutorialHands(bool fromStorePanel) {
    // Taken once, up front. On a first opening StorePanel is still hidden at this point, so it is
    // false even if the growth section was the last one used.
    const bool growthShown = Shown(Entry(ShopSubPanels, kGrowthSection));
    // Picks the next hand on the way to a row. In another section the hand goes on the growth
    // section's bar; in the growth section with the wrong tab it goes on the tab. Once the right
    // tab is visible, the hint is marked as shown and this step is skipped from then on.
    auto growthStep = [&](const char* shownKey, Engine::GameObject* panel, Engine::GameObject* tabHand, Engine::GameObject* rowHand) {
        if (growthShown) {
            if (Shown(panel)) Prefs::SetFlag(shownKey, true);
            else Show(tabHand, true);
        } else {
            Show(Entry(TutorialsShopSubPanelsHands, kGrowthSection), true);
        }
        // The row's own hand is switched on in all three cases, so it is already in place when the
        // player reaches the tab.
        Show(rowHand, true);
    };
    // The branches are a priority list, and one hint is handled per call. When the licence hint
    // has been marked as shown, a later call falls through to the expansion or furniture hint.
    if (isAlertActive("NewLicencePurchase") && !Prefs::GetFlag("NewLicencePurchaseShown")) {
        growthStep("NewLicencePurchaseShown", ShopLicensePurchasePanel, TutorialTab1Hand, SecondLicenseTutorialHand);
    } else if (isAlertActive("NewShopSectionPurchase") && !Prefs::GetFlag("NewShopSectionPurchaseShown")) {
        growthStep("NewShopSectionPurchaseShown", ShopExpensionPurchasePanel, TutorialTab2Hand, ExpensionTutorialHand);
    } else if (isAlertActive("NewFurniturePurchase") && !Prefs::GetFlag("NewFurniturePurchaseShown")) {
        // The same path for the buy section, with no hand for a row. TutorialTab2Hand serves here
        // as well because furniture, like expansions, is the second tab of its section.
        if (!Shown(Entry(ShopSubPanels, kBuySection))) Show(Entry(TutorialsShopSubPanelsHands, kBuySection), true);
        else if (Shown(ShopFurniturePurchasePanel)) Prefs::SetFlag("NewFurniturePurchaseShown", true);
        else Show(TutorialTab2Hand, true);
    } else if (fromStorePanel && isAlertActive("LaptopInteractToOpenShop")) {
        // This call clears the section and tab hands, so it has to come before the cart hand is
        // shown.
        ShowShopSubPanel(kBuySection);
        ShopProducPurchaseBarClicked();
        // The cart hint stays away once the "AddProductToCart" flag is set.
        if (!Prefs::GetFlag("AddProductToCart")) Show(StoreCartItemTutorialHand, true);
    }
}

// ---- the tabs of the two sections ---------------------------------------------------------

void UIManager::ShopProducPurchaseBarClicked() {
    // Swaps the two tabs of the buy section. Both tab hands are hidden, since a press on either
    // tab answers the hint; full opacity marks the open tab and the other is dimmed.
    PlayTapSound();
    Show(TutorialTab1Hand, false);
    Show(TutorialTab2Hand, false);
    Show(ShopProductPurchasePanel, true);
    Show(ShopFurniturePurchasePanel, false);
    SetAlpha(ShopProductBtnImg, 1);
    SetAlpha(ShopFurnitureBtnImg, btnDisableColorAlpha);
}

void UIManager::ShopFurniturePurchaseBarClicked() {
    PlayTapSound();
    Show(TutorialTab1Hand, false);
    Show(TutorialTab2Hand, false);
    Show(ShopFurniturePurchasePanel, true);
    Show(ShopProductPurchasePanel, false);
    SetAlpha(ShopFurnitureBtnImg, 1);
    SetAlpha(ShopProductBtnImg, btnDisableColorAlpha);
}

void UIManager::ShopLicensePurchaseBarClicked() {
    Show(TutorialTab1Hand, false);
    Show(TutorialTab2Hand, false);
    // Opening the tab is what marks new licences as seen, so the flag is dropped even if it was
    // not up.
    Prefs::SetFlag("NEW_LICENSE_AVAILABLE", false);
    Show(ShopLicensePurchasePanel, true);
    Show(ShopExpensionPurchasePanel, false);
    SetAlpha(ShopLicenseBtnImg, 1);
    SetAlpha(ShopExpensionBtnImg, btnDisableColorAlpha);
}

void UIManager::ShopExpensionPurchaseBarClicked() {
    Show(TutorialTab1Hand, false);
    Show(TutorialTab2Hand, false);
    // Clears the expansion flag alone; a new licence stays announced until its own tab is seen.
    Prefs::SetFlag("NEW_EXPANSION_AVAILABLE", false);
    Show(ShopExpensionPurchasePanel, true);
    Show(ShopLicensePurchasePanel, false);
    SetAlpha(ShopExpensionBtnImg, 1);
    SetAlpha(ShopLicenseBtnImg, btnDisableColorAlpha);
}

// ---- the buy section's filters and total --------------------------------------------------

void UIManager::SetCarTotalPrice(float Amount) {
    if (cartTotalPriceText) cartTotalPriceText->text = "$" + Format::UpTo2(Amount);
}

void UIManager::ChangeFilter(int index) {
    // Exactly one button is highlighted when the index is in range; any other index leaves them
    // all unselected.
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (filters[i]) filters[i]->color = static_cast<int>(i) == index ? selected : nonSelected;
    // The "all" button doesn't go through Filter, which takes a single rack type. It raises
    // OnLicensePurchased, and what the list then shows is up to that event's listeners.
    if (index == kAllFilter) OnLicensePurchased.Raise();
    else if (CartSystem* cart = CartSystem::Instance()) cart->Filter(static_cast<RackType>(index));
}

void UIManager::ChangeFilterFurniture(int index) {
    for (std::size_t i = 0; i < filtersFurniture.size(); ++i)
        if (filtersFurniture[i]) filtersFurniture[i]->color = static_cast<int>(i) == index ? selected : nonSelected;
    CartSystem* cart = CartSystem::Instance();
    if (!cart) return;
    // Here "all" is the second argument. A rack type must still be passed with it, so DryRack
    // fills the place.
    if (index == kAllFilter) cart->FilterFurniture(RackType::DryRack, true);
    else cart->FilterFurniture(static_cast<RackType>(index), false);
}

namespace {
void ToggleHeight(Engine::GameObject* panel) {
    if (!panel) return;
    // The target comes from the present height, not from a stored flag, so a press during the
    // animation still works: at 0.7 the list folds to 0, at 0.3 it opens to 1.
    const float to = panel->transform.localScale().y > 0.5f ? 0.0f : 1.0f;
    Engine::Tweens::Scale(panel->transform, Engine::Vector3(1, to, 1), 0.2f);
}
}  // namespace

void UIManager::ToggleFilter() { ToggleHeight(filterPanel); }
void UIManager::ToggleFilterFurniture() { ToggleHeight(filterPanelFurniture); }

void UIManager::ShowStoreBuildPanel() { Show(StoreBuildPanel, true); }
void UIManager::CloseStoreBuildPanel() { Show(StoreBuildPanel, false); }

void UIManager::PurchaseServicesLicense(int) { PlayTapSound(); }

// ---- the growth section's rows ------------------------------------------------------------

void UIManager::ShowGrowthRow(LicenseData& row, const License& licence, bool previousOwned, int level) {
    // Returns before anything is written, so this method can't put a row back to its locked look
    // once it has been changed.
    if (level < licence.level) return;  // the authored locked look stays
    if (row.itemImage) row.itemImage->color = Engine::kWhite;
    // Reached only when the level is high enough. The icon is already lit, but the button asks for
    // the previous expansion and keeps its present colour.
    if (!previousOwned) {
        if (row.buttonType) row.buttonType->SetTerm("ReqPrevExpansion");
        return;
    }
    // Colour and term both come from the purchased flag, so calling this again after a purchase
    // turns "Purchase" into "Owned".
    if (row.buttonImage) row.buttonImage->color = licence.purchased ? OwnedLicenceColor : UnOwnedLicenceColor;
    if (row.buttonType) row.buttonType->SetTerm(licence.purchased ? "Owned" : "Purchase");
}

// Rows and licences are matched by index, and the loop stops at the shorter list, so it does
// nothing before the rows are built. Licences don't depend on one another, hence the fixed true.
void UIManager::UpdateLicensePanel() {
    ItemManager* items = ItemManager::Instance();
    if (!items) return;
    const auto& licences = items->shop.shop.licenses;
    const int level = items->FindMeLevel();
    for (std::size_t i = 0; i < licenseData.size() && i < licences.size(); ++i) ShowGrowthRow(licenseData[i], licences[i], true, level);
}

// Expansions unlock in order. With the first owned and the second not, row 1 offers a purchase and
// row 2 asks for the previous one; row 0 has nothing before it and counts as open.
void UIManager::UpdateExpensionPanel() {
    ItemManager* items = ItemManager::Instance();
    if (!items) return;
    const auto& expansions = items->shop.shop.expansions;
    const int level = items->FindMeLevel();
    for (std::size_t i = 0; i < expansionData.size() && i < expansions.size(); ++i)
        ShowGrowthRow(expansionData[i], expansions[i], i == 0 || expansions[i - 1].purchased, level);
}

// Needs the canvas and the shop data. It makes one row per licence and expansion from a model
// widget in the layout, then colours them through the two update methods.
void UIManager::BuildGrowthRows(const ItemManager& items) {
    if (!canvas) return;
    // One builder serves both lists. The prefix selects the widgets, as in "LicenseRow" and
    // "ExpansionRow", and purchase is the member function the row's button will call.
    auto build = [&](const char* prefix, const std::vector<License>& list, std::vector<LicenseData>& rows, auto purchase) {
        const std::string p = prefix;
        Engine::GameObject* model = canvas->Find(p + "Row");
        // A layout without the model row, or with one that has no parent to hold the clones,
        // leaves this list unbuilt; the other list is still tried.
        if (!model || !model->transform.parent()) return;
        Engine::GameObject* parent = model->transform.parent()->gameObject();
        rows.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int n = static_cast<int>(i);
            Engine::GameObject* o = Engine::CloneWidget(runtime(), *canvas, *model, parent, n);
            // A clone's parts are found by name with the row number added: for licence row 2 the
            // price is "LicenseRowPrice#2". The number must therefore be the n given to
            // CloneWidget.
            auto part = [&](const std::string& name) { return canvas->Find(p + name + "#" + std::to_string(n)); };
            // The unused pointer argument only tells the compiler which component type is wanted.
            // A part that is missing gives null, and each use below checks for it.
            auto component = [&]<class T>(const std::string& name, T*) {
                Engine::GameObject* w = part(name);
                return w ? w->GetComponent<T>() : nullptr;
            };
            LicenseData row;
            row.row = o;
            row.itemImage = component("RowIcon", static_cast<Engine::Image*>(nullptr));
            row.buttonImage = component("RowButton", static_cast<Engine::Image*>(nullptr));
            row.button = component("RowButton", static_cast<Engine::Button*>(nullptr));
            row.buttonType = component("RowButtonText", static_cast<Engine::Localize*>(nullptr));
            row.title = component("RowTitle", static_cast<Engine::Localize*>(nullptr));
            row.price = component("RowPrice", static_cast<Engine::Text*>(nullptr));
            if (row.itemImage) row.itemImage->sprite = list[i].icon;
            if (row.title) row.title->SetTerm(list[i].name);
            if (row.price) row.price->text = "$" + Format::Grouped(list[i].price);
            // Supplies the required level to the button's text. The locked look relies on it,
            // because ShowGrowthRow leaves such a row alone.
            if (row.buttonType) row.buttonType->SetParameterValue("VALUE", std::to_string(list[i].level));
            // n is captured by value, so each button keeps its own row's index after the loop has
            // moved on.
            if (row.button) row.button->onClick = [this, n, purchase] { (void)(this->*purchase)(n); };
            o->SetActive(true);
            // Added even when some parts are null: positions in rows must match those in the shop
            // list, as the update methods pair them by index.
            rows.push_back(row);
        }
    };
    build("License", items.shop.shop.licenses, licenseData, &UIManager::PurchaseLicense);
    build("Expansion", items.shop.shop.expansions, expansionData, &UIManager::PurchaseExpansion);
    UpdateLicensePanel();
    UpdateExpensionPanel();
}

// ---- the layout ---------------------------------------------------------------------------

void UIManager::BindShopWidgets(const Engine::UICanvas& ui, std::vector<std::string>& errors) {
    // Notes a missing name and returns null, so binding carries on and a single run lists every
    // gap in the layout.
    auto object = [&](const std::string& name) {
        Engine::GameObject* o = ui.Find(name);
        if (!o) errors.push_back("shop layout: no widget named \"" + name + "\"");
        return o;
    };
    auto image = [&](const std::string& name) {
        Engine::GameObject* o = object(name);
        return o ? o->GetComponent<Engine::Image>() : nullptr;
    };
    auto button = [&](const std::string& name, std::function<void()> onClick) {
        Engine::GameObject* o = object(name);
        if (auto* b = o ? o->GetComponent<Engine::Button>() : nullptr) b->onClick = std::move(onClick);
        else if (o) errors.push_back("shop layout: widget \"" + name + "\" lacks its button");
    };
    // Returns a click handler that scrolls by the given number of rows. The list is looked up
    // once, at binding; if it is missing, the button does nothing.
    auto list = [&](const std::string& name, int rows) {
        Engine::GameObject* o = object(name);
        auto* l = o ? o->GetComponent<Engine::ListLayout>() : nullptr;
        return [l, rows] {
            if (l) l->Scroll(rows);
        };
    };

    StorePanel = object("StorePanel");
    ShopSubPanelsBars = {image("ShopBuyBar"), image("ShopGrowthBar")};
    // The order has to match kBuySection and kGrowthSection, and the bars, notifications and hands
    // beside it use the same positions.
    ShopSubPanels = {object("ShopBuySection"), object("ShopGrowthSection")};
    ShopSideBarNotifications = {object("ShopSideBarNotification0"), object("ShopSideBarNotification1")};
    TutorialsShopSubPanelsHands = {object("ShopSubPanelHand0"), object("ShopSubPanelHand1")};
    button("ShopBuyBar", [this] { ShowShopSubPanel(kBuySection); });
    button("ShopGrowthBar", [this] { ShowShopSubPanel(kGrowthSection); });
    button("ShopCloseButton", [this] { (void)CloseStorePanel(); });
    button("ShopButton", [this] { (void)OpenShopPanel(); });

    ShopProductPurchasePanel = object("ShopProductPurchasePanel");
    ShopFurniturePurchasePanel = object("ShopFurniturePurchasePanel");
    ShopProductBtnImg = image("ShopProductBar");
    ShopFurnitureBtnImg = image("ShopFurnitureBar");
    button("ShopProductBar", [this] { ShopProducPurchaseBarClicked(); });
    button("ShopFurnitureBar", [this] { ShopFurniturePurchaseBarClicked(); });
    ShopLicensePurchasePanel = object("ShopLicensePurchasePanel");
    ShopExpensionPurchasePanel = object("ShopExpansionPurchasePanel");
    ShopLicenseBtnImg = image("ShopLicenseBar");
    ShopExpensionBtnImg = image("ShopExpansionBar");
    button("ShopLicenseBar", [this] { ShopLicensePurchaseBarClicked(); });
    // Each section opens on its first tab; the second tab starts dimmed.
    SetAlpha(ShopFurnitureBtnImg, btnDisableColorAlpha);
    // The dimming matches what the tab handlers set, so the bars look right before the player has
    // pressed one.
    SetAlpha(ShopExpensionBtnImg, btnDisableColorAlpha);
    button("ShopExpansionBar", [this] { ShopExpensionPurchaseBarClicked(); });
    ShopGrowthTabNotifications = {object("ShopLicenseTabNotification"), object("ShopExpansionTabNotification")};
    ShopProductTabNotification = object("ShopProductTabNotification");
    ShopBtnNotification = object("ShopBtnNotification");

    if (Engine::GameObject* total = object("CartTotal")) cartTotalPriceText = total->GetComponent<Engine::Text>();
    filterPanel = object("ProductFilterPanel");
    filterPanelFurniture = object("FurnitureFilterPanel");
    filters.clear();
    filtersFurniture.clear();
    // The bound is inclusive, since the "all" button is the last entry: five buttons for each
    // list, numbered 0 to 4.
    for (int i = 0; i <= kAllFilter; ++i) {
        filters.push_back(image("ProductFilter" + std::to_string(i)));
        filtersFurniture.push_back(image("FurnitureFilter" + std::to_string(i)));
        button("ProductFilter" + std::to_string(i), [this, i] { ChangeFilter(i); });
        button("FurnitureFilter" + std::to_string(i), [this, i] { ChangeFilterFurniture(i); });
    }
    // Both lists start collapsed, showing everything the player owns.
    for (Engine::GameObject* panel : {filterPanel, filterPanelFurniture})
        if (panel) panel->transform.SetLocalScale({1, 0, 1});
    // Sets the colours directly rather than calling ChangeFilter, so nothing is filtered and no
    // event is raised while the layout is being bound.
    for (auto* list : {&filters, &filtersFurniture})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (Engine::Image* f = (*list)[i]) f->color = static_cast<int>(i) == kAllFilter ? selected : nonSelected;
    button("ProductFilterButton", [this] { ToggleFilter(); });
    button("FurnitureFilterButton", [this] { ToggleFilterFurniture(); });
    for (const char* l : {"ProductList", "FurnitureList", "CartList", "LicenseList", "ExpansionList"}) {
        const std::string name = l;
        // The cart's scroll buttons are named after "CartList", but the list they move is the
        // widget "CartItems"; the other lists share one name with their buttons.
        const std::string target = name == "CartList" ? "CartItems" : name;
        // Up scrolls by -1 row and down by 1.
        button(name + "Up", list(target, -1));
        button(name + "Down", list(target, 1));
    }

    TutorialShopBtnHand = object("TutorialShopBtnHand");
    TutorialTab1Hand = object("TutorialTab1Hand");
    TutorialTab2Hand = object("TutorialTab2Hand");
    SecondLicenseTutorialHand = object("SecondLicenseTutorialHand");
    ExpensionTutorialHand = object("ExpensionTutorialHand");
    StoreCartItemTutorialHand = object("StoreCartItemTutorialHand");
    StoreCartBuyTutorialHand = object("StoreCartBuyTutorialHand");
    ShopCloseTutorialHand = object("ShopCloseTutorialHand");
    StoreBuildPanel = object("StoreBuildPanel");

    if (Engine::GameObject* row = object("CashierLicenseRow")) {
        // The component is added here rather than authored in the layout, so its widget pointers
        // have to be filled in by hand.
        auto* holder = row->AddComponent<ServicesLicenseHolder>();
        holder->UnlockedObject = object("CashierLicenseUnlocked");
        holder->LockedObject = object("CashierLicenseLocked");
        holder->AvailableObject = object("CashierLicenseAvailable");
        if (Engine::GameObject* t = object("CashierLicenseUnlockAt")) holder->UnlockAtText = t->GetComponent<Engine::Text>();
        if (Engine::GameObject* t = object("CashierLicensePrice")) holder->PriceText = t->GetComponent<Engine::Text>();
        // The object shown when the licence can be bought is itself the button. The handler keeps
        // a plain pointer to the holder, so it relies on the holder living as long as the button.
        button("CashierLicenseAvailable", [holder] { (void)holder->PurchaseLicense(); });
        // ShowStorePanel refreshes the cashier row through this pointer; it stays unset when the
        // layout has no such row, which is why it is checked there.
        cashierLicenseScript = holder;
    }
}

}  // namespace Tillwick::Quillfen
