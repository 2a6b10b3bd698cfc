// The store scene.
#include "scene/GameScene.h"

#include "core/Format.h"
#include "core/Prefs.h"
#include "core/StoreSaver.h"

#include <algorithm>
#include <cstdlib>

#include "ai/AI_Manager.h"
#include "ai/CashierManager.h"
#include "catalogue/CatalogueLoader.h"
#include "checkout/CashCounter.h"
#include "checkout/CheckoutPanel.h"
#include "checkout/CounterProps.h"
#include "catalogue/ItemManager.h"
#include "catalogue/ShopManager.h"
#include "core/SoundManager.h"
#include "scene/Alerts.h"
#include "scene/Customers.h"
#include "scene/Hands.h"
#include "scene/Ordering.h"
#include "scene/SceneParts.h"
#include "scene/Staffing.h"
#include "scene/world/StoreWorld.h"
#include "interaction/Gate.h"
#include "shelving/RackManager.h"
#include "logistics/BoxManager.h"
#include "models/ModelChecks.h"
#include "models/ModelIcons.h"
#include "monetization/AdsManagement/AdCards.h"
#include "monetization/AdsManagement/AdMoments.h"
#include "monetization/AdsManagement/AdsCaller.h"
#include "platform/storage/KeyValueStore.h"
#include "monetization/AdsManagement/AdsManager.h"
#include "monetization/AdsManagement/MrecLoadingScreen.h"
#include "monetization/AdsManagement/RewardedAdButton.h"
#include "monetization/Offers/OffersAsset.h"
#include "platform/storage/SaveQueue.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/Render.h"
#include "platform/services/EventLog.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "store/DayClock.h"
#include "store/Purchases.h"
#include "store/Wallet.h"
#include "diagnostics/DeveloperTools.h"
#include "ui/SettingsPanel.h"
#include "ui/SplashScreenManager.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::GameObject;
using Engine::Runtime;

// Builds the whole store scene from the assets and joins its managers. BuildGameScene is the way
// in: it recovers the saved state, creates the managers in a fixed order inside one build scope,
// wires their events, and then adds the store building, the customers, the hands, the staff and
// the alerts. The helpers share one GameScene, each reading what earlier ones put there, so their
// order matters. Problems in the assets are collected in its error and warning lists instead of
// stopping the build. A reload runs the same path again, while the sound and ads managers of the
// first scene are kept.
std::filesystem::path DefaultAssetsFolder() {
    // The environment variable wins over the other places, and its folder is not checked here. A
    // variable that is set but empty counts as not set.
    if (const char* env = std::getenv("QF_ASSETS"); env && *env) return env;
    // An installed game keeps its assets in share/quillfen beside the bin folder it runs from.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the program and down again: /opt/game/bin/quillfen gives
        // /opt/game/share/quillfen/assets. Reading the link fails where there is no /proc, and
        // then this place is passed over.
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "quillfen" / "assets";
        // The catalogue folder is the sign of a real installation. The overload with an error code
        // answers false for an unreadable path instead of throwing.
        if (std::filesystem::is_directory(installed / "catalogue", ec)) return installed;
    }
    // The last resort is a path fixed when the program was built.
    return QF_ASSETS_DIR;
}

// The order matters: the event is reported while the game still runs, the pause starts the saves,
// and the first flush completes them before Quit. The second flush runs whatever tasks quitting
// has queued.
void SendGameAway(Runtime& runtime) {
    Engine::ReportEvent(runtime, "GameSentAway");
    runtime.SetPaused(true);
    runtime.FlushTasks();  // saves started by the pause reach the disk
    runtime.Quit();
    runtime.FlushTasks();
}

namespace {

void BuildSound(Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    if (SoundManager::Instance()) return;  // survives from an earlier scene
    SoundTable table;
    std::string error;
    // A sound table that cannot be loaded is only a warning: the manager is still created, with
    // whatever the table holds.
    if (!LoadSoundTable(options.assets / "sounds" / "sounds.json", table, error)) scene.warnings.push_back(error);
    SoundManager::Create(rt, table);
    // Made only together with the sound manager, so the early return above skips both in a later
    // scene.
    Child(rt, nullptr, "HapticsManager")->AddComponent<HapticsManager>();
}

// The store's state: the wallet and the purchases before the HUD that shows them; the day
// clock right after it, so it ticks after the HUD has drawn the frame, as it always has.
void BuildStoreState(Runtime& rt, GameScene& scene) {
    GameObject* state = rt.CreateObject("StoreState");
    scene.wallet = state->AddComponent<Wallet>();
    scene.purchases = state->AddComponent<Purchases>();
}

// Products, racks and product licences show as models seen from the front, unless a sprite
// of the icon's name is authored.
void AddModelIcons(const GameScene& scene, Engine::SpriteLibrary& sprites) {
    if (!scene.items || !scene.models) return;
    // The first to supply an icon keeps it. An empty name, an icon already in the library or an
    // unknown model leaves the library as it is, so authored sprites and earlier entries are not
    // overwritten.
    auto add = [&](const std::string& icon, const std::string& modelName) {
        if (icon.empty() || sprites.Has(icon)) return;
        if (const Model* model = scene.models->Find(modelName)) sprites.Add(FrontViewSprite(*model, icon));
    };
    for (const Item& item : scene.items->product.items) add(item.icon, item.model);
    for (const Furniture& f : scene.items->shop.shop.furnitures) add(f.icon, f.model);
    // A product licence shows the first product it unlocks.
    const auto& licences = scene.items->shop.shop.licenses;
    // Products name their licence counting from 1, so licences[0] belongs to items whose license
    // is 1, and an item with license 0 matches none. The search ends at the first match in
    // catalogue order, even if that product has no model to show.
    for (std::size_t i = 0; i < licences.size(); ++i)
        for (const Item& item : scene.items->product.items)
            if (item.license == i + 1) {
                add(licences[i].icon, item.model);
                break;
            }
}

// The widgets must exist before anything is bound to them: the sprites are loaded, then the layout
// is built and checked against them, and only then do the HUD, the shop, the checkout and the
// settings look up their widgets. It also sets scene.hud, which most of the later steps rely on.
void BuildHud(Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    GameObject* canvasObject = rt.CreateObject("HUD");
    auto* canvas = canvasObject->AddComponent<Engine::UICanvas>();
    auto* localizer = canvasObject->AddComponent<Engine::Localizer>();
    UIManager* hud = canvasObject->AddComponent<UIManager>();
    scene.clock = rt.CreateObject("DayClock")->AddComponent<DayClock>();
    localizer->LoadLanguages(options.assets / "localization", scene.warnings);
    auto sprites = std::make_shared<Engine::SpriteLibrary>();
    sprites->LoadFolder(options.assets / "sprites", scene.errors);
    // The canvas and this function share one sprite library, so the icons AddModelIcons adds later
    // reach the widgets through the canvas.
    canvas->sprites = sprites;
    Engine::BuildLayoutFolder(rt, *canvas, options.assets / "ui", scene.errors);
    Engine::CheckSprites(*canvas, scene.errors);
    hud->BindWidgets(*canvas, scene.errors);
    hud->BindShopWidgets(*canvas, scene.errors);
    // The panel may come back null, and then there is nothing to ask about an interstitial. The
    // ads caller is looked up when the question is asked, because BuildAds has not created it yet
    // at this point.
    if (CheckoutPanel* panel = BuildCheckoutPanel(*canvas, options.assets, scene.errors))
        panel->interstitialDueOnLeave = [] {
            auto* caller = QuillfenMonetization::AdsManagement::AdsCaller::Instance();
            return caller && caller->NeedToPlayInterstitial(true);
        };

    GameObject* sun = rt.CreateObject("Sun");
    hud->sunlight = sun->AddComponent<Engine::Light>();
    hud->skyboxMaterial = std::make_shared<Engine::Material>("Sky");
    hud->skyRotationSpeed = 0.4f;

    // The splash screen starts inactive in the authored scene; the HUD switches it on.
    GameObject* splashObj = Child(rt, canvasObject, "SplashScreen", false);
    auto* splash = splashObj->AddComponent<QuillfenMonetization::AdsManagement::SplashScreenManager>();
    GameObject* bar = Child(rt, splashObj, "LoadingFill");
    splash->loadingFillRT = bar->AddComponent<Engine::RectTransform>();
    // The fill starts one full width to the left of its track, which reads as an empty bar: 600 +
    // (-600) = 0.
    splash->loadingFillRT->anchoredPosition = {-600, 0};
    splash->loadingFillRT->sizeDelta = {600, 24};
    splash->versionText = Child(rt, splashObj, "VersionText")->AddComponent<Engine::Text>();
    hud->splashScreen = splashObj;
    // The settings panel is authored inactive; the HUD switches it on at creation.
    if (GameObject* settings = canvas->Find("SettingsPanel")) {
        // The component is bound to its widgets before the HUD is given the object, so the panel
        // is ready when the HUD switches it on.
        auto* panel = settings->AddComponent<SettingsPanel>();
        panel->BindWidgets(*canvas, scene.errors);
        hud->settingsPanel = settings;
        scene.settings = panel;
    } else {
        scene.errors.push_back("settings layout: no widget named \"SettingsPanel\"");
    }
    // Both closures copy the options, because a reload can happen long after this function has
    // returned and its reference has ended. The runtime is held by reference and so must outlive
    // the tools.
    AttachDeveloperTools(*canvas, options.developer, [&rt, options](bool clearPrefs) {
        rt.LoadScene([options, clearPrefs](Runtime& r) {
            // The stored values are deleted before the rebuild, since BuildGameScene reads them
            // early. Deleting them later would leave the new scene's managers holding the old
            // state.
            if (clearPrefs) PlayerState(r.services()).DeleteAll();
            GameScene reloaded = BuildGameScene(r, options);
            if (options.onReloaded) options.onReloaded(std::move(reloaded));
        });
    }, scene.errors);

    scene.hud = hud;
    scene.splash = splash;
    // A problem the key-value store met before the scene existed is passed to the splash screen,
    // which shows it to the player while loading.
    if (auto* store = rt.services().store; store && !store->saveProblem().empty()) splash->saveProblems.push_back(store->saveProblem());
}

void BuildStore(Runtime& rt, GameScene& scene) {
    GameObject* manager = rt.CreateObject("ShopManager");
    scene.shop = manager->AddComponent<ShopManager>();
    auto* cam = rt.CreateObject("PlayerCamera");
    scene.shop->virtualCam = cam->AddComponent<Engine::Camera>();
    scene.shop->HoldingCam = Child(rt, cam, "HoldingCamera")->AddComponent<Engine::Camera>();
    scene.shop->HoldingCam->inRig = false;  // draws held things over the view; never the view
    scene.cameraBrain = rt.CreateObject("CameraBrain")->AddComponent<Engine::CameraBrain>();
    // The camera object stands in as the player until JoinStore puts the real one here. If the
    // store cannot be loaded, this stays.
    scene.shop->playerFPS = cam;
    // The laptop's shop panel; expansions open once it is closed.
    scene.shop->ShopUIPanel = scene.hud->StorePanel ? scene.hud->StorePanel : Child(rt, scene.hud->gameObject(), "ShopUIPanel", false);

    GameObject* gateObj = rt.CreateObject("EntranceGate");
    Gate* gate = gateObj->AddComponent<Gate>();
    // Only the closed mesh starts active, so the gate looks shut until its logic says otherwise.
    // The open mesh and both outlines wait inactive.
    gate->OpenMesh = Child(rt, gateObj, "OpenMesh", false);
    gate->CloseMesh = Child(rt, gateObj, "CloseMesh");
    gate->OpenOutline = Child(rt, gateObj, "OpenOutline", false);
    gate->CloseOutline = Child(rt, gateObj, "CloseOutline", false);
    scene.shop->shopGate = gate;
    scene.gate = gate;
}

// The models are checked against the catalogue they give shape to.
void BuildModels(const GameSceneOptions& options, GameScene& scene) {
    std::vector<std::string> errors;
    auto models = std::make_shared<ModelLibrary>(LoadModelLibrary(options.assets, errors));
    // The check runs only on a library that loaded without errors and only when there is a
    // catalogue to compare it with, so a broken model file is reported once and not again as
    // missing models.
    if (errors.empty() && scene.items) errors = CheckModels(*models, scene.items->product, scene.items->shop.shop);
    for (auto& e : errors) scene.errors.push_back(std::move(e));
    // The library is stored even when errors were found, so the models that did load can still be
    // used.
    scene.models = std::move(models);
}

// The catalogue is authored data the item manager serves; without it nothing can be sold.
void BuildCatalogue(Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    CatalogueLoadResult loaded = LoadCatalogue(options.assets / "catalogue");
    ItemManager* items = rt.CreateObject("ItemManager")->AddComponent<ItemManager>();
    // The item manager is created in any case. Without a catalogue it keeps its empty defaults,
    // and the reasons go to the scene's errors below.
    if (loaded.catalogue) {
        items->product = std::move(loaded.catalogue->product);
        items->shop = std::move(loaded.catalogue->shop);
        scene.shop->ShopExpensionBlocks = std::move(loaded.catalogue->expansionBlocks);
    }
    for (auto& e : loaded.errors) scene.errors.push_back(std::move(e));
    scene.items = items;
    // The growth rows are built from the catalogue, so this has to follow the moves above.
    // BuildModels comes last because it reads scene.items.
    scene.hud->BuildGrowthRows(*items);
    BuildModels(options, scene);
}

// The racks and the boxes, made from the models.
void BuildFixtures(Runtime& rt, GameScene& scene) {
    scene.racks = rt.CreateObject("RackManager")->AddComponent<RackManager>();
    scene.racks->SetModels(scene.models);
    scene.boxes = rt.CreateObject("BoxManager")->AddComponent<BoxManager>();
    scene.boxes->SetModels(scene.models);
    scene.boxes->lidController = scene.animations.Find("ProductBoxLid");
    // Ordering is built before the fixtures, when there is no box manager yet, so the delivery
    // link is made here.
    if (scene.orders) scene.orders->delivery = scene.boxes;
}

// A rewarded button of the HUD: its grant and its ready-or-loading icon.
void BindRewardedButton(Runtime& rt, Engine::UICanvas& canvas, const char* name, const char* icon, std::function<void()> grant,
                        const QuillfenMonetization::AdsManagement::AdMomentSettings& moments) {
    auto* button = canvas.Get<Engine::Button>(name);
    // A layout without this button simply goes without the reward; nothing else is set up for it.
    if (!button) return;
    button->onClick = std::move(grant);
    auto* state = button->gameObject()->AddComponent<QuillfenMonetization::AdsManagement::RewardedAdButton>();
    state->adIconImage = canvas.Get<Engine::Image>(icon);
    state->recheckingTime = moments.recheckingTime;
    state->loadingAdRotationAngle = moments.loadingAdRotationAngle;
    state->clockWiseLoadingIconRotation = moments.clockWiseLoadingIconRotation;
    (void)rt;
}

// The ads manager lives for the whole process: a later scene keeps the first one. The ad
// moments and the rewarded buttons belong to each scene.
void BuildAds(Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    namespace Ads = QuillfenMonetization::AdsManagement;
    // Loaded for every scene, even when the ads manager is kept: the ad moments below are needed
    // each time, while the settings are applied only to a newly created manager.
    Ads::AdsAssets assets = Ads::LoadAdsAssets(options.assets / "ads", scene.errors);
    if (Ads::AdsManager* live = Ads::AdsManager::Instance()) {
        scene.ads = live;
    } else {
        auto* ads = rt.CreateObject("AdsManager")->AddComponent<Ads::AdsManager>();
        ads->Configure(assets.settings);
        ads->splashLoading = [] { return LoadingScreen::isLoading; };
        ads->fillSplashImmediately = [] { Ads::SplashScreenManager::FillImmediately(); };
        scene.ads = ads;
    }
    // Unlike the ads manager, the caller is made anew for each scene, because it holds widgets of
    // this scene's canvas.
    GameObject* callerObject = rt.CreateObject("AdsCaller");
    auto* caller = callerObject->AddComponent<Ads::AdsCaller>();
    caller->Configure(assets.moments);
    Engine::UICanvas* canvas = scene.hud->canvas;
    if (!canvas) return;
    caller->promptRt = canvas->Find("AdBreakPrompt");
    caller->promptText = canvas->Get<Engine::Localize>("AdBreakPromptText");
    if (auto* breakDisplay = canvas->Find("AdsBreak")) breakDisplay->AddComponent<Ads::AdsBreak>()->_TimeTxt = canvas->Get<Engine::Text>("AdsBreakTime");
    auto* rewards = callerObject->AddComponent<Ads::HudAdRewards>();
    rewards->cashCount = assets.moments.freeCash;
    rewards->energyCount = assets.moments.freeEnergy;
    // The label is written from the same count the button grants, so the player is promised what
    // is paid out. Change the amount in the ads assets and both follow.
    if (auto* text = canvas->Get<Engine::Localize>("FreeCashText")) text->SetParameterValue("VALUE", "$" + Format::UpTo2(rewards->cashCount));
    if (auto* text = canvas->Get<Engine::Localize>("FreeEnergyText")) text->SetParameterValue("VALUE", std::to_string(rewards->energyCount));
    BindRewardedButton(rt, *canvas, "FreeCashButton", "FreeCashAdIcon", [rewards] { (void)rewards->FreeCashFromAd(rewards->cashCount); }, assets.moments);
    BindRewardedButton(rt, *canvas, "FreeEnergyButton", "FreeEnergyAdIcon", [rewards] { (void)rewards->FreeEnergyFromAd(rewards->energyCount); },
                       assets.moments);
    // A scene loaded again in a run covers its loading with this screen and its MREC.
    if (GameObject* screen = canvas->Find("MrecLoadingScreen")) {
        auto* loading = screen->AddComponent<Ads::MrecLoadingScreen>();
        loading->loadingFillRT = canvas->Get<Engine::RectTransform>("MrecLoadingFill");
        // Switched on only after its component and loading bar are in place, so it does not start
        // without them.
        screen->SetActive(true);
    }
    auto* cards = callerObject->AddComponent<Ads::AdCardView>();
    cards->card = canvas->Find("AdCard");
    cards->rewardLine = canvas->Find("AdCardReward");
    cards->countdownText = canvas->Get<Engine::Text>("AdCardCountdown");
    cards->banner = canvas->Find("AdBannerCard");
    cards->mrec = canvas->Find("AdMrecCard");
    if (auto* close = canvas->Get<Engine::Button>("AdCardCloseButton")) close->onClick = [cards] { (void)cards->CloseCard(); };
    scene.adsCaller = caller;
}

// The once-a-day offer panels, in the authored order, on their widgets.
void BuildOffers(Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    namespace Offers = QuillfenMonetization::Offers;
    // The panels are pushed in the order of the asset's list, and that order is their priority. An
    // entry whose widget is not in the layout is skipped, and used remembers the panels that were
    // set up so the others can be hidden at the end.
    Offers::OffersAsset asset = Offers::LoadOffers(options.assets / "offers", scene.errors);
    auto* manager = rt.CreateObject("OffersManager")->AddComponent<Offers::OffersManager>();
    manager->showOffersAtStart = asset.showOffersAtStart;
    scene.offers = manager;
    Engine::UICanvas* canvas = scene.hud->canvas;
    if (!canvas) return;
    auto button = [canvas](const std::string& name, std::function<void()> press) {
        if (auto* b = canvas->Get<Engine::Button>(name)) b->onClick = std::move(press);
    };
    std::vector<std::string> used;
    for (const Offers::OfferEntry& e : asset.offers) {
        GameObject* widget = canvas->Find(e.panel);
        if (!widget) continue;
        Offers::OfferPanel* panel = nullptr;
        // The Discord panel is known by its widget name; every other entry is set up as the rating
        // panel.
        if (e.panel == "DiscordPanel") {
            auto* discord = widget->AddComponent<Offers::DiscordPanel>();
            discord->rewardEnergyCount = e.rewardEnergyCount;
            discord->validApplicationPauseDuration = e.validApplicationPauseDuration;
            discord->rewardEnergyText = canvas->Get<Engine::Localize>("DiscordOfferText");
            discord->moveableContentRt = canvas->Get<Engine::RectTransform>("DiscordPanelContent");
            button("JoinDiscordButton", [discord] { (void)discord->JoinDiscordButtonClicked(); });
            button("DiscordCloseButton", [discord] { (void)discord->CloseButtonClicked(); });
            panel = discord;
        } else {
            auto* rate = widget->AddComponent<Offers::RateUsPanel>();
            widget->AddComponent<Offers::GooglePlayReviewManager>();
            rate->supportFormUrl = asset.supportFormUrl;
            rate->moveableContentRt = canvas->Get<Engine::RectTransform>("RateUsPanelContent");
            rate->nollyImageRt = canvas->Get<Engine::RectTransform>("RateUsNolly");
            rate->buttonsContainer = canvas->Get<Engine::RectTransform>("RateUsButtons");
            for (int i = 1; i <= 5; ++i) {
                const std::string star = "RateUsStar" + std::to_string(i);
                // Stars are named from 1 and stored from 0: RateUsStar5 goes to starImages[4]. The
                // closure copies i, so each star passes its own number, and the fifth calls
                // RateUs(5).
                rate->starImages[static_cast<std::size_t>(i - 1)] = canvas->Get<Engine::Image>(star);
                button(star, [rate, i] { (void)rate->RateUs(i); });
            }
            button("RateUsSubmitButton", [rate] { (void)rate->SubmitRating(); });
            button("RateUsCloseButton", [rate] { (void)rate->CloseButtonClicked(); });
            panel = rate;
        }
        // The rules both kinds of panel share are set here, after the branch, through the common
        // base type.
        panel->dayRule = e.dayRule;
        panel->openCloseTime = e.openCloseTime;
        panel->background = widget->GetComponent<Engine::Image>();
        manager->_priorityViseOffers.push_back(panel);
        used.push_back(e.panel);
    }
    // A panel no offer uses stays away.
    for (const char* name : {"DiscordPanel", "RateUsPanel"})
        if (std::find(used.begin(), used.end(), name) == used.end())
            if (GameObject* widget = canvas->Find(name)) widget->SetActive(false);
    // The splash outlives this function and may outlive the manager, so the callback tests its
    // reference and does nothing when the manager is gone.
    if (scene.splash) scene.splash->onSplashScreenEnded.push_back([ref = Engine::Ref<Offers::OffersManager>(manager)] {
        if (auto* m = ref.Get()) m->SplashScreenEnded();
    });
}

// The authored building with the player in it. Built after the managers have woken: the
// controller makes its camera pivot in its creation step.
void JoinStore(Runtime& rt, const GameSceneOptions& options, GameScene& scene) {
    std::vector<std::string> errors;
    StoreWorld* store = LoadStoreScene(rt, options.assets, errors);
    // The racks the store starts with can be checked only when both the store and the models are
    // there; any mismatch joins the loading errors.
    if (store && scene.models)
        for (auto& e : CheckDefaultRacks(store->data(), *scene.models)) errors.push_back(std::move(e));
    for (auto& e : errors) scene.errors.push_back(std::move(e));
    // The errors are copied out before this return, so a failed load is still reported.
    // scene.store and scene.player then stay unset, and BuildCustomers stops at once.
    if (!store) return;
    scene.store = store;

    GameObject* player = store->SpawnPlayer();
    auto* controller = player->GetComponent<Engine::FirstPersonController>();
    // The player camera rides the controller's pitch pivot, so looking turns the view.
    if (GameObject* camera = scene.shop->virtualCam->gameObject(); controller && controller->cameraRoot) {
        // The camera's own offset and rotation are cleared after it changes parent, so it sits
        // exactly on the pivot and the view follows the pivot alone.
        camera->transform.SetParent(controller->cameraRoot, false);
        camera->transform.SetLocalPosition(Engine::Vector3(0));
        camera->transform.SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    }
    scene.shop->playerFPS = player;
    scene.player = player;
    if (scene.boxes) scene.boxes->SpawnPointsHolder = store->GroupContainer(StoreNames::DeliverySpawnPoints);
    // The world is looked up when the event is raised, because BuildCustomers creates it only
    // after this step.
    scene.hud->OnRescanPath.Subscribe([] {
        if (AI::AI_Manager* world = AI::AI_Manager::Instance()) world->ScanPath();
    });

    // The gate's logic stands where the entrance is; the entrance's volume under it is
    // what the aiming ray finds.
    if (GameObject* entrance = store->Find(StoreNames::EntranceGate)) {
        GameObject* gate = scene.gate->gameObject();
        // The gate takes the entrance's pose before the entrance becomes its child. The other way
        // round, moving the gate would carry the entrance along with it.
        gate->transform.SetPositionAndRotation(entrance->transform.position(), entrance->transform.rotation());
        entrance->transform.SetParent(&gate->transform, true);
    }
}

}  // namespace

// Where a lower subsystem tells higher ones what happened, the scene passes it on, so
// the lower one needs no include of them.
void WireManagers(GameScene& scene) {
    // When the shop's saved data arrives, the cashier manager learns whether the licence was
    // already bought, and the licence event is raised so that its listeners catch up with the
    // loaded purchases.
    scene.items->OnShopDataLoaded.Subscribe([items = Engine::Ref<ItemManager>(scene.items)] {
        if (auto* cashiers = AI::CashierManager::Instance(); cashiers && items) cashiers->hasLicense = items->shop.shop.cashierHire.purchased;
        if (auto* purchases = Purchases::Instance()) purchases->OnLicensePurchased.Raise();
    });
    scene.purchases->OnExpensionPurchased.Subscribe([shop = Engine::Ref<ShopManager>(scene.shop)] {
        // A shop that is gone, inactive or disabled is not told of the expansion.
        if (shop && shop->isActiveAndEnabled()) shop->OnExpensionPurchased();
    });
    scene.purchases->OnCashierLicensePurchased.Subscribe([] {
        if (auto* cashiers = AI::CashierManager::Instance()) {
            // The flag is set before the event is raised, so listeners that ask for it see the
            // licence as owned.
            cashiers->hasLicense = true;
            cashiers->OnCashierLicensePurchased.Raise();
        }
    });
    // The day's time has run out: the store closes its gate.
    scene.clock->OnDayTimeEnded.Subscribe([] {
        // The gate is reached through the shop's instance at the moment the day ends, so a scene
        // without a shop or a gate ignores the event.
        if (auto* shop = ShopManager::Instance(); shop && shop->shopGate) shop->shopGate->ShopOpenClose(false, true);
    });
}

// Returns the filled scene by value; the objects it points to belong to the runtime. Callers
// should look at its errors and warnings, since a partly built scene is returned as well: without
// a store, for example, the pointers to the player and the counter stay unset.
GameScene BuildGameScene(Runtime& rt, const GameSceneOptions& options) {
    GameScene scene;
    // Recovery has to come before the repair, and both before any manager is built: repairing
    // first would correct values that the recovery then replaces.
    StoreSaver::Recover(rt);  // the files and the money as the last complete save left them
    PlayerState(rt.services()).RepairStoredValues();  // stored values in range before any manager reads them
    // Loaded ahead of the managers because the box lids and the customers look up their
    // controllers in it by name.
    scene.animations = Engine::LoadAnimatorLibrary(options.assets / "animation", scene.errors);
    {
        // The managers are created together in this scope, and the block ends before JoinStore,
        // which needs them awake.
        Runtime::BuildScope scope(rt);
        // First, so that saves asked for while the game is sent away reach the disk.
        rt.CreateObject("SaveQueue")->AddComponent<Engine::SaveQueue>();
        rt.CreateObject("StoreSaver")->AddComponent<StoreSaver>();
        BuildSound(rt, options, scene);
        rt.CreateObject("EventsTracker")->AddComponent<QuillfenMonetization::EventsTracking::EventsTracker>();
        BuildStoreState(rt, scene);
        BuildHud(rt, options, scene);
        BuildAds(rt, options, scene);
        BuildOffers(rt, options, scene);
        BuildStore(rt, scene);
        BuildInteraction(rt, scene);
        BuildCatalogue(rt, options, scene);
        // Needs both the catalogue's items and the models, so it follows BuildCatalogue, and it
        // adds to the library the HUD's canvas already uses.
        if (scene.hud && scene.hud->canvas && scene.hud->canvas->sprites) AddModelIcons(scene, *scene.hud->canvas->sprites);
        BuildOrdering(rt, scene);
        BuildStaffing(rt, options, scene);
        BuildFixtures(rt, scene);
        BuildCounterProps(rt, scene.models, options.assets, scene.errors);
    }
    // Subscribes without null checks, so it must follow the block that creates the items, the
    // purchases, the clock and the shop.
    WireManagers(scene);
    JoinStore(rt, options, scene);
    // Comes after JoinStore, which supplies the store's points and the player that the counter is
    // given.
    BuildCustomers(rt, options, scene);
    // The checkout interstitial: counted after each customer served in person, played at the
    // next first scan instead of it.
    if (scene.counter) {
        // The hooks keep the counter free of the ads code: it only asks a yes or no question, and
        // without an ads caller the answer is no.
        scene.counter->interstitialDueOnFirstScan = [] {
            auto* caller = QuillfenMonetization::AdsManagement::AdsCaller::Instance();
            return caller && caller->NeedToPlayInterstitial(true);
        };
        scene.counter->customerProcessedAdDue = [] {
            auto* caller = QuillfenMonetization::AdsManagement::AdsCaller::Instance();
            return caller && caller->CustomerProcessed();
        };
    }
    // These last steps work on the finished store: the hands need the player, the staff need the
    // counter and the building, and the alerts come after everything they point at.
    JoinHands(rt, scene);
    JoinStaffingToStore(scene);
    BuildAlerts(rt, options, scene);
    return scene;
}

}  // namespace Tillwick::Quillfen
