// The 3D view's contents.
#include "app/render/SceneView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>

#include "app/PlayerDriver.h"
#include "app/render/CharacterDrawing.h"
#include "app/render/ColliderBoxes.h"
#include "app/render/FixtureDressing.h"
#include "app/render/ModelDrawing.h"
#include "app/render/StoreDressing.h"
#include "platform/runtime/CameraRig.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Runtime.h"
#include "scene/GameFace.h"
#include "scene/world/StoreWorld.h"

namespace Tillwick::App {

using Engine::Vector3;

// The rows of the upper 3x3 are the camera's rotated axes, which for a unit quaternion is the
// inverse rotation; the last column brings the eye to the origin. glm indexes [column][row], so
// v[1][0] is row 0, column 1. With the eye at (0, 0, -5) and no rotation, the world origin gets z
// = dot(f, eye) = -5, five units ahead. Negating f alone turns left-handed game axes into
// right-handed eye space, so the matrix mirrors (determinant -1).
Engine::Matrix4 ViewFrom(const Vector3& eye, const Engine::Quaternion& rotation) {
    Vector3 r = rotation * Vector3(1, 0, 0);
    Vector3 u = rotation * Vector3(0, 1, 0);
    Vector3 f = rotation * Vector3(0, 0, 1);
    // Forward goes into the screen (-z of OpenGL's eye space); right stays right.
    Engine::Matrix4 v(1.0f);
    v[0][0] = r.x; v[1][0] = r.y; v[2][0] = r.z;
    v[0][1] = u.x; v[1][1] = u.y; v[2][1] = u.z;
    v[0][2] = -f.x; v[1][2] = -f.y; v[2][2] = -f.z;
    v[3][0] = -glm::dot(r, eye);
    v[3][1] = -glm::dot(u, eye);
    v[3][2] = glm::dot(f, eye);
    return v;
}

namespace {

// The hour's light: the sun the HUD dims towards evening, lower and redder, and a sky
// that reddens and darkens with it.
FrameLighting Lighting(const Quillfen::Face::DaylightView& daylight) {
    FrameLighting light;
    const float evening = daylight.evening, sun = daylight.sunIntensity;
    const Vector3 sunColor = daylight.sunColor;
    light.evening = evening;
    // Each mix runs from a day value at evening 0 to a dusk value at 1; glm::mix does not clamp,
    // so evening is expected within 0..1.
    light.skyZenith = glm::mix(Vector3(0.3f, 0.52f, 0.85f), Vector3(0.16f, 0.16f, 0.36f), evening);
    light.skyHorizon = glm::mix(Vector3(0.74f, 0.84f, 0.95f), Vector3(0.95f, 0.55f, 0.35f), evening);
    light.ground = glm::mix(Vector3(0.45f, 0.43f, 0.4f), Vector3(0.2f, 0.17f, 0.16f), evening);
    light.sunColor = sunColor * std::clamp(sun, 0.0f, 1.5f) * glm::mix(Vector3(1.0f), Vector3(1.0f, 0.6f, 0.38f), evening);
    // The blend of two directions is shorter than either: halfway it is (-0.65, -0.51, 0.35),
    // about 0.9 long, hence the normalize after the mix.
    light.sunDirection = glm::normalize(glm::mix(Vector3(-0.45f, -0.8f, 0.4f), Vector3(-0.85f, -0.22f, 0.3f), evening));
    // Ambient runs from 0.38 with no sun to 0.53 at intensity 1 and stays there, while the sun's
    // own colour goes on brightening up to 1.5.
    light.ambient = 0.38f + 0.15f * std::min(sun, 1.0f);
    return light;
}

float Aspect(int width, int height) {
    // A height of zero gives 16:9 instead of a division by zero. The casts come before the
    // division, as whole numbers would turn 1920 / 1080 into 1.
    return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
}

// From the camera rig's output (the live camera, blended when it changes, as for the
// counter's view), else through the player's eye with the player camera's lens.
void FirstPerson(Engine::Runtime& rt, int width, int height, SceneFrame& frame) {
    const Engine::Camera* lens = Quillfen::Face::PlayerLens();
    float nearClip = lens ? lens->nearClip : 0.05f, farClip = lens ? lens->farClip : 500.0f;
    // These values stand when there is neither a live camera nor a player eye: the world origin,
    // looking along +z.
    Vector3 position(0);
    Engine::Quaternion rotation(1, 0, 0, 0);
    float fov = lens ? lens->fieldOfView : 60.0f;
    auto* brain = rt.FindObjectOfType<Engine::CameraBrain>();
    // A live camera replaces position, rotation and field of view together, but the clip distances
    // still come from the player's lens.
    if (brain && brain->liveCamera()) {
        const Engine::CameraPose& pose = brain->output();
        position = pose.position;
        rotation = pose.rotation;
        fov = pose.fieldOfView;
    } else if (Engine::Transform* eye = PlayerDriver::Eye()) {
        position = eye->position();
        rotation = eye->rotation();
    }
    frame.render.view = ViewFrom(position, rotation);
    // The model drawing's occlusion needs a perspective matrix like this one:
    // CoarseOcclusion::Begin reads the near distance back out of it and hides nothing for other
    // kinds.
    frame.render.projection = glm::perspective(glm::radians(fov), Aspect(width, height), nearClip, farClip);
    frame.render.eye = position;
}

// Sums and differences of the matrix rows give the six frustum planes: row 3 plus row 0, for
// instance, is w + x, negative left of the screen. The planes are not normalised, so the radius is
// scaled by each normal's length instead. A sphere is refused only when wholly outside one plane,
// so one near a frustum corner may pass though it cannot be seen.
bool SphereOnScreen(const Engine::Matrix4& m, const Vector3& c, float r) {
    Engine::Vector4 rows[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
    for (const Engine::Vector4& p : {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1], rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]})
        if (glm::dot(Vector3(p), c) + p.w < -r * glm::length(Vector3(p))) return false;
    return true;
}

void UnitCube(Mesh& m) { m.AddBox(Vector3(0), Vector3(1), Vector3(1)); }

// A flat square on the floor for the soft shadows, its uv running 0..1 across.
void BlobQuad(Mesh& m) {
    Vector3 c[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    Vector3 col[4] = {Vector3(0), Vector3(0), Vector3(0), Vector3(0)};
    m.AddQuad(c, {0, 1, 0}, col, Surface::Blob);
}

}  // namespace

SceneView::SceneView() {
    _cube = _meshes.Get("unit cube", UnitCube);
    _blob = _meshes.Get("blob", BlobQuad);
    // ModelDrawing keeps a reference to _meshes, which is declared before _models in the class and
    // so outlives it.
    _models = std::make_unique<ModelDrawing>(_meshes, _blob);
    _characters = std::make_unique<CharacterDrawing>(_meshes, _blob);
}

// Defined here, where the drawing classes are complete types; the header only declares them, and
// unique_ptr needs the full type to delete.
SceneView::~SceneView() = default;

DrawInstance SceneView::Box(const Vector3& center, const Vector3& size, const Vector3& color,
                            const Engine::Quaternion& rotation) const {
    DrawInstance b;
    b.mesh = _cube;
    // Read right to left: scale, turn, then move. Scaling first keeps the size along the box's own
    // axes; after the turn it would skew the box.
    b.model = glm::translate(Engine::Matrix4(1.0f), center) * glm::mat4_cast(rotation) * glm::scale(Engine::Matrix4(1.0f), size);
    b.tint = color;
    return b;
}

// The dressing follows the store it was built for: a new scene builds it again.
void SceneView::Dress(Quillfen::StoreWorld* world) {
    // Build calls this every frame, so an unchanged store must cost no more than this comparison.
    // With no store from the start nothing is added and the ids stay -1, which Build does not use
    // without a world.
    if (_dressedFor == world) return;
    _dressedFor = world;
    StoreDressing dressing = world ? BuildStoreDressing(world->data()) : StoreDressing{};
    if (_dressing < 0) {
        _dressing = _meshes.Add("store dressing", std::move(dressing.mesh));
        _outside = _meshes.Add("store surroundings", std::move(dressing.outside));
    } else {
        // Later stores replace the contents under the same ids, so the ids stay valid and the
        // library does not grow with each scene.
        _meshes.Replace(_dressing, std::move(dressing.mesh));
        _meshes.Replace(_outside, std::move(dressing.outside));
    }
    _door = dressing.door;
    _doorRadius = dressing.doorRadius;
    _interior = dressing.interior;
    _sign = dressing.signPosition;
}

// The plan view: the floor around the player, the gate and the player seen from above.
void SceneView::TopDown(int width, int height, SceneFrame& frame) const {
    frame.topDown = true;
    const Quillfen::Face::GateView gate = Quillfen::Face::Gate();
    Engine::GameObject* body = PlayerDriver::Body();
    Vector3 player = body ? body->transform.position() : Vector3(0);
    // The floor moves in steps of 2 instead of sliding along: x = 3.4 gives round(1.7) * 2 = 4.
    // The player stays within 1 of its centre on each axis, so the 24-wide floor reaches at least
    // 11 beyond them.
    Vector3 centre(std::round(player.x / 2) * 2, 0, std::round(player.z / 2) * 2);

    constexpr float kFloor = 24;
    // Half the thickness below zero puts the top face at y = 0.
    DrawInstance floor = Box(centre + Vector3(0, -0.05f, 0), {kFloor, 0.1f, kFloor}, {0.72f, 0.7f, 0.66f});
    floor.surface = static_cast<float>(Surface::FloorTiles);
    frame.render.instances.push_back(floor);
    if (gate.transform) {
        const Engine::Transform& t = *gate.transform;
        Vector3 c = gate.open ? Vector3(0.25f, 0.7f, 0.3f) : Vector3(0.8f, 0.25f, 0.2f);
        frame.render.instances.push_back(Box(t.position() + t.rotation() * Vector3(0, 1.25f, 0), {3.0f, 2.5f, 0.3f}, c, t.rotation()));
        frame.labels.push_back({t.position() + Vector3(0, 2.6f, -0.6f), gate.open ? "Gate (open)" : "Gate (closed)"});
    }
    if (body) {
        // Only the yaw is kept, so a tilted body still stands upright in the plan.
        Engine::Quaternion heading = Engine::EulerDegrees({0, body->transform.eulerAngles().y, 0});
        frame.render.instances.push_back(Box(player + Vector3(0, 0.9f, 0), {0.6f, 1.8f, 0.6f}, {0.2f, 0.35f, 0.8f}, heading));
        // A small bar poking out in front of the body shows which way the player faces.
        frame.render.instances.push_back(Box(player + heading * Vector3(0, 1.7f, 0.5f), {0.2f, 0.2f, 0.6f}, {0.95f, 0.85f, 0.3f}, heading));
        frame.labels.push_back({player + Vector3(0, 1.9f, -0.7f), "You"});
    }
    // From above, the top of the screen towards the store's forward (+z).
    Engine::Quaternion down = Engine::EulerDegrees({90, 0, 0});
    Vector3 eye = player + Vector3(0, 16, 0);
    frame.render.view = ViewFrom(eye, down);
    frame.render.projection = glm::perspective(glm::radians(50.0f), Aspect(width, height), 0.1f, 100.0f);
    frame.render.eye = eye;
}

SceneFrame SceneView::Build(int width, int height) {
    SceneFrame frame;
    frame.render.light = Lighting(Quillfen::Face::Daylight());
    frame.render.renderScale = renderScale;
    Engine::Runtime* rt = Engine::Runtime::CurrentOrNull();
    Quillfen::StoreWorld* world = nullptr;
    if (rt) {
        auto worlds = rt->FindObjectsOfType<Quillfen::StoreWorld>();
        if (!worlds.empty()) world = worlds.front();
    }
    // Must come before the code below reads _interior, _door and _sign, which belong to the store
    // last dressed.
    Dress(world);
    std::vector<WorldTextItem> texts;
    ColliderDrawing how;
    how.cube = _cube;
    how.skip = PlayerDriver::Body();
    how.skipFloors = world != nullptr;
    if (rt && CollectColliderBoxes(*rt, how, frame.render.instances)) {
        FirstPerson(*rt, width, height, frame);
        if (fixedCamera) {
            // The angles are held as yaw, pitch but the Euler order is pitch, yaw, roll, hence the
            // swap. The projection from FirstPerson is kept.
            Engine::Quaternion look = Engine::EulerDegrees({cameraAngles.y, cameraAngles.x, 0});
            frame.render.view = ViewFrom(cameraPosition, look);
            frame.render.eye = cameraPosition;
        }
        if (shake > 0) {
            double t = rt->time().realTime;
            Vector3 jitter(std::sin(t * 91.0), std::sin(t * 77.0 + 1.3), 0);
            // Multiplying on the left moves the picture in eye space, so it shakes across the
            // screen whichever way the camera faces, by at most 0.012 units per axis at full
            // shake. The eye position itself stays still.
            frame.render.view = glm::translate(Engine::Matrix4(1.0f), jitter * (0.012f * shake)) * frame.render.view;
        }
        // The view has to be final by now, as parts are culled against it. The characters come
        // after because they are handed the occlusion picture this call fills.
        _models->AddScenePieces(*rt, frame.render.eye, frame.render);
        _characters->AddCharacters(*rt, frame.render, &_models->occlusion());
        if (world) {
            FixtureDressingInput fixtures;
            fixtures.cube = _cube;
            fixtures.eye = frame.render.eye;
            fixtures.ceiling = _interior.ceiling;
            // Found again only when one is missing or gone (a new scene).
            _fixtures.Find(*rt);
            AddFixtureDressing(*rt, _fixtures, fixtures, frame.render, texts);
            DrawInstance dressing;
            dressing.mesh = _dressing;
            frame.render.instances.push_back(dressing);
            frame.render.interior = _interior;
            // From inside, the street is seen only through the open door: most frames
            // need neither it nor the sky.
            bool doorOpen = Quillfen::Face::Gate().open;
            Vector3 e = frame.render.eye;
            bool inside = e.x > _interior.min.x && e.x < _interior.max.x && e.z > _interior.min.z && e.z < _interior.max.z &&
                          e.y < _interior.max.y;
            Engine::Matrix4 viewProjection = frame.render.projection * frame.render.view;
            // Indoors with the door shut this is false whatever the view; outdoors it is true
            // without testing the door.
            frame.render.outdoorsVisible = !inside || (doorOpen && SphereOnScreen(viewProjection, _door, _doorRadius));
            if (frame.render.outdoorsVisible) {
                // The same instance is reused: push_back copied it, so the entry already in the
                // list keeps the store's mesh.
                dressing.mesh = _outside;
                frame.render.instances.push_back(dressing);
            }
        }
    } else {
        // Boxes may have been gathered before the collection reported failure, so the plan starts
        // from an empty list.
        frame.render.instances.clear();
        TopDown(width, height, frame);
    }
    if (!blobShadows) frame.render.blobs.clear();
    if (font && fontAtlas && rt && !frame.topDown) {
        CollectWorldTexts(*rt, texts);
        if (world) {
            // The shop's name on the sign board over the door, read from the street.
            WorldTextItem sign;
            sign.placement = glm::translate(Engine::Matrix4(1.0f), _sign) * glm::rotate(Engine::Matrix4(1.0f), glm::radians(180.0f), Vector3(0, 1, 0));
            sign.text = "QUILLFEN MARKET";
            sign.height = 0.42f;
            sign.color = {0.98f, 0.9f, 0.62f, 1};
            texts.push_back(sign);
        }
        for (const WorldTextItem& t : texts) LayOutWorldText(*font, t, frame.render.text, textLayout);
        frame.render.textAtlas = fontAtlas;
    }
    // Taken last, so it includes the fixed camera, the shake or the plan view, whichever was used.
    frame.viewProjection = frame.render.projection * frame.render.view;
    return frame;
}

}  // namespace Tillwick::App
