// The authored store: its files pass their checks, broken ones are caught, and the built
// store offers the rays, bodies, triggers and paths the game relies on.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/CatalogueLoader.h"
#include "core/StoreLayers.h"
#include "scene/world/StoreScene.h"
#include "scene/world/StoreWorld.h"
#include "platform/navigation/NavComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GameObject.h"
#include "tests/support/TestGame.h"
#include "tests/world/StoreFixture.h"

namespace Tillwick::Quillfen {
namespace {

using Engine::GameObject;
using Engine::Vector3;
using nlohmann::json;

// ---- the files ----

TEST(StoreFiles, AuthoredStorePassesItsChecksAndAgreesWithTheCatalogue) {
    std::vector<std::string> errors;
    StoreSceneData scene = LoadStoreSceneData(Testing::AssetsFolder(), errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // On failure the result carries messages and no catalogue, so the assertion has to stop the
    // test before the catalogue is dereferenced.
    CatalogueLoadResult catalogue = LoadCatalogue(Testing::AssetsFolder() / "catalogue");
    ASSERT_TRUE(catalogue.catalogue) << ::testing::PrintToString(catalogue.errors);
    EXPECT_EQ(CheckExpansionWalls(scene, catalogue.catalogue->expansionBlocks), std::vector<std::string>{});
    EXPECT_EQ(scene.ExpansionCount(), static_cast<int>(catalogue.catalogue->expansionBlocks.size()));
}

// Returns a pointer into the list itself so that callers can edit the entry in place. It is null
// when the name is absent, and callers below dereference it directly, so the names they use must
// exist in the authored files. Adding or erasing entries can invalidate the pointer.
json* Named(json& list, const std::string& name) {
    for (json& e : list)
        if (e.value("name", "") == name) return &e;
    return nullptr;
}

// One deliberate fault in the store's files. The change works on the JSON already read into
// memory, so the files on disk stay as they are.
struct Breakage {
    const char* what;
    std::function<void(StoreSceneFiles&)> change;
    const char* expected;  // part of one of the messages
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Breakage's namespace.
// Without it a failing case would be printed as raw bytes and not by its description.
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.what; }

class BrokenStore : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenStore, IsReportedClearly) {
    std::vector<std::string> errors;
    StoreSceneFiles files = ReadStoreSceneFiles(Testing::AssetsFolder(), errors);
    // The untouched files must read without errors; otherwise a message found later might not come
    // from the case's own change.
    ASSERT_TRUE(errors.empty());
    GetParam().change(files);
    // Parsing and checking both run whatever parsing reports, and their messages are pooled, so a
    // case need not say which of the two stages catches it.
    StoreSceneData scene = ParseStoreScene(files, errors);
    std::vector<std::string> checks = CheckStoreScene(scene);
    errors.insert(errors.end(), checks.begin(), checks.end());
    bool found = false;
    // One matching message is enough, because a single fault may set off others too. The expected
    // text is a substring and can leave out the file name or the tail.
    for (auto& e : errors) found |= e.find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << GetParam().what << ": wanted \"" << GetParam().expected << "\" in " << ::testing::PrintToString(errors);
}

// Returns a reference to the group's array inside the files, so erasing or editing through it
// changes what is parsed next.
json& Group(StoreSceneFiles& f, const char* name) { return (*Named(f.points["groups"], name))["points"]; }

// Each entry runs as its own test on freshly read files, so the changes never add up. The expected
// texts quote the messages of the parser and checker, and rewording one of those means editing its
// case here.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStore,
    ::testing::Values(
        Breakage{"misspelt key", [](auto& f) { (*Named(f.points["points"], "Player Start"))["postion"] = json::array({0, 0, 8}); },
                 "points.json: point 'Player Start': unknown key 'postion'"},
        Breakage{"wrong shape", [](auto& f) { (*Named(f.points["points"], "Player Start"))["position"] = json::array({0, 8}); },
                 "point 'Player Start': 'position' must be 3 numbers"},
        Breakage{"missing point",
                 [](auto& f) {
                     // The whole entry is removed rather than renamed, leaving no other trace of
                     // the point in this file.
                     auto& pts = f.points["points"];
                     pts.erase(std::remove_if(pts.begin(), pts.end(), [](auto& p) { return p["name"] == "Sleeping Point"; }), pts.end());
                 },
                 "missing point 'Sleeping Point'"},
        Breakage{"route to nowhere", [](auto& f) { f.routes["buyers"][0]["shop"] = "Shop Point Z"; },
                 "buyer route 1: shop point 'Shop Point Z' is not a point of the store"},
        Breakage{"passer-by with a shop point", [](auto& f) { f.routes["strollers"][0]["shop"] = "Shop Point A"; },
                 "passer-by route 1: unknown key 'shop'"},
        Breakage{"applicant waits elsewhere", [](auto& f) { f.routes["cashiers"][0]["offer"] = "Shop Point A"; },
                 "offer point 'Shop Point A' is not one of the 'Cashier Offer Points'"},
        Breakage{"short queue", [](auto& f) { auto& q = Group(f, "Queue Points");
                     q.erase(q.begin() + 3, q.end()); }, "'Queue Points' has 3 points, needs at least 5"},
        Breakage{"few item spots", [](auto& f) { Group(f, "Item Points").erase(0); }, "'Item Points' has 11 points, needs at least 12"},
        Breakage{"two deliveries points", [](auto& f) { Group(f, "Delivery Spawn Points").erase(0); }, "needs at least 3"},
        Breakage{"fixtures overlap", [](auto& f) { (*Named(f.fixtures["fixtures"], "Trash Bin"))["position"] = json::array({4.5, 0, 10}); },
                 "fixtures 'Cash Counter' and 'Trash Bin' overlap"},
        Breakage{"fixture in a wall", [](auto& f) { (*Named(f.fixtures["fixtures"], "Laptop Desk"))["position"] = json::array({2, 0, 19.8}); },
                 "fixture 'Laptop Desk' overlaps wall 'Expansion 2 Wall A'"},
        Breakage{"missing fixture", [](auto& f) { (*Named(f.fixtures["fixtures"], "Laptop"))["name"] = "Notebook"; },
                 "missing fixture 'Laptop'"},
        Breakage{"queue spot in the counter", [](auto& f) { Group(f, "Queue Points")[0]["position"] = json::array({4.6, 0, 10}); },
                 "point 'Queue Point 0' is inside fixture 'Cash Counter'"},
        Breakage{"point in a wall", [](auto& f) { (*Named(f.points["points"], "Player Start"))["position"] = json::array({-6, 0, 10}); },
                 "point 'Player Start' is inside wall 'Expansion 4 Wall A'"},
        Breakage{"point off the floor", [](auto& f) { (*Named(f.points["points"], "Player Start"))["position"] = json::array({0, 0, -20}); },
                 "point 'Player Start' is off the floor"},
        Breakage{"default rack at the counter",
                 [](auto& f) { (*Named(f.points["points"], "Default Fruit Rack"))["position"] = json::array({3.5, 0, 12}); },
                 "point 'Default Fruit Rack' is inside 'Counter Safe Area'"},
        Breakage{"duplicate name", [](auto& f) { (*Named(f.points["points"], "Player Start"))["name"] = "Cash Counter"; },
                 "the name 'Cash Counter' is used by a fixture and a point"},
        Breakage{"wall of no section", [](auto& f) { (*Named(f.building["walls"], "Back Wall"))["expansion"] = 9; },
                 "wall 'Back Wall' comes down with expansion 9, which has no section"},
        Breakage{"section with no walls",
                 [](auto& f) {
                     // Walls without the key count as expansion 0 here and are passed over. Those
                     // of expansion 3 lose the key and become ordinary walls, so the section
                     // remains with nothing to open it.
                     for (json& w : f.building["walls"])
                         if (w.value("expansion", 0) == 3) w.erase("expansion");
                 },
                 "expansion 3 has no walls to take down"},
        Breakage{"two first sections", [](auto& f) { (*Named(f.building["sections"], "Side Room"))["expansion"] = 0; },
                 "needs exactly one section open from the start (expansion 0), has 2"},
        Breakage{"not JSON objects", [](auto& f) { f.routes = json::array(); }, "routes.json: expected an object"}),
    [](const auto& info) {
        // GoogleTest accepts just letters, digits and underscores in these names, so "passer-by
        // with a shop point" becomes "passer_by_with_a_shop_point". Descriptions must still differ
        // after this, since duplicate names are rejected.
        std::string n = info.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        // The finished name is added to the suite's and can be used to run a single case by
        // filter.
        return n;
    });

TEST(StoreFiles, CatalogueAndStoreMustNameTheSameWalls) {
    std::vector<std::string> errors;
    StoreSceneData scene = LoadStoreSceneData(Testing::AssetsFolder(), errors);
    // Expansions count from 1 and the block list from 0, so expansion e sits at index e - 1. The
    // list is built by hand to match the authored walls, and the first check confirms this before
    // anything is disturbed.
    std::vector<ExpensionBlock> blocks(5);
    for (int e = 1; e <= 5; ++e)
        blocks[static_cast<std::size_t>(e) - 1].walls = {"Expansion " + std::to_string(e) + " Wall A", "Expansion " + std::to_string(e) + " Wall B"};
    EXPECT_TRUE(CheckExpansionWalls(scene, blocks).empty());
    // After the swap both names still exist on both sides, but the first block lists "Expansion 2
    // Wall A" and the second "Expansion 1 Wall A". This must be reported as a disagreement, not as
    // a missing wall.
    std::swap(blocks[0].walls[0], blocks[1].walls[0]);
    // One renamed wall gives two messages: the catalogue names a wall the store lacks, and the
    // store's own "Expansion 3 Wall B" is no longer listed.
    blocks[2].walls[1] = "Expansion 3 Wall C";
    std::vector<std::string> found = CheckExpansionWalls(scene, blocks);
    auto has = [&](const std::string& s) {
        return std::any_of(found.begin(), found.end(), [&](auto& e) { return e.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("wall 'Expansion 2 Wall A' comes down with expansion 2 in the store, with expansion 1 in the catalogue"));
    EXPECT_TRUE(has("expansion 3 takes down wall 'Expansion 3 Wall C', which the store does not have"));
    EXPECT_TRUE(has("wall 'Expansion 3 Wall B' of expansion 3 is not in the catalogue's list for it"));
}

TEST(StoreFiles, MissingFolderIsReported) {
    Testing::TempFolder empty;
    std::vector<std::string> errors;
    Testing::HeadlessRuntime h;
    EXPECT_EQ(LoadStoreScene(h.runtime, empty.path(), errors), nullptr);
    ASSERT_FALSE(errors.empty());
    // The building file's message has to come first, so the order in which problems are reported
    // matters here.
    EXPECT_NE(errors.front().find("store/building.json: cannot be read"), std::string::npos);
}

// ---- the built store ----

using Store = Testing::StoreFixture;

TEST(StoreWorld, NamedThingsAreInPlace) {
    Store s;
    ASSERT_NE(s.world, nullptr);
    EXPECT_EQ(s.At(StoreNames::DefaultDryRack), Vector3(-3.5f, 0, 13.25f));
    // The yaw is compared with a tolerance because Euler angles are worked out from the stored
    // rotation, whereas the positions above are compared exactly.
    EXPECT_NEAR(s.world->Find(StoreNames::DefaultDryRack)->transform.eulerAngles().y, 270.0f, 1e-3f);
    EXPECT_EQ(s.At(StoreNames::DefaultFruitRack), Vector3(-0.75f, 0, 14.5f));
    EXPECT_GE(s.world->Group(StoreNames::QueuePoints).size(), 5u);
    EXPECT_GE(s.world->Group(StoreNames::ItemPoints).size(), 12u);
    EXPECT_GE(s.world->Group(StoreNames::DeliverySpawnPoints).size(), 3u);
    EXPECT_EQ(s.world->Group(StoreNames::QueuePoints)[0]->name, "Queue Point 0");
    GameObject* dump = s.world->Find(StoreNames::DumpTarget);
    ASSERT_NE(dump, nullptr);
    // As a child of the bin, the target follows it wherever the bin is placed.
    EXPECT_EQ(dump->parentObject(), s.world->Find(StoreNames::TrashBin));
    EXPECT_GT(dump->transform.position().y, 0.3f);
    ASSERT_FALSE(s.world->buyerRoutes.empty());
    for (auto& r : s.world->buyerRoutes) EXPECT_TRUE(r.spawnPoint && r.shopPoint && r.endPoint);
    // Passers-by have no shop point, and the null is part of the contract: it sets their routes
    // apart from those of buyers.
    for (auto& r : s.world->strollerRoutes) EXPECT_TRUE(r.spawnPoint && !r.shopPoint && r.endPoint);
    for (auto& r : s.world->cashierRoutes) EXPECT_TRUE(r.spawnPoint && r.offerPoint && r.endPoint);
    ASSERT_EQ(s.world->sections.size(), 6u);
    EXPECT_EQ(s.world->sections[0].expansion, 0);
    EXPECT_TRUE(s.world->sections[0].walls.empty());
    // A section's index equals its expansion number. Section 0 is open from the start and has no
    // walls, so the loop begins at 1.
    for (std::size_t i = 1; i < s.world->sections.size(); ++i) {
        EXPECT_EQ(s.world->sections[i].expansion, static_cast<int>(i));
        for (GameObject* w : s.world->sections[i].walls) EXPECT_EQ(w->layer(), StoreLayers::Walls);
    }
    EXPECT_NE(s.world->Find("Expansion 1 Wall A"), nullptr);
    // Find returns the area although it is switched off, so callers can look it up before turning
    // it on.
    EXPECT_FALSE(s.world->Find(StoreNames::CounterSafeArea)->activeSelf());
}

TEST(StoreWorld, RayFromTheDoorAlongTheAisleHitsTheFirstFixtureOnTheMask) {
    Store s;
    Vector3 eye = s.At(StoreNames::ShopDoorPoint) + Vector3(0, 0.5f, 0);  // below the desk's top
    Vector3 aisle(0, 0, 1);
    struct Case {
        Engine::LayerMask mask;
        const char* expect;  // null: nothing
        int layer;
    };
    using Engine::Layers::Mask;
    // The same ray under three masks: with everything allowed the desk stops it, with walls alone
    // it passes through the desk to the wall behind, and with shelves and racks it meets nothing,
    // since no rack has been placed yet.
    const Case cases[] = {
        {Engine::Layers::All, "Laptop Desk", StoreLayers::Default},
        {Mask(StoreLayers::Walls), "Expansion 2 Wall A", StoreLayers::Walls},
        {Mask(StoreLayers::Shelves) | Mask(StoreLayers::RacksAndBoxes), nullptr, 0},
    };
    for (const Case& c : cases) {
        Engine::RaycastHit hit;
        bool found = s.world->physics().Raycast(eye, aisle, 30, c.mask, hit);
        // Asserted so that hit is read below just when the ray really struck something.
        ASSERT_EQ(found, c.expect != nullptr) << c.mask;
        if (!found) continue;
        EXPECT_EQ(hit.gameObject->name, c.expect);
        EXPECT_EQ(hit.gameObject->layer(), c.layer);
    }
    Engine::RaycastHit hit;
    ASSERT_TRUE(s.world->physics().Raycast(eye, aisle, 30, Engine::Layers::All, hit));
    // The desk's centre at 19.3 less half its depth of 0.35 puts its near face at 18.95; from the
    // door's 7.5 that leaves 11.45.
    EXPECT_NEAR(hit.distance, 19.3f - 0.35f - 7.5f, 0.01f);
    // A rack put across the aisle is now the first thing, on the racks' layer.
    GameObject* rack = s.Rack({2, 0, 12}, {3, 2, 0.6f});
    ASSERT_TRUE(s.world->physics().Raycast(eye, aisle, 30, Engine::Layers::All, hit));
    EXPECT_EQ(hit.gameObject, rack);
    EXPECT_EQ(hit.gameObject->layer(), StoreLayers::RacksAndBoxes);
    // The inverted mask takes in each layer except the racks', so the ray goes through the new
    // rack and reaches the desk again.
    ASSERT_TRUE(s.world->physics().Raycast(eye, aisle, 30, ~Mask(StoreLayers::RacksAndBoxes), hit));
    EXPECT_EQ(hit.gameObject->name, "Laptop Desk");
}

TEST(StoreWorld, BoxDroppedAtADeliveryPointComesToRestOnTheFloor) {
    Store s;
    Vector3 drop = s.At("Delivery Spawn Point 0");
    GameObject* box = s.runtime.CreateObject("Box");
    box->SetLayer(StoreLayers::RacksAndBoxes);
    box->transform.SetPosition({drop.x, 10, drop.z});
    box->AddComponent<Engine::BoxCollider>(Vector3(0.5f, 0.4f, 0.5f));
    auto* body = box->AddComponent<Engine::Rigidbody>(2.0f);
    // The fall from 10 takes about a second and a half under ordinary gravity; the rest is for
    // bouncing, settling and falling asleep.
    s.Seconds(6);
    // The position is the box's centre, so a box 0.4 high rests at 0.2. The sideways limits below
    // show that it did not slide or roll away from its spot.
    EXPECT_NEAR(box->transform.position().y, 0.2f, 0.03f);
    EXPECT_NEAR(box->transform.position().x, drop.x, 0.1f);
    EXPECT_NEAR(box->transform.position().z, drop.z, 0.1f);
    EXPECT_TRUE(body->IsSleeping());
}

// Counts what the gate's trigger hears.
class TriggerCount : public Engine::Component {
public:
    int enter = 0, stay = 0, exit = 0;
    Engine::Collider* last = nullptr;
    // Keeps the collider as well as the count, so a test can tell who came in and not just that
    // something did.
    void OnTriggerEnter(Engine::Collider* c) override { ++enter, last = c; }
    void OnTriggerStay(Engine::Collider*) override { ++stay; }
    void OnTriggerExit(Engine::Collider*) override { ++exit; }
};

TEST(StoreWorld, PlayerWalkingInThroughTheGateIsReportedByItsTrigger) {
    Store s;
    auto* gate = s.world->Find(StoreNames::EntranceGate)->AddComponent<TriggerCount>();
    GameObject* player = s.world->SpawnPlayer();
    player->transform.SetPosition({2, 0, 3});
    auto* fps = player->GetComponent<Engine::FirstPersonController>();
    // Lets the player settle on the ground before walking.
    s.Seconds(0.5);
    fps->SetMoveInput({0, 1});
    // A third of a second of walking from z = 3 must not reach the gate yet, which shows that the
    // trigger reacts to the crossing and not to the player's presence in the store.
    s.Frames(20);
    EXPECT_EQ(gate->enter, 0);
    s.Seconds(2.5);
    EXPECT_GT(player->transform.position().z, 8.0f);  // walked through the door
    // Exactly one enter and one exit for a single walk through. A second enter would mean that the
    // contact was lost and found again on the way.
    EXPECT_EQ(gate->enter, 1);
    EXPECT_GE(gate->stay, 3);
    EXPECT_EQ(gate->exit, 1);
    EXPECT_EQ(gate->last, player->GetComponent<Engine::Collider>());
}

TEST(StoreWorld, PathFromTheStreetThroughTheDoorToTheCounterGoesAroundAPlacedRack) {
    Store s;
    auto& nav = s.world->navigation();
    Vector3 from = s.At("Street West Spawn A"), counter = s.At("Queue Point 0");
    // The shop front is the line z = 6 and the door spans x from 0.8 to 3.2. Any crossing outside
    // the door fails at once, and exactly one is allowed, so a path may not go in, out and in
    // again.
    auto crossesFrontAtTheDoor = [](const Engine::NavPath& p) {
        int crossings = 0;
        for (std::size_t i = 1; i < p.points.size(); ++i) {
            Vector3 a = p.points[i - 1], b = p.points[i];
            // Skips segments that stay on one side. Those that remain have differing z values, so
            // the division below cannot be by zero.
            if ((a.z < 6) == (b.z < 6)) continue;
            // Finds x where the segment meets z = 6. From (2, 4) to (4, 8) that is 2 + 2 * 2 / 4 =
            // 3, which is inside the door.
            float x = a.x + (b.x - a.x) * (6 - a.z) / (b.z - a.z);
            if (x < 0.8f || x > 3.2f) return false;
            ++crossings;
        }
        return crossings == 1;
    };
    Engine::NavPath open = nav.FindPath(from, counter);
    ASSERT_TRUE(open.complete());
    EXPECT_TRUE(crossesFrontAtTheDoor(open));
    // The end may differ a little from the point asked for, so it is compared with a tolerance.
    EXPECT_NEAR(open.points.back().x, counter.x, 0.2f);
    EXPECT_NEAR(open.points.back().z, counter.z, 0.2f);

    // Across the aisle from the wall of the West Wing up to the counter's gap.
    s.Rack({0.0f, 0, 9}, {8.0f, 2, 0.6f});
    // The first rack covers x from -4 to 4 and this one from 1.9 to 4.1. Together they close the
    // aisle up to 4.1 and leave a way round just beyond it.
    s.Rack({3.0f, 0, 9}, {2.2f, 2, 0.6f});
    // No frame runs between placing the racks and asking for the path, so the graph has to be
    // rebuilt explicitly.
    nav.Rescan();
    Engine::NavPath around = nav.FindPath(from, counter);
    ASSERT_TRUE(around.complete());
    EXPECT_TRUE(crossesFrontAtTheDoor(around));
    EXPECT_GT(around.length, open.length + 2.0f);
    // The racks fill z from 8.7 to 9.3, widened here by 0.05 on both sides. No corner of the path
    // may lie in that band short of their open end.
    for (const Vector3& p : around.points) EXPECT_FALSE(p.z > 8.7f - 0.05f && p.z < 9.3f + 0.05f && p.x < 4.1f) << p.x << "," << p.z;
}

TEST(StoreWorld, SectionsBehindStandingWallsCannotBeReached) {
    Store s;
    auto& nav = s.world->navigation();
    Vector3 door = s.At(StoreNames::ShopDoorPoint);
    auto centre = [&](int expansion) {
        for (auto& sec : s.world->data().sections)
            if (sec.expansion == expansion) {
                // The area is a flat rectangle whose y is the world's z, hence the swap when the
                // point is made.
                auto c = (sec.area.min + sec.area.max) * 0.5f;
                return Vector3(c.x, 0, c.y);
            }
        return Vector3(0);
    };
    for (int e = 1; e <= 5; ++e) {
        // The floor behind the walls is walkable in itself. The Partial result on the next line
        // therefore means that the way there is blocked, not that there is nowhere to stand.
        EXPECT_TRUE(nav.Nearest(centre(e)).walkable) << e;
        EXPECT_EQ(nav.FindPath(door, centre(e)).status, Engine::NavPath::Status::Partial) << "expansion " << e;
    }
    s.world->OpenSections(1);
    s.Frames(2);  // noticed in the first frame; a large change is swapped in at the next
    EXPECT_TRUE(nav.FindPath(door, centre(1)).complete());
    EXPECT_FALSE(nav.FindPath(door, centre(2)).complete());
    // The argument is the highest section to open, not a single one: 5 also opens 2, 3 and 4, as
    // the loop below confirms.
    s.world->OpenSections(5);
    s.Frames(2);
    for (int e = 1; e <= 5; ++e) EXPECT_TRUE(nav.FindPath(door, centre(e)).complete()) << e;
}

TEST(StoreWorld, EveryStandingPointIsOnTheWalkableMesh) {
    Store s;
    auto& nav = s.world->navigation();
    // Counted so that the test cannot pass with empty lists or with each point skipped.
    int checked = 0;
    auto check = [&](const ScenePoint& p) {
        // Points not marked as standing on the floor have no place on the mesh and are left out.
        if (!p.onFloor) return;
        // Looks up to 1 away but accepts less than 0.3, so a point slightly off the mesh fails
        // with its measured distance.
        Engine::NavPoint n = nav.Nearest(p.position, 1.0f);
        EXPECT_TRUE(n.walkable) << p.name;
        EXPECT_LT(n.distance, 0.3f) << p.name;
        EXPECT_TRUE(nav.FindPath(s.At(StoreNames::ShopDoorPoint), p.position).complete()) << p.name;
        ++checked;
    };
    for (auto& p : s.world->data().points) check(p);
    for (auto& g : s.world->data().groups)
        for (auto& p : g.points) check(p);
    EXPECT_GT(checked, 20);
}

TEST(StoreWorld, CustomerWalksItsRouteIntoTheStoreAndToTheQueue) {
    Store s;
    GameObject* o = s.runtime.CreateObject("Customer");
    const StoreWorld::Route& route = s.world->buyerRoutes.front();
    o->transform.SetPosition(route.spawnPoint->transform.position());
    auto* agent = o->AddComponent<Engine::NavAgent>();
    agent->maxSpeed = 3;
    // The legs are walked in order, each starting where the last one ended, with the door as a
    // stop of its own before the queue.
    for (GameObject* leg : {route.shopPoint, s.world->Find(StoreNames::ShopDoorPoint), s.world->Group(StoreNames::QueuePoints)[0]}) {
        agent->SetDestination(leg->transform.position());
        // At most 2400 frames, or 40 seconds at 60 frames a second, for each leg. A customer who
        // gets stuck fails the check below instead of hanging the test.
        for (int i = 0; i < 60 * 40 && !agent->reachedDestination(); ++i) s.Frames(1);
        EXPECT_TRUE(agent->reachedDestination()) << leg->name;
    }
    EXPECT_LT(glm::distance(o->transform.position(), s.At("Queue Point 0")), agent->endReachedDistance + 0.01f);
}

TEST(StoreWorld, SameInputWalksAndFallsTheSameWay) {
    // Builds a whole new store on each call, so nothing from the first run can reach the second.
    auto run = [] {
        Store s;
        std::vector<GameObject*> movers;
        const auto& routes = s.world->buyerRoutes;
        for (std::size_t i = 0; i < routes.size(); ++i) {
            GameObject* o = s.runtime.CreateObject("Customer");
            o->SetLayer(StoreLayers::Characters);
            o->transform.SetPosition(routes[i].spawnPoint->transform.position());
            o->AddComponent<Engine::CapsuleCollider>(0.3f, 1.8f, 1, Vector3(0, 0.9f, 0));
            // Kinematic, so that the agent moves the body and physics does not push it about.
            o->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
            // The customers share one destination, which brings them together and makes the
            // comparison cover how they deal with each other.
            o->AddComponent<Engine::NavAgent>()->SetDestination(s.At("Queue Point 0"));
            movers.push_back(o);
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* box = s.runtime.CreateObject("Box");
            // The boxes start 1.2 apart in height and 0.05 in x, so they land on one another off
            // centre and tumble, where small differences in the simulation would soon show.
            box->transform.SetPosition(s.At("Delivery Spawn Point 1") + Vector3(0.05f * i, 10 + 1.2f * i, 0));
            box->AddComponent<Engine::BoxCollider>(Vector3(0.5f));
            box->AddComponent<Engine::Rigidbody>();
            movers.push_back(box);
        }
        s.Seconds(12);
        std::vector<float> out;
        for (GameObject* o : movers) {
            Vector3 p = o->transform.position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    std::vector<float> first = run();
    // Compared without a tolerance: the same input must give exactly the same floats. The order is
    // customers first and then boxes, three values each.
    EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace Tillwick::Quillfen
