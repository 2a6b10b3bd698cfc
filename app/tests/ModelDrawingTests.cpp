// Model parts kept from frame to frame: whatever changed in the scene (a move, a colour, a
// part hidden, shown again or destroyed) draws exactly as a first look at the scene would,
// a still scene is not worked out again, a model off screen is left out whole, and a
// product far away is one box around its parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Frustum.h"
#include "app/render/ModelDrawing.h"
#include "models/ModelObject.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/HeadlessServices.h"

namespace Tillwick::App {
namespace {

using Engine::GameObject;
using Engine::Vector3;
using Quillfen::ModelPiece;
using Quillfen::PartShape;

// A headless runtime, as the game's own tests run one.
struct Headless {
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime{platform.services(), 1, Engine::TaskPolicy::Deterministic};
    void Frames(int n) { runtime.StepFrames(n, 1.0f / 60.0f); }
};

struct Store {
    Headless h;
    MeshLibrary meshes;
    MeshLibrary::Id blob = meshes.Add("blob", Mesh{});
    std::vector<GameObject*> racks;
    std::vector<GameObject*> parts;  // every rack's parts, products below shelves

    GameObject* Piece(const std::string& name, GameObject* parent, PartShape shape, Vector3 at, Vector3 size, const char* material) {
        GameObject* o = h.runtime.CreateObject(name, parent);
        o->transform.SetLocalPosition(at);
        auto* p = o->AddComponent<ModelPiece>();
        p->shape = shape;
        p->size = size;
        p->color = {0.4f, 0.5f, 0.6f, 1};
        p->material = material;
        return o;
    }
    // A product standing on a slot of a rack far down the store: a body and a cap.
    GameObject* FarProduct(GameObject* rack, float x) {
        GameObject* slot = Piece("slot", rack, PartShape::None, {x, 0.2f, 0}, {0, 0, 0}, "");
        slot->GetComponent<ModelPiece>()->role = Quillfen::PartRole::Slot;
        GameObject* product = Piece("product", slot, PartShape::Box, {0, 0.1f, 0}, {0.1f, 0.2f, 0.08f}, "cardboard");
        Piece("cap", product, PartShape::Cylinder, {0, 0.12f, 0}, {0.05f, 0.04f, 0.05f}, "plastic");
        return product;
    }
    Store() {
        for (int r = 0; r < 3; ++r) {
            GameObject* rack = Piece("rack", nullptr, PartShape::Box, {r * 2.0f - 2, 0, 4.0f + r * 3}, {1, 0.1f, 0.5f}, "metal");
            racks.push_back(rack);
            for (int s = 0; s < 2; ++s) {
                GameObject* shelf = Piece("shelf", rack, PartShape::Box, {0, 0.5f + s * 0.5f, 0}, {1, 0.03f, 0.5f}, "wood");
                parts.push_back(shelf);
                for (int k = 0; k < 3; ++k)
                    parts.push_back(Piece("product", shelf, k == 1 ? PartShape::Cylinder : PartShape::Sphere, {k * 0.3f - 0.3f, 0.1f, 0},
                                          {0.1f, 0.2f, 0.1f}, "plastic"));
            }
        }
    }
};

RenderFrame Looking(const Vector3& eye, const Vector3& at) {
    RenderFrame f;
    f.eye = eye;
    f.view = glm::lookAt(eye, at, Vector3(0, 1, 0));
    f.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.05f, 100.0f);
    return f;
}

std::vector<DrawInstance> Draw(ModelDrawing& drawing, Store& s, const RenderFrame& view) {
    RenderFrame f = view;
    drawing.AddScenePieces(s.h.runtime, f.eye, f);
    return f.instances;
}

void ExpectSame(const std::vector<DrawInstance>& kept, const std::vector<DrawInstance>& fresh, const std::string& what) {
    ASSERT_EQ(kept.size(), fresh.size()) << what;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].mesh, fresh[i].mesh) << what << ", instance " << i;
        EXPECT_EQ(kept[i].model, fresh[i].model) << what << ", instance " << i;
        EXPECT_EQ(kept[i].tint, fresh[i].tint) << what << ", instance " << i;
        EXPECT_EQ(kept[i].surface, fresh[i].surface) << what << ", instance " << i;
    }
}

TEST(KeptModelParts, AStillSceneIsDrawnAsBeforeWithoutWorkingAnyPartOutAgain) {
    Store s;
    ModelDrawing drawing(s.meshes, s.blob);
    const RenderFrame view = Looking({0, 1.5f, -2}, {0, 0.8f, 6});
    auto first = Draw(drawing, s, view);
    EXPECT_EQ(drawing.partsRedone(), 27);
    EXPECT_EQ(first.size(), 27u);
    auto second = Draw(drawing, s, view);
    EXPECT_EQ(drawing.partsRedone(), 0);
    ExpectSame(second, first, "still");
}

struct Change {
    const char* name;
    std::function<void(Store&)> apply;
};

TEST(KeptModelParts, WhateverChangedDrawsAsAFirstLookWould) {
    const Change changes[] = {
        {"rack moved", [](Store& s) { s.racks[1]->transform.SetPosition({0.5f, 0, 7.5f}); }},
        {"shelf turned", [](Store& s) { s.parts[0]->transform.SetLocalEulerAngles({0, 30, 0}); }},
        {"product recoloured", [](Store& s) { s.parts[2]->GetComponent<ModelPiece>()->color = {1, 0, 0, 1}; }},
        {"product resized and of another material",
         [](Store& s) {
             auto* p = s.parts[3]->GetComponent<ModelPiece>();
             p->size = {0.3f, 0.3f, 0.3f};
             p->material = "cardboard";
         }},
        {"shelf hidden with its products", [](Store& s) { s.parts[4]->SetActive(false); }},
        {"hidden shelf shown again", [](Store& s) { s.parts[4]->SetActive(true); }},
        {"products hidden here and there",
         [](Store& s) {
             for (std::size_t i = 1; i < s.parts.size(); i += 3) s.parts[i]->SetActive(false);
         }},
        {"all shown again", [](Store& s) {
             for (GameObject* o : s.parts) o->SetActive(true);
         }},
        {"product destroyed", [](Store& s) {
             s.h.runtime.Destroy(s.parts[6]);
             s.h.Frames(1);
         }},
        {"product taken off its shelf", [](Store& s) { s.parts[7]->transform.SetParent(nullptr); }},
        {"product put on another rack's shelf", [](Store& s) { s.parts[7]->transform.SetParent(&s.parts[12]->transform, false); }},
        {"new product on a shelf", [](Store& s) {
             s.Piece("late product", s.parts[0], PartShape::RoundedBox, {0.4f, 0.1f, 0}, {0.1f, 0.1f, 0.1f}, "paper");
         }},
    };
    Store s;
    ModelDrawing kept(s.meshes, s.blob);
    const RenderFrame view = Looking({0, 1.5f, -2}, {0, 0.8f, 6});
    Draw(kept, s, view);
    Draw(kept, s, view);
    for (const Change& c : changes) {
        c.apply(s);
        ModelDrawing fresh(s.meshes, s.blob);
        ExpectSame(Draw(kept, s, view), Draw(fresh, s, view), c.name);
        // And the frame after, once its models' boxes are worked out again.
        ExpectSame(Draw(kept, s, view), Draw(fresh, s, view), std::string(c.name) + ", a frame later");
    }
}

// Every instance a first look draws that can be on screen is among the kept ones.
void ExpectOnScreenKept(const std::vector<DrawInstance>& kept, const std::vector<DrawInstance>& fresh, const RenderFrame& view,
                        const MeshLibrary& meshes) {
    const Frustum frustum(view.projection * view.view);
    for (const DrawInstance& d : fresh) {
        float scale = std::max({glm::length(Vector3(d.model[0])), glm::length(Vector3(d.model[1])), glm::length(Vector3(d.model[2]))});
        if (!frustum.Holds(Vector3(d.model[3]), meshes.entries()[static_cast<std::size_t>(d.mesh)].radius * scale)) continue;
        bool found = false;
        for (const DrawInstance& k : kept) found = found || (k.mesh == d.mesh && k.model == d.model && k.tint == d.tint);
        EXPECT_TRUE(found) << "an instance on screen at " << d.model[3].x << ", " << d.model[3].z << " is missing";
    }
}

TEST(KeptModelParts, AModelOffScreenIsLeftOutWholeUntilItComesIntoView) {
    Store s;
    ModelDrawing drawing(s.meshes, s.blob);
    // Looking away from every rack.
    const RenderFrame view = Looking({2, 1.5f, 2}, {8, 1, 2});
    Draw(drawing, s, view);
    EXPECT_TRUE(Draw(drawing, s, view).empty());
    EXPECT_EQ(drawing.modelsCulled(), 3);
    // Moved into view, all of it is drawn the same frame, and the frame after.
    s.racks[0]->transform.SetPosition({6, 0, 2.5f});
    for (int frame = 0; frame < 2; ++frame) {
        ModelDrawing fresh(s.meshes, s.blob);
        auto kept = Draw(drawing, s, view);
        EXPECT_EQ(kept.size(), 9u) << "frame " << frame;
        ExpectOnScreenKept(kept, Draw(fresh, s, view), view, s.meshes);
    }
    EXPECT_EQ(drawing.modelsCulled(), 2);
}

TEST(KeptModelParts, AFarProductIsOneBoxAroundItsPartsAndANearOneIsItsParts) {
    Store s;
    GameObject* rack = s.Piece("far rack", nullptr, PartShape::Box, {0, 0, 30}, {1, 0.1f, 0.5f}, "metal");
    GameObject* products[] = {s.FarProduct(rack, -0.2f), s.FarProduct(rack, 0.2f)};
    ModelDrawing drawing(s.meshes, s.blob);
    const MeshLibrary::Id box = s.meshes.Get("part box", [](Mesh&) {});
    const RenderFrame far = Looking({0, 1.5f, 0}, {0, 0.5f, 30}), near = Looking({0, 1.0f, 28.5f}, {0, 0.3f, 30});
    ModelDrawing fresh(s.meshes, s.blob);
    const auto parts = Draw(fresh, s, far);  // a first look draws every part
    Draw(drawing, s, far);
    auto whole = Draw(drawing, s, far);
    ASSERT_EQ(whole.size(), parts.size() - 2);  // two parts each, now one box each
    // Each box is the one around its product's parts.
    for (int k = 0; k < 2; ++k) {
        const DrawInstance& d = whole[whole.size() - 2 + static_cast<std::size_t>(k)];
        EXPECT_EQ(d.mesh, box);
        const DrawInstance& body = parts[parts.size() - 4 + 2 * static_cast<std::size_t>(k)];
        const DrawInstance& cap = parts[parts.size() - 3 + 2 * static_cast<std::size_t>(k)];
        EXPECT_EQ(d.tint, body.tint) << "the colour of the larger part";
        EXPECT_NEAR(d.model[1][1], 0.1f + 0.12f + 0.02f, 1e-4f) << "from the body's foot to the cap's top";
        EXPECT_NEAR(d.model[3].y, (body.model[3].y - 0.1f + cap.model[3].y + 0.02f) * 0.5f, 1e-4f);
        EXPECT_NEAR(d.model[3].x, body.model[3].x, 1e-4f);
    }
    // A changed cap: the product is never missing, and is one box again once worked out.
    products[0]->transform.GetChild(0)->gameObject()->GetComponent<ModelPiece>()->color = {1, 0, 0, 1};
    EXPECT_EQ(Draw(drawing, s, far).size(), whole.size());
    EXPECT_EQ(Draw(drawing, s, far).size(), whole.size());
    // Close by, the parts again: the rack and both parts of each product.
    ModelDrawing again(s.meshes, s.blob);
    auto close = Draw(drawing, s, near);
    EXPECT_EQ(close.size(), 5u);
    ExpectOnScreenKept(close, Draw(again, s, near), near, s.meshes);
}

// A wide panel between the eye and the racks hides them whole; a rack peeking past its edge
// is drawn, less its products wholly behind the panel, and all come back once the panel is
// moved aside.
TEST(KeptModelParts, ModelsAndPartsWhollyBehindASolidPanelAreLeftOut) {
    struct PanelCase {
        const char* name;
        Vector3 at, size;
        std::size_t drawn;  // the panel's instance (when on screen) and those of the racks not hidden
        int modelsHidden, partsHidden;
    };
    const PanelCase cases[] = {
        {"across the whole view", {0, 0.9f, 1}, {8, 2.2f, 0.1f}, 1, 3, 0},
        // The left rack's products at its right end, one on each shelf, are behind it.
        {"with the left rack past its edge", {1.5f, 0.9f, 1}, {5, 2.2f, 0.1f}, 1 + 9 - 2, 2, 2},
        {"too low to hide the shelves", {0, 0.2f, 1}, {8, 0.4f, 0.1f}, 1 + 27, 0, 0},
        {"moved aside, off screen", {20, 0.9f, 1}, {8, 2.2f, 0.1f}, 27, 0, 0},
    };
    Store s;
    ModelDrawing drawing(s.meshes, s.blob);
    const RenderFrame view = Looking({0, 1.5f, -2}, {0, 0.8f, 6});
    GameObject* panel = s.Piece("panel", nullptr, PartShape::Box, {0, 0, 0}, {1, 1, 1}, "wood");
    for (const PanelCase& c : cases) {
        panel->transform.SetPosition(c.at);
        panel->GetComponent<ModelPiece>()->size = c.size;
        // The frame it moved, and the frame after.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(Draw(drawing, s, view).size(), c.drawn) << c.name << ", frame " << frame;
            EXPECT_EQ(drawing.modelsHidden(), c.modelsHidden) << c.name << ", frame " << frame;
            EXPECT_EQ(drawing.partsHidden(), c.partsHidden) << c.name << ", frame " << frame;
        }
        ModelDrawing fresh(s.meshes, s.blob);
        EXPECT_EQ(Draw(fresh, s, view).size(), c.drawn) << c.name << ", a first look";
    }
}

// A post close to the eye hides the one product behind it, not its neighbours nor the shelf
// they stand on.
TEST(KeptModelParts, APartBehindAPostIsLeftOutAndItsNeighboursAreNot) {
    Store s;  // its racks are behind the eye here
    GameObject* shelf = s.Piece("shelf", nullptr, PartShape::Box, {0, 0.5f, -30}, {4, 0.1f, 1}, "wood");
    GameObject* middle = nullptr;
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        GameObject* product = s.Piece("product", shelf, PartShape::Box, {x, 0.4f, 0}, {0.3f, 0.3f, 0.3f}, "cardboard");
        if (x == 0.0f) middle = product;
    }
    GameObject* post = s.Piece("post", nullptr, PartShape::Box, {0, 0.95f, -25}, {0.5f, 0.5f, 0.4f}, "metal");
    ModelDrawing drawing(s.meshes, s.blob);
    const RenderFrame view = Looking({0, 1, -20}, {0, 1, -30});
    auto drawn = Draw(drawing, s, view);
    EXPECT_EQ(drawing.partsHidden(), 1);
    ASSERT_EQ(drawn.size(), 4u);  // the shelf, two products, the post
    const Vector3 hidden(middle->transform.localToWorldMatrix()[3]);
    for (const DrawInstance& d : drawn) EXPECT_GT(glm::distance(Vector3(d.model[3]), hidden), 0.01f) << "the product behind the post";
    // The post moved aside: all of them.
    post->transform.SetPosition({3, 0.95f, -25});
    EXPECT_EQ(Draw(drawing, s, view).size(), 5u);
    EXPECT_EQ(drawing.partsHidden(), 0);
}

}  // namespace
}  // namespace Tillwick::App
