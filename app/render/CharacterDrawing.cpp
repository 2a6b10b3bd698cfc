// Characters of limb parts.
#include "app/render/CharacterDrawing.h"

#include <algorithm>
#include <cmath>

#include "app/render/Frustum.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::App {

using Engine::Matrix4;
using Engine::Vector3;

namespace {

// Turns the animator state of each active character into a posed figure of scaled meshes in the
// frame. AddCharacters first moves the character's walk phase on by the ground it covered, then
// culls it, picks its look and pose, blends while a transition runs and hands the result to
// AddFigure, which chains joint matrices outward from the pelvis. The tracks carry position and
// phase from one call to the next. The frame's view, projection and eye must be set beforehand,
// since culling and the choice of meshes read them.
constexpr float kPi = 3.14159265f;
constexpr float kStrideMetres = 1.5f;  // one full walk cycle: two steps
// Further than this a figure's limbs and head are drawn with fewer sides.
constexpr float kFarFigure = 7.0f;

// These helpers multiply on the right, so each call works in the space the earlier ones left:
// TurnX(Move(m, v), d) places the joint first, then turns whatever hangs from it about that joint.
Matrix4 Move(const Matrix4& m, const Vector3& v) { return glm::translate(m, v); }
Matrix4 TurnX(const Matrix4& m, float degrees) { return glm::rotate(m, glm::radians(degrees), Vector3(1, 0, 0)); }
Matrix4 TurnY(const Matrix4& m, float degrees) { return glm::rotate(m, glm::radians(degrees), Vector3(0, 1, 0)); }
Matrix4 TurnZ(const Matrix4& m, float degrees) { return glm::rotate(m, glm::radians(degrees), Vector3(0, 0, 1)); }
Matrix4 Scaled(const Matrix4& m, const Vector3& s) { return glm::scale(m, s); }

float Wave(float t, float period) { return std::sin(2 * kPi * t / period); }

// Reaching forward and down to a shelf, holding, and back.
float ReachCurve(float t, float length) {
    // The clamp leaves an overrunning state at rest: with length 1.8 the curve peaks at 0.9 s and
    // stays at practically 0 from 1.8 s on.
    float u = std::clamp(t / length, 0.0f, 1.0f);
    return std::sin(kPi * u);
}

}  // namespace

// ColliderBoxes asks this too and leaves out the colliders of a match, so a name added here both
// draws the figure and hides its boxes. A null animator or controller gives false.
bool IsCharacter(const Engine::Animator* animator) {
    const Engine::AnimatorController* c = animator ? animator->controller() : nullptr;
    return c && (c->name == "Customer" || c->name == "Cashier" || c->name == "Applicant");
}

// Each joint is mixed on its own, t = 0 giving `a` and t = 1 giving `b`; t is not clamped. A field
// added to Pose must be mixed here too, or it falls back to its default during transitions.
Pose Blend(const Pose& a, const Pose& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    Pose p;
    for (int s = 0; s < 2; ++s) {
        p.hip[s] = mix(a.hip[s], b.hip[s]);
        p.knee[s] = mix(a.knee[s], b.knee[s]);
        p.shoulder[s] = mix(a.shoulder[s], b.shoulder[s]);
        p.shoulderOut[s] = mix(a.shoulderOut[s], b.shoulderOut[s]);
        p.elbow[s] = mix(a.elbow[s], b.elbow[s]);
    }
    p.lean = mix(a.lean, b.lean);
    p.headPitch = mix(a.headPitch, b.headPitch);
    p.headTurn = mix(a.headTurn, b.headTurn);
    p.bob = mix(a.bob, b.bob);
    return p;
}

// Fields a state does not set keep Pose's defaults, such as elbows at 10 degrees. Only Walk reads
// `stride`, the rest run on `time`, and an unknown state name ends up in the idle branch.
Pose PoseOf(const std::string& state, float time, float stride) {
    Pose p;
    if (state == "Walk") {
        float s = std::sin(2 * kPi * stride);
        p.hip[0] = 28 * s;
        p.hip[1] = -28 * s;
        // The knee bends as the leg swings through, not while it carries the weight.
        p.knee[0] = 35 * std::max(0.0f, -std::cos(2 * kPi * stride + 0.6f));
        p.knee[1] = 35 * std::max(0.0f, std::cos(2 * kPi * stride + 0.6f));
        // Each arm swings against the leg on its side: at stride 0.25 s is 1, so hip[0] is 28
        // degrees forward and shoulder[0] 22 back.
        p.shoulder[0] = -22 * s;
        p.shoulder[1] = 22 * s;
        p.elbow[0] = p.elbow[1] = 22;
        // Two rises per cycle: 0.025 at strides 0 and 0.5, where the legs pass each other, and 0
        // at 0.25 and 0.75, where they are furthest apart.
        p.bob = 0.025f * std::abs(std::cos(2 * kPi * stride));
        p.lean = 4;
    } else if (state == "Pick") {
        float r = ReachCurve(time, 1.8f);
        p.shoulder[1] = 80 * r;
        p.elbow[1] = 15 + 10 * (1 - r);
        p.lean = 14 * r;
        p.headPitch = 18 * r;
        p.knee[0] = p.knee[1] = 12 * r;
        p.hip[0] = p.hip[1] = 8 * r;
    } else if (state == "Pay" || state == "CashCollect") {
        // Only the middle of the curve is used, u from 0.25 to 0.75, so r goes from 0.71 to 1 and
        // back each second. Both ends match, and the loop repeats without a jump.
        float r = ReachCurve(std::fmod(time, 1.0f) * 0.5f + 0.25f, 1.0f);
        p.shoulder[1] = 55 + 10 * r;
        p.elbow[1] = 35;
        p.shoulder[0] = 10;
        p.elbow[0] = 30;
        p.headPitch = 12;
    } else if (state == "Reaction") {
        float r = ReachCurve(time, 2.0f);
        p.shoulder[0] = p.shoulder[1] = 40 * r;
        p.shoulderOut[0] = p.shoulderOut[1] = 8 + 35 * r;
        p.elbow[0] = p.elbow[1] = 20 + 60 * r;
        p.headTurn = 15 * Wave(time, 0.7f) * r;
        p.headPitch = -8 * r;
    } else if (state == "Working") {
        float w = Wave(time, 1.4f);
        p.shoulder[0] = 40 + 15 * w;
        p.shoulder[1] = 40 - 15 * w;
        p.elbow[0] = p.elbow[1] = 55;
        p.shoulderOut[0] = p.shoulderOut[1] = 14 + 6 * w;
        p.headPitch = 20;
        p.headTurn = 10 * w;
    } else if (state == "Waiting") {
        // Weight from one foot to the other, arms folded loosely.
        float w = Wave(time, 3.0f);
        p.hip[0] = 4 * w;
        p.hip[1] = -4 * w;
        // The max lets one knee bend at a time and keeps the other from bending backwards: w = 0.5
        // gives 3 and 0 degrees.
        p.knee[0] = 6 * std::max(0.0f, w);
        p.knee[1] = 6 * std::max(0.0f, -w);
        p.shoulder[0] = p.shoulder[1] = 30;
        p.elbow[0] = p.elbow[1] = 95;
        p.shoulderOut[0] = p.shoulderOut[1] = 12;
        p.headTurn = 20 * Wave(time, 6.0f);
    } else {  // Idle: breathing and a glance around
        float w = Wave(time, 2.4f);
        p.bob = 0.006f * w;
        p.shoulder[0] = p.shoulder[1] = 2 * w;
        p.headTurn = 12 * Wave(time, 4.8f);
    }
    return p;
}

CharacterLook LookFor(unsigned seed, bool female, bool uniform) {
    static const Vector3 kSkins[] = {{0.96f, 0.8f, 0.69f}, {0.87f, 0.67f, 0.52f}, {0.7f, 0.5f, 0.36f},
                                     {0.55f, 0.38f, 0.26f}, {0.4f, 0.27f, 0.19f}};
    static const Vector3 kShirts[] = {{0.2f, 0.55f, 0.3f}, {0.85f, 0.85f, 0.82f}, {0.7f, 0.2f, 0.2f}, {0.25f, 0.4f, 0.75f},
                                      {0.9f, 0.6f, 0.2f},  {0.5f, 0.3f, 0.6f},    {0.45f, 0.3f, 0.2f}, {0.2f, 0.6f, 0.65f}};
    static const Vector3 kTrousers[] = {{0.18f, 0.22f, 0.35f}, {0.15f, 0.15f, 0.16f}, {0.45f, 0.38f, 0.28f}, {0.3f, 0.32f, 0.34f}};
    static const Vector3 kHair[] = {{0.1f, 0.08f, 0.06f}, {0.35f, 0.22f, 0.12f}, {0.75f, 0.6f, 0.35f}, {0.5f, 0.5f, 0.5f}, {0.55f, 0.25f, 0.12f}};
    unsigned h = seed * 2654435761u;
    // Every call moves h on, so the order of the picks is part of the look: a pick added in
    // between changes all that follow. The n passed must not exceed the table's length. Seed 0
    // stays 0 and takes the first entry each time.
    auto pick = [&h](unsigned n) {
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        return h % n;
    };
    CharacterLook look;
    look.skin = kSkins[pick(5)];
    look.shirt = uniform ? Vector3(0.15f, 0.42f, 0.3f) : kShirts[pick(8)];
    look.trousers = uniform ? Vector3(0.12f, 0.13f, 0.16f) : kTrousers[pick(4)];
    look.hair = kHair[pick(5)];
    look.longHair = female;
    // pick(100) gives 0 to 99, so the scale runs from 0.95 to just under 1.01 for female figures
    // and from 1 to just under 1.06 for others.
    look.height = (female ? 0.95f : 1.0f) + 0.06f * static_cast<float>(pick(100)) / 100.0f;
    return look;
}

CharacterDrawing::CharacterDrawing(MeshLibrary& meshes, MeshLibrary::Id blob) : _blob(blob) {
    // The meshes are white and about one unit across, so in AddFigure a part's scale is its size
    // in metres before the figure's height is applied, and its tint is its colour.
    _limb = meshes.Get("limb", [](Mesh& m) { m.AddCylinder({0, -0.5f, 0}, 0.5f, 1, Vector3(1), Surface::Plain, 8); });
    _head = meshes.Get("head", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1), Surface::Plain, 6, 10); });
    _limbLow = meshes.Get("limb low", [](Mesh& m) { m.AddCylinder({0, -0.5f, 0}, 0.5f, 1, Vector3(1), Surface::Plain, 5); });
    _headLow = meshes.Get("head low", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1), Surface::Plain, 4, 7); });
    _hand = meshes.Get("hand", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1), Surface::Plain, 3, 6); });
    _box = meshes.Get("body box", [](Mesh& m) {
        // Slightly darker low down: a torso shades towards the belt.
        m.AddBox(Vector3(0), Vector3(1), Vector3(1), Surface::Plain, {0.8f, 1.0f});
    });
}

// Joint matrices carry only moves, turns and the overall height; a part's own scale goes onto the
// copy handed to `part`, otherwise it would stretch every joint further out. A figure adds 17
// instances, 18 with long hair, and one blob.
void CharacterDrawing::AddFigure(const Matrix4& root, const Pose& pose, const CharacterLook& look, RenderFrame& frame,
                                 float distance) const {
    const bool far = distance > kFarFigure;
    const MeshLibrary::Id limbMesh = far ? _limbLow : _limb, headMesh = far ? _headLow : _head;
    // A hand is a few centimetres across: a handful of sides is round enough even close by.
    const MeshLibrary::Id handMesh = far ? _hand : _headLow;
    auto part = [&](MeshLibrary::Id mesh, const Matrix4& m, const Vector3& color, Surface s) {
        DrawInstance d;
        d.mesh = mesh;
        d.model = m;
        d.tint = color;
        d.surface = static_cast<float>(s);
        frame.instances.push_back(d);
    };
    Matrix4 body = Scaled(root, Vector3(look.height));
    const float hipY = 0.92f;
    // Thigh 0.44, shin 0.45 to the shoe's centre and half the shoe's 0.07 make 0.925, so straight
    // legs just reach the floor from 0.92. Changing a leg length means changing hipY with it.
    Matrix4 pelvis = Move(body, {0, hipY + pose.bob, 0});
    part(_box, Scaled(Move(pelvis, {0, 0.02f, 0}), {0.34f, 0.16f, 0.2f}), look.trousers, Surface::Cloth);
    // Legs: thigh from the hip, shin from the knee, a shoe at the end.
    for (int s = 0; s < 2; ++s) {
        float side = s == 0 ? -1.0f : 1.0f;
        // A limb hangs along -y, where a positive turn about x swings it to -z. The hip angle is
        // negated so that positive means forward; the knee below keeps its sign and folds the shin
        // back.
        Matrix4 hip = TurnX(Move(pelvis, {0.09f * side, 0, 0}), -pose.hip[s]);
        part(limbMesh, Scaled(Move(hip, {0, -0.22f, 0}), {0.13f, 0.45f, 0.13f}), look.trousers, Surface::Cloth);
        Matrix4 knee = TurnX(Move(hip, {0, -0.44f, 0}), pose.knee[s]);
        part(limbMesh, Scaled(Move(knee, {0, -0.22f, 0}), {0.11f, 0.44f, 0.11f}), look.trousers, Surface::Cloth);
        part(_box, Scaled(Move(knee, {0, -0.45f, 0.05f}), {0.11f, 0.07f, 0.26f}), look.shoes, Surface::Plain);
    }
    Matrix4 torso = TurnX(Move(pelvis, {0, 0.08f, 0}), pose.lean);
    part(_box, Scaled(Move(torso, {0, 0.27f, 0}), {0.38f, 0.52f, 0.22f}), look.shirt, Surface::Cloth);
    Matrix4 neck = Move(torso, {0, 0.55f, 0});
    part(limbMesh, Scaled(Move(neck, {0, 0.04f, 0}), {0.09f, 0.1f, 0.09f}), look.skin, Surface::Skin);
    // The pitch comes inside the turn, so the head nods in the direction it faces.
    Matrix4 head = TurnX(TurnY(Move(neck, {0, 0.17f, 0}), pose.headTurn), pose.headPitch);
    part(headMesh, Scaled(head, {0.2f, 0.24f, 0.22f}), look.skin, Surface::Skin);
    // Hair: a cap, and down the back for long hair.
    part(headMesh, Scaled(Move(head, {0, 0.045f, -0.012f}), {0.215f, 0.18f, 0.225f}), look.hair, Surface::Cloth);
    if (look.longHair) part(_box, Scaled(Move(head, {0, -0.07f, -0.085f}), {0.2f, 0.24f, 0.06f}), look.hair, Surface::Cloth);
    // Arms: upper arm from the shoulder, forearm from the elbow, a hand.
    for (int s = 0; s < 2; ++s) {
        float side = s == 0 ? -1.0f : 1.0f;
        // Multiplying by `side` mirrors the turn about z, so a positive shoulderOut lifts either
        // arm away from the body.
        Matrix4 shoulder = TurnZ(TurnX(Move(torso, {0.225f * side, 0.49f, 0}), -pose.shoulder[s]), pose.shoulderOut[s] * side);
        part(limbMesh, Scaled(Move(shoulder, {0, -0.14f, 0}), {0.1f, 0.3f, 0.1f}), look.shirt, Surface::Cloth);
        Matrix4 elbow = TurnX(Move(shoulder, {0, -0.29f, 0}), -pose.elbow[s]);
        part(limbMesh, Scaled(Move(elbow, {0, -0.13f, 0}), {0.085f, 0.27f, 0.085f}), look.skin, Surface::Skin);
        part(handMesh, Scaled(Move(elbow, {0, -0.3f, 0}), {0.085f, 0.1f, 0.06f}), look.skin, Surface::Skin);
    }
    DrawInstance blob;
    blob.mesh = _blob;
    // Only the root's position is used, so the blob ignores turn, height and bob; the small lift
    // keeps it from coinciding with the floor.
    blob.model = Scaled(Move(Matrix4(1.0f), Vector3(root[3]) + Vector3(0, 0.004f, 0)), {0.8f, 1, 0.8f});
    frame.blobs.push_back(blob);
}

void CharacterDrawing::AddCharacters(Engine::Runtime& runtime, RenderFrame& frame, const CoarseOcclusion* hiddenBehind) {
    // Replaces _tracks at the end, which drops characters that are gone or inactive. One that
    // comes back starts again at stride 0.
    std::map<const void*, Track> seen;
    const Frustum frustum(frame.projection * frame.view);
    for (Engine::Animator* animator : runtime.FindObjectsOfType<Engine::Animator>()) {
        if (!IsCharacter(animator)) continue;
        Engine::GameObject* o = animator->gameObject();
        if (!o->activeInHierarchy()) continue;
        Track track = _tracks.count(o) ? _tracks[o] : Track{};
        Vector3 at = o->transform.position();
        // A first sighting has no earlier position; without this test the distance from the origin
        // would count as walked.
        if (track.seen) {
            Vector3 step = at - track.last;
            step.y = 0;
            // The phase wraps below 1: from 0.9, a step of 0.3 m adds 0.2 and leaves 0.1.
            track.stride = std::fmod(track.stride + glm::length(step) / kStrideMetres, 1.0f);
        }
        track.last = at;
        track.seen = true;
        seen[o] = track;
        // Off screen, with its shadow: the walk is still followed so the stride carries on.
        if (!frustum.Holds(at + Vector3(0, 0.9f, 0), 1.3f)) continue;
        // Behind a rack: a box round any pose, arms raised or swung out.
        if (hiddenBehind && hiddenBehind->Hidden(at - Vector3(0.7f, 0, 0.7f), at + Vector3(0.7f, 2.4f, 0.7f))) continue;

        bool female = animator->HasParameter("GenderType") && animator->GetFloat("GenderType") > 0.5f;
        bool uniform = animator->controller()->name == "Cashier";
        CharacterLook look = LookFor(static_cast<unsigned>(o->InstanceId()), female, uniform);
        Pose pose = PoseOf(animator->currentStateName(), animator->stateTime(), track.stride);
        if (animator->IsInTransition()) {
            const auto* c = animator->controller();
            // PoseOf takes seconds, so the normalized time is multiplied by the state's length:
            // 0.5 of a 1.8 s state is 0.9 s. A state not found counts as 1 s long.
            float prevLength = 1;
            for (const auto& s : c->states)
                if (s.name == animator->previousStateName()) prevLength = s.length;
            Pose before = PoseOf(animator->previousStateName(), animator->previousNormalizedTime() * prevLength, track.stride);
            pose = Blend(before, pose, animator->blendWeight());
        }
        // Only the turn about y is taken, so a tilted object still gives an upright figure.
        Matrix4 root = glm::translate(Matrix4(1.0f), at) * glm::mat4_cast(Engine::EulerDegrees({0, o->transform.eulerAngles().y, 0}));
        AddFigure(root, pose, look, frame, glm::length(at - frame.eye));
    }
    _tracks = std::move(seen);
}

}  // namespace Tillwick::App
