// Ordering in the store scene.
#include "scene/Ordering.h"

#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "logistics/CartSystem.h"
#include "logistics/NextDeliveryPopUp.h"
#include "logistics/OrderSystem.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "scene/SceneParts.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;

namespace {

// Makes a new child each time and does not search the canvas, so callers that prefer an authored
// text must look for it first.
Engine::Text* TextChild(Engine::Runtime& rt, GameObject* parent, const std::string& name) {
    return Child(rt, parent, name)->AddComponent<Engine::Text>();
}

// The cart's rows live in the laptop's shop panel, made from its authored rows; without the
// panel's layout they are bare objects under the HUD.
void BuildCart(Engine::Runtime& rt, GameScene& scene) {
    // scene.hud must be set, since its canvas is read at once. The canvas itself may be null:
    // every find then returns null and the fallbacks build the objects.
    UIManager* hud = scene.hud;
    Engine::UICanvas* canvas = hud->canvas;
    auto find = [canvas](const char* name) { return canvas ? canvas->Find(name) : nullptr; };
    // The manager is awake while the panel is closed; only its rows live in the panel.
    CartSystem* cart = rt.CreateObject("CartSystem")->AddComponent<CartSystem>();
    // The parent for made widgets is chosen in order: the authored ShopCart, else a new Cart under
    // the shop's panel, else a new Cart under the HUD.
    GameObject* laptop = find("ShopCart");
    if (!laptop) laptop = Child(rt, scene.shop && scene.shop->ShopUIPanel ? scene.shop->ShopUIPanel : hud->gameObject(), "Cart");
    // The active flag applies only to an object made here. An authored one keeps the state its
    // layout gave it.
    auto widget = [&](const char* name, bool active = true) {
        GameObject* o = find(name);
        return o ? o : Child(rt, laptop, name, active);
    };
    cart->canvas = canvas;
    cart->productRowModel = find("ProductRow");
    cart->furnitureRowModel = find("FurnitureRow");
    cart->cartRowModel = find("CartRow");
    // The models wait apart, so the lists hold only the rows made from them.
    GameObject* models = Child(rt, hud->gameObject(), "CartRowModels", false);
    // The layout may lack any of the three models, so each is checked. They are moved before
    // BuildShopRows runs, so it starts with lists that no longer contain them.
    for (GameObject* model : {cart->productRowModel, cart->furnitureRowModel, cart->cartRowModel})
        if (model) model->transform.SetParent(&models->transform, false);
    cart->cartItemsContainer = widget("CartItems");
    // A total text the HUD already holds wins, so the HUD and the cart write to the same one.
    cart->cartTotalText = hud->cartTotalPriceText ? hud->cartTotalPriceText : TextChild(rt, laptop, "CartTotal");
    cart->cartRowTutorialHand = widget("StoreCartItemTutorialHand", false);
    cart->buyButtonTutorialHand = widget("StoreCartBuyTutorialHand", false);
    cart->closeShopTutorialHand = widget("ShopCloseTutorialHand", false);
    // Adds a Button when the object has none, so that a bare fallback object can still take a
    // handler.
    auto button = [&](const char* name) {
        GameObject* o = widget(name);
        auto* b = o->GetComponent<Engine::Button>();
        return b ? b : o->AddComponent<Engine::Button>();
    };
    // These handlers hold the plain cart pointer, so the cart must live as long as the buttons can
    // be pressed.
    button("CartBuyButton")->onClick = [cart] { (void)cart->BuyClicked(); };
    button("CartClearButton")->onClick = [cart] { cart->ClearClicked(); };
    GameObject* products = find("ProductList");
    GameObject* furniture = find("FurnitureList");
    // Without an item manager no rows are built and no fallback lists are made, but the cart is
    // still handed to the scene.
    if (scene.items)
        cart->BuildShopRows(*scene.items, products ? products : Child(rt, laptop, "Products"), furniture ? furniture : Child(rt, laptop, "Furniture"));
    scene.cart = cart;
}

// Everything here is made new under the HUD, with no search for authored pieces. The ads pointer
// is stored as given.
void BuildDeliveryPopUp(Engine::Runtime& rt, GameScene& scene, QuillfenMonetization::AdsManagement::IRewardedAds* ads) {
    GameObject* popObj = Child(rt, scene.hud->gameObject(), "NextDeliveryPopUp");
    auto* pop = popObj->AddComponent<NextDeliveryPopUp>();
    pop->nextDelivryTimeTxt = TextChild(rt, popObj, "NextDeliveryTime");
    pop->speedupEnergyTxt = TextChild(rt, popObj, "SpeedupEnergy");
    // The badge starts off with its text beneath it, so switching the badge on shows both
    // together.
    GameObject* badge = Child(rt, popObj, "QueueBadge", false);
    pop->deliveriesInQueueTxt = TextChild(rt, badge, "DeliveriesInQueue");
    pop->TutorialHand = Child(rt, popObj, "TutorialHand", false);
    pop->Anim = popObj->AddComponent<Engine::Animator>(scene.animations.Find("DeliveryPopUp"));
    pop->rewardedAds = ads;
    // Both buttons lead to the same operation; the flag is false for paying with energy and true
    // for watching an ad.
    Child(rt, popObj, "SpendEnergyButton")->AddComponent<Engine::Button>()->onClick = [pop] { (void)pop->SpendEnergyClicked(false); };
    Child(rt, popObj, "WatchAdButton")->AddComponent<Engine::Button>()->onClick = [pop] { (void)pop->SpendEnergyClicked(true); };
    scene.deliveryPopUp = pop;
}

}  // namespace

// Call it once scene.hud, scene.shop, scene.items and scene.ads are filled in: their values are
// read here, and a later change to the scene does not reach the cart or the pop-up.
void BuildOrdering(Engine::Runtime& rt, GameScene& scene) {
    OrderSystem* orders = rt.CreateObject("OrderSystem")->AddComponent<OrderSystem>();
    scene.orders = orders;
    // The shop keeps this callback, so it goes through a Ref and does nothing if the order system
    // is gone.
    if (scene.shop) scene.shop->onReloadOrderData = [ref = Engine::Ref<OrderSystem>(orders)] {
        if (OrderSystem* o = ref.Get()) o->LoadOrderData();
    };
    BuildCart(rt, scene);
    BuildDeliveryPopUp(rt, scene, scene.ads);
}

}  // namespace Tillwick::Quillfen
