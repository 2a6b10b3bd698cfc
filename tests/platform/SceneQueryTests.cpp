// What the frame and the renderer ask of a scene every frame without rebuilding it: world
// matrices kept until something in their chain moves (and watched transforms telling of it),
// and each component type's list kept as components come and go.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

// The chain multiplied out from the local poses, the way nothing cached would.
Matrix4 Fresh(const Transform& t) {
    Matrix4 local = glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                    glm::scale(Matrix4(1.0f), t.localScale());
    return t.parent() ? Fresh(*t.parent()) * local : local;
}

struct Chain {
    GameObject* top;
    GameObject* middle;
    GameObject* leaf;
    GameObject* other;  // a second root to hang things under
};

struct MatrixCase {
    const char* name;
    std::function<void(Chain&)> change;
};

class WorldMatrixTest : public ::testing::TestWithParam<MatrixCase> {
protected:
    HeadlessRuntime game;
    Runtime& rt = game.runtime;
};

TEST_P(WorldMatrixTest, FollowsEveryChangeInItsChain) {
    Chain c;
    c.top = rt.CreateObject("top");
    c.middle = rt.CreateObject("middle", c.top);
    c.leaf = rt.CreateObject("leaf", c.middle);
    c.other = rt.CreateObject("other");
    c.top->transform.SetPosition({1, 0, 2});
    c.middle->transform.SetLocalRotation(EulerDegrees({0, 30, 0}));
    c.leaf->transform.SetLocalPosition({0, 1, 0.5f});
    c.other->transform.SetPosition({-4, 0, 0});
    c.other->transform.SetLocalScale({2, 2, 2});
    // Every matrix and stamp is cached before the change, and one of each asked for in
    // between the two halves of it, so a mark that stops too early shows.
    const std::vector<GameObject*> all{c.top, c.middle, c.leaf, c.other};
    // A watcher as the physics layer is one: it reads the stamps of what it was told of.
    struct Watcher : TransformWatcher {
        std::set<GameObject*> told;
        void TransformChanged(GameObject& o) override { told.insert(&o); }
    } watcher;
    rt.SetTransformWatcher(&watcher);
    std::map<GameObject*, std::uint64_t> seen;
    std::vector<Matrix4> before;
    std::vector<std::uint64_t> stamps;
    for (GameObject* o : all) {
        o->transform.Watch();
        before.push_back(o->transform.localToWorldMatrix());
        stamps.push_back(o->transform.ChangeStamp());
        seen[o] = stamps.back();
    }
    GetParam().change(c);
    for (GameObject* o : watcher.told) seen[o] = o->transform.ChangeStamp();
    watcher.told.clear();
    (void)c.middle->transform.localToWorldMatrix();
    (void)c.leaf->transform.ChangeStamp();
    GetParam().change(c);
    // Whatever moved since the watcher last looked, it was told of.
    for (GameObject* o : all)
        if (o->transform.ChangeStamp() != seen[o]) EXPECT_TRUE(watcher.told.count(o)) << o->name << " moved untold";
    rt.SetTransformWatcher(nullptr);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Transform& t = all[i]->transform;
        SCOPED_TRACE(all[i]->name);
        const Matrix4 expected = Fresh(t);
        EXPECT_EQ(t.localToWorldMatrix(), expected);
        EXPECT_EQ(t.worldToLocalMatrix(), glm::inverse(expected));
        EXPECT_FALSE(t.WorldMatrixStale());
        // Whatever moved says so to the physics and navigation layers that skip the rest.
        if (expected != before[i]) EXPECT_GT(t.ChangeStamp(), stamps[i]);
        if (t.parent()) EXPECT_GE(t.ChangeStamp(), t.parent()->ChangeStamp());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WorldMatrixTest,
    ::testing::Values(
        MatrixCase{"TopMoves", [](Chain& c) { c.top->transform.Translate({0.5f, 0, 0}); }},
        MatrixCase{"MiddleTurns", [](Chain& c) { c.middle->transform.Rotate({0, 1, 0}, 15); }},
        MatrixCase{"TopScales", [](Chain& c) { c.top->transform.SetLocalScale(c.top->transform.localScale() * 1.5f); }},
        MatrixCase{"LeafSetInWorldSpace", [](Chain& c) { c.leaf->transform.SetPosition(c.leaf->transform.position() + Vector3(0, 0, 1)); }},
        MatrixCase{"MiddleMovesUnderAnotherKeepingItsPlace",
                   [](Chain& c) { c.middle->transform.SetParent(&(c.middle->parentObject() == c.top ? c.other : c.top)->transform); }},
        MatrixCase{"MiddleMovesUnderAnotherKeepingItsLocalPose",
                   [](Chain& c) { c.middle->transform.SetParent(&(c.middle->parentObject() == c.top ? c.other : c.top)->transform, false); }},
        MatrixCase{"LeafToTheRoot", [](Chain& c) { c.leaf->transform.SetParent(nullptr); }},
        MatrixCase{"NewChildUnderTheLeaf", [](Chain& c) { c.leaf->transform.SetLocalPosition(c.leaf->transform.localPosition() + Vector3(1, 0, 0)); c.leaf->runtime().CreateObject("new", c.leaf); }},
        MatrixCase{"SamePoseAgain", [](Chain& c) { c.top->transform.SetPosition(c.top->transform.position()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorldMatrixCache, AStillSceneIsNotRecomputed) {
    HeadlessRuntime game;
    GameObject* top = game.runtime.CreateObject("top");
    GameObject* leaf = game.runtime.CreateObject("leaf", game.runtime.CreateObject("middle", top));
    (void)leaf->transform.localToWorldMatrix();
    game.Frames(3);
    EXPECT_FALSE(leaf->transform.WorldMatrixStale());
    top->transform.SetPosition({0, 1, 0});
    EXPECT_TRUE(leaf->transform.WorldMatrixStale());
    EXPECT_EQ(leaf->transform.position(), Vector3(0, 1, 0));
}

struct Shape : Component {
    explicit Shape(std::string t) : tag(std::move(t)) {}
    std::string tag;
};
struct Round : Shape {
    using Shape::Shape;
};
struct Other : Component {};

std::vector<std::string> Tags(Runtime& rt) {
    std::vector<std::string> out;
    for (Shape* s : rt.ComponentsOfType<Shape>()) out.push_back(s->tag);
    return out;
}

// A type's list holds its subclasses in creation order, whether made before or after the
// first walk, leaves out what awaits destruction, and stays right through compaction.
TEST(ComponentsOfType, KeepsItsTypeInCreationOrderAsComponentsComeAndGo) {
    HeadlessRuntime game;
    Runtime& rt = game.runtime;
    GameObject* a = rt.CreateObject("a");
    a->AddComponent<Shape>("a");
    a->AddComponent<Other>();
    GameObject* hidden = rt.CreateObject("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Round>("hidden");
    EXPECT_EQ(Tags(rt), (std::vector<std::string>{"a", "hidden"}));
    EXPECT_TRUE(rt.ComponentsOfType<Round>().begin() != rt.ComponentsOfType<Round>().end());

    GameObject* b = rt.CreateObject("b");
    b->AddComponent<Round>("b");
    Shape* c = rt.CreateObject("c")->AddComponent<Shape>("c");
    EXPECT_EQ(Tags(rt), (std::vector<std::string>{"a", "hidden", "b", "c"}));
    // Found only while active, as before.
    EXPECT_EQ(rt.FindObjectsOfType<Shape>().size(), 3u);
    EXPECT_EQ(rt.FindObjectsOfType<Shape>(true).size(), 4u);
    EXPECT_EQ(rt.FindObjectOfType<Round>(), b->GetComponent<Round>());

    rt.Destroy(c);
    rt.Destroy(a);
    EXPECT_EQ(Tags(rt), (std::vector<std::string>{"hidden", "b"}));
    game.Frames(1);
    EXPECT_EQ(Tags(rt), (std::vector<std::string>{"hidden", "b"}));

    std::vector<GameObject*> many;
    for (int i = 0; i < 200; ++i) {
        GameObject* o = rt.CreateObject("m");
        o->AddComponent<Round>("m" + std::to_string(i));
        many.push_back(o);
    }
    for (int i = 0; i < 200; ++i)
        if (i != 150) rt.Destroy(many[static_cast<std::size_t>(i)]);
    rt.Destroy(b);
    game.Frames(1);
    rt.CreateObject("d")->AddComponent<Round>("d");
    EXPECT_EQ(Tags(rt), (std::vector<std::string>{"hidden", "m150", "d"}));
    EXPECT_TRUE(rt.ComponentsOfType<Other>().empty());
}

TEST(ComponentsOfType, AComponentMadeDuringTheWalkIsVisited) {
    HeadlessRuntime game;
    Runtime& rt = game.runtime;
    rt.CreateObject("first")->AddComponent<Shape>("first");
    std::vector<std::string> seen;
    for (Shape* s : rt.ComponentsOfType<Shape>()) {
        seen.push_back(s->tag);
        if (seen.size() == 1)
            for (int i = 0; i < 40; ++i) rt.CreateObject("more")->AddComponent<Shape>("more");
    }
    EXPECT_EQ(seen.size(), 41u);
}

}  // namespace
