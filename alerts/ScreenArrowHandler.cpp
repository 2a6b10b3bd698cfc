// The screen-edge arrow and the world markers' motion.
#include "alerts/ScreenArrowHandler.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/CameraRig.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "ui/UIManager.h"

namespace Tillwick::Quillfen {

using Engine::Vector2;
using Engine::Vector3;

// Walks from the screen's centre towards the point and stops near the edge. On a 1920x1080 screen
// with offset 20, a point at (2500, 540) gives direction (1, 0), angle 0 and an anchored position
// of (940, 0).
ArrowPlacement PlaceScreenArrow(Vector3 p, Vector2 screen, float offset) {
    ArrowPlacement out;
    // Behind the camera the projection mirrors through the centre; undo it so the arrow
    // points the way the player has to turn.
    if (p.z < 0) {
        p.x = -p.x;
        p.y = -p.y;
    }
    // Points exactly on the border count as on screen. The angle and position then keep their
    // defaults, so callers must check onScreen before using them.
    if (p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y) {
        out.onScreen = true;
        return out;
    }
    const Vector2 centre(std::floor(screen.x / 2), std::floor(screen.y / 2));
    Vector2 direction = Vector2(p.x, p.y) - centre;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    direction = length > 1e-5f ? direction / length : Vector2(0);
    out.angleDegrees = std::atan2(direction.y, direction.x) * 57.2957795f;
    // The reach is half the width whatever the direction, so steep directions overshoot and the
    // clamps pull them back: straight up at 1920x1080 gives y 1480, cut to 1060. Only the position
    // is clamped, the angle is not. std::clamp needs ordered bounds, so both screen sides must be
    // at least twice the offset.
    Vector2 at = centre + direction * (screen.x / 2 - offset);
    at.x = std::clamp(at.x, offset, screen.x - offset);
    at.y = std::clamp(at.y, offset, screen.y - offset);
    out.anchoredPosition = at - centre;
    return out;
}

Vector3 WorldToScreenPoint(const Vector3& world, const Vector3& eye, const Engine::Quaternion& rotation, float fov, Vector2 screen) {
    const Vector3 local = glm::inverse(rotation) * (world - eye);  // x right, y up, z forward
    const float depth = local.z;
    const float tanHalf = std::tan(fov * 0.5f * 0.0174532925f);
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    // Keeps the depth's sign, so points behind come out mirrored, which PlaceScreenArrow expects;
    // only a depth near zero is replaced, to avoid dividing by it.
    const float d = std::fabs(depth) > 1e-6f ? depth : 1e-6f;
    const float nx = local.x / (d * tanHalf * aspect);
    const float ny = local.y / (d * tanHalf);
    // With a 90 degree field of view at 1920x1080, a local point (0, 5, 10) has ny 0.5 and lands
    // at (960, 810).
    return Vector3((nx + 1) * 0.5f * screen.x, (ny + 1) * 0.5f * screen.y, depth);
}

void ScreenArrowHandler::Awake() {
    if (!_screenPointingArrow && !gameObject()->children().empty())
        _screenPointingArrow = gameObject()->children().front()->GetComponent<Engine::RectTransform>();
    const Vector2 size = ScreenSize();
    _screenCentre = Vector2(size.x / 2, size.y / 2);
    // Scale zero hides the arrow until PointTowards or SetEnableUIArrow grows it.
    if (_screenPointingArrow) _screenPointingArrow->gameObject()->transform.SetLocalScale(Vector3(0));
}

Vector2 ScreenArrowHandler::ScreenSize() const {
    const auto& app = runtime().services().app;
    return Vector2(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
}

float ScreenArrowHandler::ArrowScale() const {
    return _screenPointingArrow ? _screenPointingArrow->gameObject()->transform.localScale().x : 0.0f;
}

bool ScreenArrowHandler::ArrowObjectActive() const { return _screenPointingArrow && _screenPointingArrow->gameObject()->activeSelf(); }

void ScreenArrowHandler::PointTowards(Engine::Transform* target) {
    // Stored even when there is no arrow; a null target makes the next PlaceArrow switch the arrow
    // off.
    _currPointTowards = target ? target->gameObject() : nullptr;
    if (!_screenPointingArrow) return;
    Engine::GameObject* arrow = _screenPointingArrow->gameObject();
    arrow->SetActive(true);
    // A tween still running would overwrite the scale set next.
    Engine::Tweens::Kill(arrow);
    arrow->transform.SetLocalScale(Vector3(0));
    Engine::Tweens::Scale(arrow->transform, 1.0f, 0.25f);
    // Marking it visible already keeps PlaceArrow from starting a second grow, and lets it shrink
    // the arrow if the target is in view.
    showArrow = screenArrowIsVisible = true;
}

void ScreenArrowHandler::SetEnableUIArrow(bool enable) {
    if (!_screenPointingArrow) return;
    Engine::Transform& t = _screenPointingArrow->gameObject()->transform;
    Engine::Tweens::Kill(t.gameObject());
    if (enable) {
        Engine::Tweens::Scale(t, 1.0f, 0.3f);
    } else {
        t.SetLocalScale(Vector3(0));
    }
    // The target is kept, so enabling again resumes pointing at it.
    showArrow = enable;
}

void ScreenArrowHandler::Update() {
    if (!showArrow || !_screenPointingArrow) return;
    PlaceArrow();
    // PlaceArrow clears showArrow when the target is gone.
    if (!showArrow) return;
    const UIManager* hud = UIManager::Instance();
    // A full-screen panel hides the arrow through its active state, leaving scale and flags
    // untouched for when the panel closes.
    _screenPointingArrow->gameObject()->SetActive(!(hud && hud->fullScreenUIVisible));
}

void ScreenArrowHandler::PlaceArrow() {
    Engine::Transform& arrow = _screenPointingArrow->gameObject()->transform;
    Engine::GameObject* target = _currPointTowards.Get();
    if (!target || !target->activeInHierarchy()) {
        showArrow = false;
        Engine::Tweens::Kill(arrow.gameObject());
        arrow.SetLocalScale(Vector3(0));
        screenArrowIsVisible = false;
        return;
    }
    // Without a camera there is nothing to project through, so the arrow stays as it was.
    if (!brain) return;
    const Engine::CameraPose& view = brain->output();
    // Projected in screen pixels, placed in canvas units: the canvas is drawn scaled to the
    // window and the player's UI scale, and the arrow is one of its widgets.
    const Vector2 screen = ScreenSize();
    const Engine::UICanvas* canvas = gameObject()->GetComponentInParent<Engine::UICanvas>();
    const float perUnit = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.0f;
    Vector3 seen = WorldToScreenPoint(target->transform.position(), view.position, view.rotation, view.fieldOfView, screen);
    // Depth is not scaled, as only its sign matters. At scale factor 2, 1920x1080 pixels become
    // 960x540 units.
    seen.x /= perUnit;
    seen.y /= perUnit;
    const ArrowPlacement placed = PlaceScreenArrow(seen, screen / perUnit, offset);
    if (placed.onScreen) {
        // The flag starts the tween only on the change; restarting it every frame would keep it
        // from finishing on time.
        if (screenArrowIsVisible) {
            screenArrowIsVisible = false;
            Engine::Tweens::Kill(arrow.gameObject());
            Engine::Tweens::Scale(arrow, 0.0f, 0.3f);
        }
        return;
    }
    if (!screenArrowIsVisible) {
        screenArrowIsVisible = true;
        Engine::Tweens::Kill(arrow.gameObject());
        Engine::Tweens::Scale(arrow, 1.0f, 0.25f);
    }
    arrowAngle = placed.angleDegrees;
    arrow.SetLocalEulerAngles(Vector3(0, 0, placed.angleDegrees));
    // The canvas counts y downwards; the placement counts it up, as the screen does.
    _screenPointingArrow->anchoredPosition = Vector2(placed.anchoredPosition.x, -placed.anchoredPosition.y);
}

void ArrowAnimateObject::Start() { initialPosition = transform().position(); }

void ArrowAnimateObject::Update() {
    const float dt = runtime().time().deltaTime;
    transform().Rotate(rotationAxis, rotationSpeed * dt);
    Vector3 p = transform().position();
    // Height is computed from the starting height rather than added to the current one, so the bob
    // never drifts. The defaults swing 0.3 either way about every 1.26 seconds.
    p.y = initialPosition.y + yoyoAmplitude * std::sin(static_cast<float>(runtime().time().time) * yoyoFrequency);
    transform().SetPosition(p);
}

}  // namespace Tillwick::Quillfen
