// The coarse occlusion picture: a box is hidden only when it lies wholly behind what was
// added, never when it peeks past an edge, stands in front, reaches the eye or the occluder
// is seen edge on.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Occlusion.h"

namespace Tillwick::App {
namespace {

using Engine::Matrix4;
using Engine::Vector3;

const Vector3 kEye(0, 1.5f, 0);

Matrix4 Projection() { return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f); }
Matrix4 View() { return glm::lookAt(kEye, Vector3(0, 1.5f, -10), Vector3(0, 1, 0)); }

// A wall 4 m wide and 3 m high, 5 m ahead, turned about the vertical by `turn` degrees.
Matrix4 Wall(float turn = 0) {
    return glm::translate(Matrix4(1.0f), Vector3(0, 1.5f, -5)) * glm::rotate(Matrix4(1.0f), glm::radians(turn), Vector3(0, 1, 0)) *
           glm::scale(Matrix4(1.0f), Vector3(4, 3, 0.1f));
}

struct BoxCase {
    const char* name;
    Vector3 centre, half;
    bool hidden;
};

TEST(CoarseOcclusion, HidesOnlyWhatLiesWhollyBehindTheWall) {
    const BoxCase cases[] = {
        {"behind the middle", {0, 1.5f, -8}, {0.3f, 0.3f, 0.3f}, true},
        {"far behind, larger", {0.5f, 1.2f, -20}, {1.5f, 1.5f, 1}, true},
        {"behind but peeking past the edge", {3.5f, 1.5f, -8}, {0.5f, 0.3f, 0.3f}, false},
        {"behind but over the top", {0, 4.2f, -8}, {0.3f, 0.4f, 0.3f}, false},
        {"in front", {0, 1.5f, -3}, {0.3f, 0.3f, 0.3f}, false},
        {"through the wall", {0, 1.5f, -5}, {0.3f, 0.3f, 1}, false},
        {"round the eye", {0, 1.5f, 0}, {0.2f, 0.2f, 0.5f}, false},
        {"behind the eye", {0, 1.5f, 5}, {0.3f, 0.3f, 0.3f}, false},
    };
    CoarseOcclusion o;
    o.Begin(Projection(), View());
    o.AddBox(Wall());
    for (const BoxCase& c : cases) EXPECT_EQ(o.Hidden(c.centre - c.half, c.centre + c.half), c.hidden) << c.name;
}

TEST(CoarseOcclusion, NothingAddedEdgeOnOrOrthographicHidesNothing) {
    const Vector3 lo(-0.3f, 1.2f, -8.3f), hi(0.3f, 1.8f, -7.7f);
    CoarseOcclusion o;
    o.Begin(Projection(), View());
    EXPECT_FALSE(o.Hidden(lo, hi)) << "nothing added";
    o.AddBox(Wall(90));
    EXPECT_FALSE(o.Hidden(lo, hi)) << "the wall seen edge on";
    o.Begin(glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f), View());
    o.AddBox(Wall());
    EXPECT_FALSE(o.Hidden(lo, hi)) << "orthographic";
    // A box round the eye hides nothing: from inside, its faces are culled.
    o.Begin(Projection(), View());
    o.AddBox(glm::translate(Matrix4(1.0f), Vector3(0, 1.5f, -2)) * glm::scale(Matrix4(1.0f), Vector3(4, 3, 6)));
    EXPECT_FALSE(o.Hidden(lo, hi)) << "a wall through the eye";
}

}  // namespace
}  // namespace Tillwick::App
