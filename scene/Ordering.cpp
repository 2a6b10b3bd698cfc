// Ordering in the store scene.
#include "scene/Ordering.h"

#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "logistics/CartSystem.h"
#include "logistics/NextDeliveryPopUp.h"
#include "logistics/OrderSystem.h"
#include "monetization/AdsManagement/RewardedAds.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;

namespace {

GameObject* Child(Engine::Runtime& rt, GameObject* parent, const std::string& name, bool active = true) {
    GameObject* o = rt.CreateObject(name, parent);
    o->SetActive(active);
    return o;
}

Engine::Text* TextChild(Engine::Runtime& rt, GameObject* parent, const std::string& name) {
    return Child(rt, parent, name)->AddComponent<Engine::Text>();
}

void BuildCart(Engine::Runtime& rt, GameScene& scene) {
    // The rows live in the laptop's shop panel; the panel itself opens and closes them.
    GameObject* panel = scene.shop && scene.shop->ShopUIPanel ? scene.shop->ShopUIPanel : scene.hud->gameObject();
    GameObject* laptop = Child(rt, panel, "Cart");
    // The manager is awake while the panel is closed; only its rows live in the panel.
    CartSystem* cart = rt.CreateObject("CartSystem")->AddComponent<CartSystem>();
    cart->cartItemsContainer = Child(rt, laptop, "CartItems");
    cart->cartTotalText = TextChild(rt, laptop, "CartTotal");
    cart->cartRowTutorialHand = Child(rt, laptop, "CartRowTutorialHand", false);
    cart->buyButtonTutorialHand = Child(rt, laptop, "BuyButtonTutorialHand", false);
    cart->closeShopTutorialHand = Child(rt, laptop, "CloseShopTutorialHand", false);
    Child(rt, laptop, "BuyButton")->AddComponent<Engine::Button>()->onClick = [cart] { (void)cart->BuyClicked(); };
    Child(rt, laptop, "ClearButton")->AddComponent<Engine::Button>()->onClick = [cart] { cart->ClearClicked(); };
    if (scene.items) cart->BuildShopRows(*scene.items, Child(rt, laptop, "Products"), Child(rt, laptop, "Furniture"));
    scene.cart = cart;
}

void BuildDeliveryPopUp(Engine::Runtime& rt, GameScene& scene, QuillfenMonetization::AdsManagement::IRewardedAds* ads) {
    GameObject* popObj = Child(rt, scene.hud->gameObject(), "NextDeliveryPopUp");
    auto* pop = popObj->AddComponent<NextDeliveryPopUp>();
    pop->nextDelivryTimeTxt = TextChild(rt, popObj, "NextDeliveryTime");
    pop->speedupEnergyTxt = TextChild(rt, popObj, "SpeedupEnergy");
    GameObject* badge = Child(rt, popObj, "QueueBadge", false);
    pop->deliveriesInQueueTxt = TextChild(rt, badge, "DeliveriesInQueue");
    pop->TutorialHand = Child(rt, popObj, "TutorialHand", false);
    pop->Anim = popObj->AddComponent<Engine::Animator>(scene.animations.Find("DeliveryPopUp"));
    pop->rewardedAds = ads;
    Child(rt, popObj, "SpendEnergyButton")->AddComponent<Engine::Button>()->onClick = [pop] { (void)pop->SpendEnergyClicked(false); };
    Child(rt, popObj, "WatchAdButton")->AddComponent<Engine::Button>()->onClick = [pop] { (void)pop->SpendEnergyClicked(true); };
    scene.deliveryPopUp = pop;
}

}  // namespace

void BuildOrdering(Engine::Runtime& rt, GameScene& scene) {
    OrderSystem* orders = rt.CreateObject("OrderSystem")->AddComponent<OrderSystem>();
    scene.orders = orders;
    if (scene.shop) scene.shop->onReloadOrderData = [ref = Engine::Ref<OrderSystem>(orders)] {
        if (OrderSystem* o = ref.Get()) o->LoadOrderData();
    };
    auto* ads = rt.CreateObject("RewardedAds")->AddComponent<QuillfenMonetization::AdsManagement::LocalRewardedAds>();
    scene.rewardedAds = ads;
    BuildCart(rt, scene);
    BuildDeliveryPopUp(rt, scene, ads);
}

}  // namespace Tillwick::Quillfen
