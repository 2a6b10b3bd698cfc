// The 3D view's contents.
#include "app/render/SceneView.h"

#include <algorithm>
#include <cmath>

#include "app/PlayerDriver.h"
#include "app/render/ColliderBoxes.h"
#include "catalogue/ShopManager.h"
#include "interaction/Gate.h"
#include "platform/runtime/Render.h"
#include "ui/UIManager.h"

namespace Tillwick::App {

using Engine::Vector3;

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

DrawBox Box(const Vector3& center, const Vector3& size, const Vector3& color, const Engine::Quaternion& rotation) {
    DrawBox b;
    b.model = glm::translate(Engine::Matrix4(1.0f), center) * glm::mat4_cast(rotation) * glm::scale(Engine::Matrix4(1.0f), size);
    b.color = color;
    return b;
}

namespace {

// The hour's light: the sun the HUD dims towards evening and a sky that reddens with it.
FrameLighting Lighting(const Quillfen::UIManager* hud) {
    FrameLighting light;
    float evening = 0, sun = 1;
    Vector3 sunColor(1.0f, 0.97f, 0.9f);
    if (hud) {
        if (hud->skyboxMaterial) evening = std::clamp(hud->skyboxMaterial->GetFloat("_BlendFactor"), 0.0f, 1.0f);
        if (hud->sunlight) {
            sun = hud->sunlight->intensity;
            const Engine::Color& c = hud->sunlight->color;
            sunColor = Vector3(c.r, c.g, c.b);
        }
    }
    Vector3 daySky(0.52f, 0.72f, 0.92f), eveningSky(0.93f, 0.52f, 0.33f);
    light.sky = glm::mix(daySky, eveningSky, evening) * (1.0f - 0.35f * evening);
    light.sunColor = sunColor * sun * glm::mix(Vector3(1.0f), Vector3(1.0f, 0.7f, 0.5f), evening);
    light.ambient = 0.35f + 0.15f * sun;
    return light;
}

Vector3 GateColor(const Quillfen::Gate& gate) {
    Vector3 c = gate.isOpen ? Vector3(0.25f, 0.7f, 0.3f) : Vector3(0.8f, 0.25f, 0.2f);
    return gate.outlineShown ? glm::min(c * 1.35f + 0.1f, Vector3(1.0f)) : c;
}

// The plan view: the floor around the player, the gate and the player seen from above.
void TopDown(const Quillfen::Gate* gate, int width, int height, SceneFrame& frame) {
    frame.topDown = true;
    Engine::GameObject* body = PlayerDriver::Body();
    Vector3 player = body ? body->transform.position() : Vector3(0);
    Vector3 centre(std::round(player.x / 2) * 2, 0, std::round(player.z / 2) * 2);

    constexpr float kFloor = 24, kGrid = 2;
    frame.boxes.push_back(Box(centre + Vector3(0, -0.05f, 0), {kFloor, 0.1f, kFloor}, {0.62f, 0.6f, 0.55f}));
    for (float d = -kFloor / 2; d <= kFloor / 2 + 1e-3f; d += kGrid) {
        frame.boxes.push_back(Box(centre + Vector3(d, 0.005f, 0), {0.04f, 0.01f, kFloor}, {0.45f, 0.44f, 0.4f}));
        frame.boxes.push_back(Box(centre + Vector3(0, 0.005f, d), {kFloor, 0.01f, 0.04f}, {0.45f, 0.44f, 0.4f}));
    }

    if (gate) {
        const Engine::Transform& t = gate->transform();
        frame.boxes.push_back(Box(t.position() + t.rotation() * Vector3(0, 1.25f, 0), {3.0f, 2.5f, 0.3f}, GateColor(*gate), t.rotation()));
        frame.labels.push_back({t.position() + Vector3(0, 2.6f, -0.6f), gate->isOpen ? "Gate (open)" : "Gate (closed)"});
    }
    if (body) {
        Engine::Quaternion heading = Engine::EulerDegrees({0, body->transform.eulerAngles().y, 0});
        frame.boxes.push_back(Box(player + Vector3(0, 0.9f, 0), {0.6f, 1.8f, 0.6f}, {0.2f, 0.35f, 0.8f}, heading));
        frame.boxes.push_back(Box(player + heading * Vector3(0, 1.7f, 0.5f), {0.2f, 0.2f, 0.6f}, {0.95f, 0.85f, 0.3f}, heading));
        frame.labels.push_back({player + Vector3(0, 1.9f, -0.7f), "You"});
    }

    // From above, the top of the screen towards the store's forward (+z).
    Engine::Quaternion down = Engine::EulerDegrees({90, 0, 0});
    Vector3 eye = player + Vector3(0, 16, 0);
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
    frame.viewProjection = glm::perspective(glm::radians(50.0f), aspect, 0.1f, 100.0f) * ViewFrom(eye, down);
}

// Through the player's eye, with the live camera's lens.
void FirstPerson(const Quillfen::ShopManager* shop, int width, int height, SceneFrame& frame) {
    Engine::Transform* eye = PlayerDriver::Eye();
    const Engine::Camera* lens = shop ? shop->virtualCam : nullptr;
    float fov = lens ? lens->fieldOfView : 60.0f;
    float nearClip = lens ? lens->nearClip : 0.05f, farClip = lens ? lens->farClip : 500.0f;
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
    Engine::Matrix4 view = eye ? ViewFrom(eye->position(), eye->rotation()) : Engine::Matrix4(1.0f);
    frame.viewProjection = glm::perspective(glm::radians(fov), aspect, nearClip, farClip) * view;
}

}  // namespace

SceneFrame BuildSceneFrame(int width, int height) {
    SceneFrame frame;
    frame.light = Lighting(Quillfen::UIManager::Instance());
    auto* shop = Quillfen::ShopManager::Instance();
    Engine::Runtime* rt = Engine::Runtime::CurrentOrNull();
    if (rt && CollectColliderBoxes(*rt, PlayerDriver::Body(), frame.boxes)) {
        FirstPerson(shop, width, height, frame);
    } else {
        frame.boxes.clear();
        TopDown(shop ? shop->shopGate : nullptr, width, height, frame);
    }
    return frame;
}

}  // namespace Tillwick::App
