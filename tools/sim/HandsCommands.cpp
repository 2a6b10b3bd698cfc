// Console commands and state of the player's hands: aim at an object or along a direction,
// press the hands' buttons, hold and release the action button, walk to a point; `state`
// shows where the player stands, what is aimed at and held, the prompt and the buttons.
#include <cmath>
#include <cstdio>

#include "catalogue/ItemManager.h"
#include "interaction/InteractionSystem.h"
#include "interaction/PlayerInteractionController.h"
#include "interaction/PlayerTouchControls.h"
#include "logistics/Box.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "scene/world/StoreWorld.h"
#include "scene/world/WorldReport.h"
#include "shelving/Rack.h"
#include "shelving/Shelf.h"
#include "tools/sim/Console.h"
#include "ui/UIManager.h"

namespace Tillwick::Sim {

using namespace Quillfen;
using Engine::Vector3;
using nlohmann::ordered_json;

namespace {

// Looked up afresh on each call instead of being kept. Null both when the scene has no player and
// when the player lacks the component, so callers test the result before using it.
PlayerInteractionController* Hands(SimGame& game) {
    Engine::GameObject* player = game.scene().player;
    return player ? player->GetComponent<PlayerInteractionController>() : nullptr;
}

// Follows the same contract as Hands(): null means there is no body to steer, and LookAlong, Walk
// and HandsState each check for it.
Engine::FirstPersonController* Body(SimGame& game) {
    Engine::GameObject* player = game.scene().player;
    return player ? player->GetComponent<Engine::FirstPersonController>() : nullptr;
}

// Keeps three decimals, so float noise does not show up in `state`: 1.23456 becomes 1234.56,
// rounds to 1235 and comes out as 1.235.
double Rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

// The name the console knows an aimable object by.
std::string NameOf(const Interactable* target) {
    // An empty name stands for "nothing": Aim turns it into a message, and `state` prints it as it
    // is for aim and held.
    if (!target) return "";
    if (const auto* box = dynamic_cast<const Box*>(target)) return ObjectName{"box", box->boxId, {}}.ToString();
    if (const auto* rack = dynamic_cast<const Rack*>(target)) return ObjectName{"rack", rack->rackId, {}}.ToString();
    // Gives the path of a shelf from its rack down. The side, if there is one, comes before the
    // shelf, and a shelf without a rack has no name.
    auto shelfName = [](const Shelf* shelf) -> std::string {
        if (!shelf || !shelf->rack) return "";
        std::vector<std::string> parts;
        const auto* sales = dynamic_cast<const RackProduction*>(shelf->rack);
        // The shelf index is counted within the shelf's own rack object, so on a Double rack the
        // index alone would not tell the halves apart. The side is added for that, and for that
        // variation only.
        if (sales && sales->variationType == VariationType::Double) parts.push_back(shelf->rack->IsLeftHalf() ? "left" : "right");
        // The index is the shelf's place in its rack's list, counted from 0, so the third shelf is
        // called shelf2. Sales and storage racks keep separate lists, hence the two loops.
        int index = 0;
        if (sales)
            for (std::size_t i = 0; i < sales->shelves.size(); ++i)
                if (sales->shelves[i] == shelf) index = static_cast<int>(i);
        if (const auto* storage = dynamic_cast<const RackStorage*>(shelf->rack))
            for (std::size_t i = 0; i < storage->shelves.size(); ++i)
                if (storage->shelves[i] == shelf) index = static_cast<int>(i);
        parts.push_back("shelf" + std::to_string(index));
        return ObjectName{"rack", shelf->rack->rackId, parts}.ToString();
    };
    if (const auto* shelf = dynamic_cast<const Shelf*>(target)) return shelfName(shelf);
    if (const auto* tag = dynamic_cast<const PriceTag*>(target)) {
        // The tag's shelf is found by climbing its parents. The result is the shelf's name plus
        // "/tag", the same form that FindTarget takes apart again.
        const auto* shelf = tag->gameObject()->GetComponentInParent<Shelf>();
        return shelfName(shelf) + "/tag";
    }
    // Whatever is none of the kinds above goes by its scene name, which FindTarget can look for
    // among the store's objects.
    return target->gameObject()->name;
}

// The middle of what the ray should meet: the object's collider, else its position.
bool AimPoint(Engine::GameObject* object, Vector3& point) {
    // Returns false only for a null object, and then leaves `point` untouched.
    if (!object) return false;
    // An object's position may lie at its edge or foot, where a ray could miss it, so the middle
    // of the collider's bounds is preferred: bounds from y 0 to y 2 give y 1.
    if (auto* collider = object->GetComponentInChildren<Engine::Collider>()) {
        const Engine::Bounds b = collider->bounds();
        point = (b.min + b.max) * 0.5f;
        return true;
    }
    point = object->transform.position();
    return true;
}

// An object the console can name: KIND#N, KIND#N/.../tag for a shelf's price tag, or a
// fixture or point of the store by name.
Engine::GameObject* FindTarget(Console& console, SimGame& game, const std::string& text, std::string& error) {
    std::string name = text;
    // The length must exceed 4, so that a bare "/tag" is not cut down to an empty name.
    // "rack#3/shelf1/tag" is shortened to "rack#3/shelf1" and the tag is remembered for later.
    const bool tag = name.size() > 4 && name.compare(name.size() - 4, 4, "/tag") == 0;
    if (tag) name.resize(name.size() - 4);
    // Text that parses as an object name is settled here: if no such object is found, it is not
    // tried as a fixture's name afterwards.
    if (ObjectName::Parse(name)) {
        auto* found = console.Find<Engine::Component>(game, name, error);
        if (!found) return nullptr;
        if (tag) {
            // Only a ShelfProduct has a price tag to hand out, so "box#4/tag" ends in this error
            // even when box 4 exists.
            auto* shelf = dynamic_cast<ShelfProduct*>(found);
            if (!shelf || !shelf->priceTag) {
                error = "'" + name + "' has no price tag";
                return nullptr;
            }
            return shelf->priceTag->gameObject();
        }
        return found->gameObject();
    }
    // The search uses the text as typed, not the shortened name, so a fixture whose own name ends
    // in "/tag" is still looked for in full. Without a store the error below applies.
    if (StoreWorld* world = game.scene().store)
        if (Engine::GameObject* o = FindLoosely(*world, text)) return o;
    error = "no object named '" + text + "'";
    return nullptr;
}

// Turns the body and pitches the eye so the camera looks along `direction`.
void LookAlong(SimGame& game, const Vector3& direction) {
    Engine::FirstPersonController* body = Body(game);
    // A vector this short has no usable direction, and normalizing it would divide by almost zero.
    if (!body || glm::length(direction) < 1e-6f) return;
    const Vector3 d = glm::normalize(direction);
    // Yaw is 0 along +z and grows towards +x, so (1, 0, 0) gives 90. Pitch is positive downwards:
    // (0, -1, 1) gives 45.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    // Takes the short way round. For a wanted yaw of -170 and a body at 170, the difference is
    // -340; adding 540 gives 200, the remainder by 360 is 200, and less 180 the turn is 20 degrees
    // instead of -340.
    float turn = std::fmod(yaw - body->yaw() + 540.0f, 360.0f) - 180.0f;
    // Dividing by the rotation speed converts degrees into look input: a turn of 20 at speed 2
    // goes in as 10. A speed of 0 is replaced by 1 so that the division stays finite.
    const float speed = body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f;
    body->AddLookInput(Engine::Vector2(turn / speed, 0));
    // The turn is given as input and gets a frame to be taken up, while the pitch is set outright
    // only after that.
    game.Frames(1);
    body->SetLookPitch(pitch);
    game.Frames(2);  // the hands aim after the camera has moved
}

CommandResult Aim(Console& console, SimGame& game, const CommandArgs& args) {
    PlayerInteractionController* hands = Hands(game);
    // The camera is required as well as the controller, because the direction to an object is
    // measured from it.
    if (!hands || !hands->cam) return CommandResult::Error("the player is not in the store");
    Vector3 direction(0);
    if (args.size() == 3) {
        // Only the proportions of the three numbers matter, since LookAlong normalizes them: "0 0
        // 5" and "0 0 1" look the same way.
        for (int i = 0; i < 3; ++i) {
            double v = 0;
            if (!ParseDouble(args[static_cast<std::size_t>(i)], v) || std::fabs(v) > 1e4) return CommandResult::Error("expects an object or DX DY DZ");
            direction[i] = static_cast<float>(v);
        }
    } else if (args.size() == 1) {
        std::string error;
        Engine::GameObject* target = FindTarget(console, game, args[0], error);
        if (!target) return CommandResult::Error(error);
        Vector3 point(0);
        // The returned flag can be ignored: `target` is not null here, so `point` is set in either
        // branch.
        AimPoint(target, point);
        // Measured from the camera and not from the body, whose origin need not be at eye height;
        // otherwise near objects would be aimed at too high or too low.
        direction = point - hands->cam->position();
    } else {
        return CommandResult::Error("expects an object or DX DY DZ");
    }
    // Reached when zeros are typed or when the camera sits exactly on the point. LookAlong would
    // return without turning, and the old aim would be reported as the new one.
    if (glm::length(direction) < 1e-6f) return CommandResult::Error("direction must not be zero");
    LookAlong(game, direction);
    // Read after LookAlong has run its frames. The answer is what is in view now, which can differ
    // from the object asked for, for instance when something stands in between; that still counts
    // as success.
    InteractionSystem* is = InteractionSystem::Instance();
    const std::string aimed = is ? NameOf(is->InView()) : "";
    return CommandResult::Ok(aimed.empty() ? "nothing aimed at" : aimed);
}

CommandResult Press(SimGame& game, const CommandArgs& args) {
    if (args.size() != 1) return CommandResult::Error("expects one of pick place takeback drop throw open close trash price rotate-left rotate-right sell cancel action");
    InteractionSystem* is = InteractionSystem::Instance();
    if (!is) return CommandResult::Error("no interaction system");
    const std::string& b = args[0];
    OperationResult r;
    if (b == "pick")
        r = is->PickUpClicked();
    else if (b == "place")
        r = is->IsHolding(InteractionType::Rack) ? is->RackPlaceClicked() : is->PlaceClicked();
    else if (b == "takeback")
        r = is->PickClicked();
    else if (b == "drop" || b == "throw")
        r = is->DropClicked();
    else if (b == "open")
        r = is->OpenClicked();
    else if (b == "close")
        r = is->CloseClicked();
    else if (b == "trash")
        r = is->TrashClicked();
    else if (b == "price")
        r = is->PriceTagClicked(is->InView(), false);
    else if (b == "rotate-left")
        r = is->RotateLeftClicked();
    else if (b == "rotate-right")
        r = is->RotateRightClicked();
    else if (b == "sell")
        r = is->SellRackPressed();
    else if (b == "cancel")
        r = is->RackCancelPlaceClicked();
    else if (b == "action")
        r = is->ActionClicked();
    else
        return CommandResult::Error("no button '" + b + "'");
    // The frame lets the game act on the press before the next command. The text printed is that
    // of the press itself, whether or not it succeeded; only an unknown button or a missing system
    // makes the command an error.
    game.Frames(1);
    return CommandResult::Ok(r.Describe());
}

CommandResult Hold(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    PlayerTouchControls* touch = PlayerTouchControls::Instance();
    if (!touch) return CommandResult::Error("no touch controls");
    // Hold and release must alternate. A second press is refused, so that it cannot restart the
    // timing of the one in progress.
    if (touch->actionButton.isPressed) return CommandResult::Error("the action button is held already");
    // The press is stamped with the game's own time and not the wall clock, as simulated frames
    // may run faster or slower than real time. The button stays down across later commands until
    // `release`.
    touch->actionButton.OnPointerDown(game.runtime().time().time);
    game.Frames(1);
    return CommandResult::Ok();
}

CommandResult Release(SimGame& game, const CommandArgs& args) {
    if (!args.empty()) return CommandResult::Error("takes no arguments");
    PlayerTouchControls* touch = PlayerTouchControls::Instance();
    if (!touch) return CommandResult::Error("no touch controls");
    // The counterpart of the check in Hold: a release without a press is reported and not passed
    // on to the button.
    if (!touch->actionButton.isPressed) return CommandResult::Error("the action button is not held");
    touch->actionButton.OnPointerUp();
    game.Frames(1);
    return CommandResult::Ok();
}

// Walks the body towards the point through its controller, steering each frame, for at
// most 30 game seconds; says where it stopped.
CommandResult Walk(Console& console, SimGame& game, const CommandArgs& args) {
    if (args.size() != 1) return CommandResult::Error("expects a point or object");
    Engine::FirstPersonController* body = Body(game);
    if (!body) return CommandResult::Error("the player is not in the store");
    std::string error;
    Engine::GameObject* target = FindTarget(console, game, args[0], error);
    if (!target) return CommandResult::Error(error);
    // The goal is read once, so a target that moves during the walk is not followed.
    Vector3 goal = target->transform.position();
    // A point is walked onto; a thing with a body is walked up to, within arm's length.
    const bool solid = target->GetComponentInChildren<Engine::Collider>() != nullptr;
    const float reach = solid ? 1.5f : 0.3f;
    bool arrived = false;
    Vector3 last = body->transform().position();
    int stuck = 0;
    // At 60 frames a second, 1800 frames make up the 30 seconds.
    for (int frame = 0; frame < 30 * 60; ++frame) {
        const Vector3 at = body->transform().position();
        // A move of less than 0.0001 in a frame counts as standing still, and a larger one resets
        // the count. The first pass compares the position with itself, so the count starts at 1
        // before any input has been given.
        stuck = glm::length(at - last) < 1e-4f ? stuck + 1 : 0;
        last = at;
        // After 31 still frames in a row the body is taken to be blocked. The stop is accepted
        // within 1.5 even for a bare point whose reach is 0.3: blocked 1.2 away counts as arrived,
        // blocked 2 away does not.
        if (stuck > 30) {
            // Against the fixture that stands on the point: as close as the body gets.
            arrived = glm::length(Vector3(goal.x - at.x, 0, goal.z - at.z)) <= 1.5f;
            break;
        }
        // Height is left out, so a point above the floor is reached by standing below it: from the
        // origin, a goal at (3, 2, 4) is 5 away.
        Vector3 to(goal.x - at.x, 0, goal.z - at.z);
        const float distance = glm::length(to);
        if (distance <= reach) {
            arrived = true;
            break;
        }
        // The stick in the body's own frame: forward along its yaw.
        const float yaw = glm::radians(body->yaw());
        // Uses the same yaw convention as LookAlong. At yaw 90, forward is +x and right is -z.
        const Vector3 forward(std::sin(yaw), 0, std::cos(yaw));
        const Vector3 right(std::cos(yaw), 0, -std::sin(yaw));
        // The body is not turned during the walk; the way to the goal is split into sideways and
        // forward parts instead. At yaw 90 a goal 2 away along +x gives (0, 2), which is straight
        // ahead.
        Engine::Vector2 move(glm::dot(to, right), glm::dot(to, forward));
        // Slow down near the goal so a fast walk does not circle it.
        const float scale = std::min(1.0f, distance / std::max(body->MoveSpeed * game.runtime().time().fixedDeltaTime * 4, 0.01f));
        // Normalizing cannot divide by zero, since the loop has already ended within `reach`. The
        // stick is full until four fixed steps of travel remain: speed 10 and a step of 0.02 give
        // 0.8, so at 0.4 away it is at half. The floor of 0.01 covers a speed of zero.
        move = glm::normalize(move) * scale;
        body->SetMoveInput(move);
        game.Frames(1);
    }
    // The stick is let go however the loop ended, so that no input from the walk carries over into
    // later commands. The position is read only after the frame that applies this.
    body->SetMoveInput(Engine::Vector2(0));
    game.Frames(1);
    const Vector3 at = body->transform().position();
    char where[64];
    // The write is limited to the buffer's size, so large coordinates are cut off and cannot
    // overrun it.
    std::snprintf(where, sizeof where, "at %.2f %.2f", at.x, at.z);
    return arrived ? CommandResult::Ok(std::string("arrived ") + where) : CommandResult::Error(std::string("stopped short ") + where);
}

void HandsState(SimGame& game, ordered_json& s) {
    PlayerInteractionController* hands = Hands(game);
    InteractionSystem* is = InteractionSystem::Instance();
    // Without a player or an interaction system the "hands" key is missing altogether, not empty.
    if (!hands || !is) return;
    ordered_json h;
    // The player is not null here, because `hands` was taken from it.
    const Vector3 p = game.scene().player->transform.position();
    h["position"] = {Rounded(p.x), Rounded(p.y), Rounded(p.z)};
    if (Engine::FirstPersonController* body = Body(game)) {
        h["yaw"] = Rounded(body->yaw());
        h["pitch"] = Rounded(body->lookPitch());
    }
    h["aim"] = NameOf(is->InView());
    h["held"] = NameOf(is->Picked());
    // The rack's details are present only while one is held. Depth is the holder's local z, or 0
    // without a holder.
    if (hands->isRackInHold) {
        h["rack"] = {{"depth", Rounded(hands->RackHolder ? hands->RackHolder->transform.localPosition().z : 0)},
                     {"yaw", Rounded(hands->RackYRot)},
                     {"look", hands->rackMaterial == PlayerInteractionController::RackLook::Red ? "red" : "green"},
                     {"new", hands->isNewRack}};
    }
    if (is->RackHoldRunning()) h["rackHold"] = Rounded(is->rackHoldFill);
    UIManager* hud = UIManager::Instance();
    if (hud) {
        h["prompt"] = hud->toastVisible ? std::string(TermName(hud->toastTerm)) : "";
        ordered_json buttons = ordered_json::array();
        // The first pair spells out its type so that the shorter ones after it can take the same
        // type. Only the button's own active flag is read, not that of its parents.
        for (auto [name, o] : {std::pair<const char*, Engine::GameObject*>{"Throw", hud->ThrowButton}, {"Open", hud->OpenButton}, {"Close", hud->CloseButton}})
            if (o && o->activeSelf()) buttons.push_back(name);
        if (hud->SellRackPanel && hud->SellRackPanel->activeSelf()) buttons.push_back("SellRack");
        h["buttons"] = std::move(buttons);
    }
    s["hands"] = std::move(h);
}

// Aim and Walk need the console to resolve names, so they are wrapped in lambdas that keep a
// reference to it; the console must therefore outlive its commands. The others already have the
// handler's signature.
void RegisterHandsCommands(Console& console) {
    console.Register({"hands", "aim", "OBJECT|DX DY DZ", "turns the player to look at the object (box#N, rack#N/shelfK, rack#N/shelfK/tag, a fixture) or along a direction; prints what is aimed at",
                      [&console](SimGame& game, const CommandArgs& args) { return Aim(console, game, args); }});
    console.Register({"hands", "press", "BUTTON", "presses a button of the hands: pick place takeback drop throw open close trash price rotate-left rotate-right sell (twice: offer, confirm) cancel action", Press});
    console.Register({"hands", "hold", "", "presses the action button and keeps it down (it repeats while stocking)", Hold});
    console.Register({"hands", "release", "", "lets the action button go", Release});
    console.Register({"hands", "walk", "POINT", "walks the player to a named point or object through its controller",
                      [&console](SimGame& game, const CommandArgs& args) { return Walk(console, game, args); }});
    console.AddStatePart(HandsState);
}

const ConsoleSection handsSection{45, "hands", RegisterHandsCommands};

}  // namespace

}  // namespace Tillwick::Sim
