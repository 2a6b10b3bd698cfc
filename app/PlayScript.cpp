// A person's play, step by step.
#include "app/PlayScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <cstdio>
#include <sstream>

#include "alerts/AlertSystem.h"
#include "app/Hud.h"
#include "app/PlayerDriver.h"
#include "autoplay/RegisterPress.h"
#include "checkout/CashCounter.h"
#include "checkout/CheckoutItem.h"
#include "checkout/CheckoutPanel.h"
#include "checkout/CounterTaps.h"
#include "core/AlertName.h"
#include "shelving/Rack.h"
#include "shelving/RackManager.h"
#include "shelving/Shelf.h"
#include "interaction/Gate.h"
#include "interaction/Interactable.h"
#include "interaction/InteractionSystem.h"
#include "logistics/BoxManager.h"
#include "logistics/ProductBox.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"
#include "scene/world/WorldReport.h"
#include "store/DayClock.h"
#include "ui/UIManager.h"

namespace Tillwick::App {

using Engine::GameObject;
using Engine::Vector3;

namespace {

// How many arguments each verb takes (at least, at most).
const std::map<std::string, std::pair<int, int>> kVerbs = {
    {"click", {1, 1}}, {"touch", {1, 1}}, {"press", {2, 2}}, {"slide", {2, 2}}, {"catch", {0, 0}},
    {"look", {1, 1}},  {"turn", {3, 3}},  {"walk", {1, 2}},  {"tap", {1, 1}},   {"key", {2, 2}},   {"hold", {2, 2}},
    {"serve", {1, 2}}, {"until", {1, 3}}, {"idle", {1, 1}},  {"wait", {1, 1}},  {"expect", {1, 2}},
    {"shot", {1, 1}},
};

// The names CheckCondition lets through. Each has a branch in Evaluate; a name added here alone
// would parse and then come out false at play time, with "?" as what was seen. One that takes an
// argument must be listed in ConditionArgs too.
const char* const kConditions[] = {"step", "done", "shown", "hidden", "held", "empty-handed", "aimed", "captured",
                                   "free", "served", "at-counter", "day", "summary", "open", "paid-cash", "paid-card", "playing"};

// Takes the whole word or nothing, and refuses "inf" and "nan", which from_chars would read. The
// bound of 100000 leaves room for the longest wait CheckStep allows, 86400.
bool Number(const std::string& t, double& out) {
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out) && std::abs(out) <= 100000;
}

// A condition's own arguments, and the seconds an `until` waits at most (the last argument
// when it is a number and the condition takes fewer).
int ConditionArgs(const std::string& name) {
    static const char* const withOne[] = {"step", "done", "shown", "hidden", "aimed", "served", "day", "paid-cash", "paid-card"};
    // The answer is 1 for a listed name and 0 for the others. CheckCondition and the `until` step
    // both count from it, so they agree on which word is the time limit.
    return std::find_if(std::begin(withOne), std::end(withOne), [&](const char* n) { return name == n; }) != std::end(withOne) ? 1 : 0;
}

// Checks a condition whose name stands at args[from]; returns nothing when it is well formed, else
// the complaint.
std::optional<std::string> CheckCondition(const std::vector<std::string>& args, std::size_t from, bool timeoutAllowed) {
    if (from >= args.size()) return "needs a condition";
    const std::string& name = args[from];
    if (std::find_if(std::begin(kConditions), std::end(kConditions), [&](const char* n) { return name == n; }) == std::end(kConditions))
        return "no condition \"" + name + "\"";
    // `need` is the length of the list without a time limit. For "served 3 60" it is 0 + 1 + 1 =
    // 2, so the third word, 60, is read as the limit; for "held 10" it is 1, and 10 is the limit.
    const std::size_t need = from + 1 + static_cast<std::size_t>(ConditionArgs(name));
    if (args.size() < need) return "\"" + name + "\" needs an argument";
    // Step names are checked while the script is parsed because Evaluate takes the value out of
    // AlertNameFrom for "done" without looking whether there is one.
    if (name == "step" || name == "done")
        if (!Quillfen::AlertNameFrom(args[from + 1])) return "no tutorial step \"" + args[from + 1] + "\"";
    double seconds = 0;
    if (args.size() == need) return std::nullopt;
    // One word over is accepted only where a limit makes sense, that is for `until`, and it must
    // be a number above zero.
    if (args.size() == need + 1 && timeoutAllowed && Number(args[need], seconds) && seconds > 0) return std::nullopt;
    return "too many arguments";
}

// Checks a step completely before anything is played. Step and the methods under it index `args`
// and turn words into numbers without checking again, so a rule loosened here has to be caught
// there.
std::optional<std::string> CheckStep(const PlayStep& s) {
    auto verb = kVerbs.find(s.verb);
    if (verb == kVerbs.end()) return "no step \"" + s.verb + "\"";
    // `until` and `expect` leave before the count check, since how many words they take depends on
    // the condition and not on the table.
    if (s.verb == "until" || s.verb == "expect") return CheckCondition(s.args, 0, s.verb == "until");
    const int n = static_cast<int>(s.args.size());
    if (n < verb->second.first || n > verb->second.second) return "wrong number of arguments";
    double v = 0;
    // The name is looked up again when the step is played; an unknown one stops the script here,
    // with its line, instead of in the middle of a run.
    if (s.verb == "tap" || s.verb == "key" || s.verb == "hold")
        if (SDL_GetScancodeFromName(s.args[0].c_str()) == SDL_SCANCODE_UNKNOWN) return "\"" + s.args[0] + "\" is not a key";
    if (s.verb == "key" && s.args[1] != "down" && s.args[1] != "up") return "key needs down or up";
    if ((s.verb == "hold" || s.verb == "press") && (!Number(s.args[1], v) || v <= 0 || v > 60)) return "needs seconds, up to 60";
    if (s.verb == "slide" && (!Number(s.args[1], v) || v < 0 || v > 1)) return "needs a fraction of the slider, 0 to 1";
    if ((s.verb == "idle" || s.verb == "wait") && (!Number(s.args[0], v) || v <= 0 || v > 86400)) return "needs game seconds";
    // `v` is reused for the three numbers and ends up holding the third, the seconds. These must
    // be above zero because the turn divides by them; DX and DY may have either sign.
    if (s.verb == "turn" && (!Number(s.args[0], v) || !Number(s.args[1], v) || !Number(s.args[2], v) || v <= 0 || v > 60))
        return "needs the mouse's DX DY in pixels and the seconds it takes";
    if (s.verb == "walk" && n == 2 && (!Number(s.args[1], v) || v <= 0 || v > 20)) return "needs a reach in metres";
    if (s.verb == "serve") {
        // Only whole numbers from 1 to 500 pass, so 2.5 is refused, and the later cast to int
        // loses nothing.
        if (s.args[0] != "day" && (!Number(s.args[0], v) || v < 1 || v > 500 || v != std::floor(v)))
            return "needs a number of customers, or day";
        if (n == 2 && s.args[1] != "cash" && s.args[1] != "card" && s.args[1] != "any") return "pays by cash, card or any";
    }
    return std::nullopt;
}

// --- What the player looks at ---

GameObject* Widget(const Quillfen::GameScene& scene, const std::string& name) {
    // Null when there is no HUD or no canvas yet. Callers take null as "no such widget" and either
    // fail the step or treat it as not shown.
    return scene.hud && scene.hud->canvas ? scene.hud->canvas->Find(name) : nullptr;
}

// Finds a shelf by its rack's id and its place in the rack, counted from 0: "rack#3/shelf1/tag"
// sets `tag` and gives the second shelf of rack 3. Null when the text has another form or no such
// shelf exists; `tag` is written in either case.
Quillfen::ShelfProduct* ShelfOf(const std::string& text, bool& tag) {
    // rack#N/shelfK or rack#N/shelfK/tag
    tag = text.size() > 4 && text.compare(text.size() - 4, 4, "/tag") == 0;
    const std::string name = tag ? text.substr(0, text.size() - 4) : text;
    long long rack = 0, shelf = 0;
    if (std::sscanf(name.c_str(), "rack#%lld/shelf%lld", &rack, &shelf) != 2) return nullptr;
    auto* racks = Quillfen::RackManager::Instance();
    if (!racks) return nullptr;
    // The cast passes over racks of other kinds, and the place is checked against the rack's shelf
    // count before it is used as an index.
    for (Quillfen::Rack* r : racks->allRacks)
        if (auto* sales = dynamic_cast<Quillfen::RackProduction*>(r); sales && sales->rackId == rack && shelf >= 0 &&
                                                                       shelf < static_cast<long long>(sales->shelves.size()))
            return sales->shelves[static_cast<std::size_t>(shelf)];
    return nullptr;
}

// The nearest box on the floor (not in the hands): what a player walks to when told to
// pick up a box.
GameObject* NearestBox(const Vector3& from) {
    auto* boxes = Quillfen::BoxManager::Instance();
    auto* hands = Quillfen::InteractionSystem::Instance();
    if (!boxes) return nullptr;
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (Quillfen::Box* b : boxes->boxesWeHave) {
        auto* box = dynamic_cast<Quillfen::ProductBox*>(b);
        // The box in the hands must be left out: being carried, it would tend to be the nearest
        // one and the player would be sent to what they already hold.
        if (!box || !box->gameObject()->activeInHierarchy() || (hands && hands->Picked() == box)) continue;
        const float d = glm::length(box->transform().position() - from);
        if (d < bestDistance) best = box->gameObject(), bestDistance = d;
    }
    return best;
}

// Turns a script's name into an object, trying "box", then "box#N", then a shelf or its tag, then
// a search of the store by name. Look and Walk call it every frame, so a target that moves is
// followed, and "box" means the box nearest at that moment.
GameObject* Target(const PlayView& at, const std::string& name) {
    if (name == "box") {
        Engine::Transform* eye = PlayerDriver::Eye();
        return eye ? NearestBox(eye->position()) : nullptr;
    }
    long long id = 0;
    // Once the text reads as box#N, a number no box has gives null; it does not go on to the
    // search by name.
    if (std::sscanf(name.c_str(), "box#%lld", &id) == 1) {
        if (auto* boxes = Quillfen::BoxManager::Instance())
            for (Quillfen::Box* b : boxes->boxesWeHave)
                if (b->boxId == id) return b->gameObject();
        return nullptr;
    }
    bool tag = false;
    if (Quillfen::ShelfProduct* shelf = ShelfOf(name, tag)) {
        if (!tag) return shelf->gameObject();
        // A shelf may have no price tag; the null then reads as nothing found under that name.
        return shelf->priceTag ? shelf->priceTag->gameObject() : nullptr;
    }
    return at.scene.store ? Quillfen::FindLoosely(*at.scene.store, name) : nullptr;
}

// The middle of what the eye should rest on: the object's collider, else its place.
Vector3 AimPoint(GameObject& o) {
    // The middle of the bounds is used because an object's own position may lie at its edge or
    // foot. With bounds from 0 to 2 m in height, the eye goes to 1 m.
    if (auto* collider = o.GetComponentInChildren<Engine::Collider>()) {
        const Engine::Bounds b = collider->bounds();
        return (b.min + b.max) * 0.5f;
    }
    return o.transform.position();
}

// True when the two are the same object or one lies anywhere above the other in the hierarchy.
// Both directions are walked because the hands may aim at a part of the target or at the thing the
// target is part of. Two children of one parent do not count.
bool Related(const GameObject* a, const GameObject* b) {
    for (const GameObject* p = a; p; p = p->parentObject())
        if (p == b) return true;
    for (const GameObject* p = b; p; p = p->parentObject())
        if (p == a) return true;
    return false;
}

// Null while there is no player body. Look and Walk fail their step on that, while Pixels goes on
// with a turning speed of 1.
Engine::FirstPersonController* Body() {
    GameObject* body = PlayerDriver::Body();
    return body ? body->GetComponent<Engine::FirstPersonController>() : nullptr;
}

// Where a point of the world is on the window, in pixels; false behind the eye or off screen.
bool OnScreen(const PlayView& at, const Vector3& p, float& x, float& y) {
    const Engine::Vector4 clip = at.view.viewProjection * Engine::Vector4(p, 1.0f);
    // This comes before the division: w is near zero or negative for a point beside or behind the
    // eye, and dividing by it would put such a point on the screen.
    if (clip.w <= 1e-4f) return false;
    const float nx = clip.x / clip.w, ny = clip.y / clip.w;
    // The outermost 2 percent on each side counts as off screen, so a click does not land right on
    // the window's edge.
    if (std::abs(nx) > 0.98f || std::abs(ny) > 0.98f) return false;
    x = (nx * 0.5f + 0.5f) * static_cast<float>(at.windowWidth);
    // Clip space has y upward and the window has it downward, hence the turned sign: ny = 0.5 in a
    // window 720 high gives (0.5 - 0.25) * 720 = 180.
    y = (0.5f - ny * 0.5f) * static_cast<float>(at.windowHeight);
    return true;
}

// --- The events a person's hands make ---

// The widget drawn to take presses, inside the window and where it was the frame before (a
// panel sliding in is waited for, as a person waits for it to stop).
bool Settled(const PlayView& at, const GameObject& widget, float (&last)[4], float& x, float& y) {
    // The four numbers are left, top, right and bottom. `last` must be kept by the caller between
    // frames, for that is what the new place is compared with.
    float r[4];
    if (!at.hud.DrawnForPresses(widget, r[0], r[1], r[2], r[3])) return false;
    // Compared exactly, then stored, so a widget seen at a new place is refused at least once and
    // passes on a later call that finds it unmoved.
    const bool still = std::equal(std::begin(r), std::end(r), std::begin(last));
    std::copy(std::begin(r), std::end(r), std::begin(last));
    const bool inside = r[0] >= 0 && r[1] >= 0 && r[2] <= static_cast<float>(at.windowWidth) && r[3] <= static_cast<float>(at.windowHeight);
    // The middle is written even when the answer is false; it is a point to press only when the
    // answer is true.
    x = (r[0] + r[2]) / 2, y = (r[1] + r[3]) / 2;
    return still && inside;
}

// The repeat count stays 0 from the zeroed struct, so the event reads as a first press and not as
// a key repeating.
SDL_Event KeyEvent(const PlayView& at, SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = at.windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    return e;
}

SDL_Event MouseButton(const PlayView& at, float x, float y, bool down, bool fromTouch) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = at.windowId;
    // The touch id marks a press as the echo of a finger, so that a receiver can tell it from a
    // real mouse and need not act twice.
    e.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(x));
    e.button.y = static_cast<Sint32>(std::lround(y));
    return e;
}

// A finger on a touch screen: SDL sends the finger and, for the pointer, its mouse echo.
void Finger(const PlayView& at, std::uint64_t finger, float x, float y, bool down, std::vector<SDL_Event>& out) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
    // SDL gives finger positions as a share of the window, unlike the mouse's pixels: 640 in a
    // width of 1280 becomes 0.5. The max guards the division against a window of size 0.
    e.tfinger.x = x / static_cast<float>(std::max(1, at.windowWidth));
    e.tfinger.y = y / static_cast<float>(std::max(1, at.windowHeight));
    e.tfinger.pressure = down ? 1.0f : 0.0f;
    e.tfinger.windowID = at.windowId;
    // The echo goes out before the finger event itself. Down and up need the same finger id and
    // the same point to read as one touch.
    out.push_back(MouseButton(at, x, y, down, true));
    out.push_back(e);
}

SDL_Event MouseMove(const PlayView& at, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = at.windowId;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// Brings a difference of angles into the range from -180 up to but not including 180, so the eye
// turns the short way round: 190 becomes 730, then 10, then -170. It holds for input from -540
// upward.
float Wrap180(float degrees) { return std::fmod(degrees + 540.0f, 360.0f) - 180.0f; }

// The yaw and pitch (down positive) the eye must take to look at `p`.
bool AnglesTo(const Vector3& p, float& yaw, float& pitch) {
    // Yaw 0 looks along +z and 90 along +x. The height is negated so that looking down is
    // positive: a point 1 m ahead and 1 m below gives a pitch of 45. False without an eye, or when
    // the point is at the eye and has no direction.
    Engine::Transform* eye = PlayerDriver::Eye();
    if (!eye) return false;
    const Vector3 d = p - eye->position();
    if (glm::length(d) < 1e-4f) return false;
    yaw = glm::degrees(std::atan2(d.x, d.z));
    pitch = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    return true;
}

// Mouse pixels that turn the eye by these degrees (part of the way: a hand eases in).
int Pixels(const PlayView& at, float degrees, float share) {
    const Engine::FirstPersonController* body = Body();
    // The degrees one pixel turns are the mouse setting times the controller's own speed. The
    // lower bound keeps the division below from blowing up when the setting is zero.
    const float perPixel = std::max(1e-3f, at.mouseDegreesPerPixel * (body && body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f));
    // With 20 degrees to go, a share of 0.5 and 0.12 degrees a pixel this is 10 / 0.12 = 83
    // pixels. The clamp to 400 keeps one frame's move within what a hand could do.
    const float px = degrees * share / perPixel;
    const float limit = 400;
    return static_cast<int>(std::lround(std::clamp(px, -limit, limit)));
}

// Answers whether a condition holds now and writes to `seen` what was found, whichever way it
// went. That text goes into the transcript on success and into the error on failure, so each
// branch sets it before returning.
bool Evaluate(const PlayView& at, const std::vector<std::string>& args, int paidCash, int paidCard, std::string& seen) {
    const std::string& name = args[0];
    const std::string arg = args.size() > 1 ? args[1] : "";
    auto* alerts = Quillfen::AlertSystem::Instance();
    auto* hands = Quillfen::InteractionSystem::Instance();
    auto* counter = Quillfen::CashCounter::Instance();
    auto* ui = at.scene.hud;
    double n = 0;
    // Used by the counting conditions only: served, paid-cash, paid-card and day. For the others
    // `n` has no meaning.
    Number(arg, n);
    if (name == "step") {
        seen = alerts ? std::string(Quillfen::ToString(alerts->activeAlert)) + (alerts->Presented() ? "" : " (not presented)") : "no tutorial";
        // The active step counts only once it has been presented, so a script does not run ahead
        // of what a player could have read.
        return alerts && alerts->Presented() && Quillfen::AlertNameFrom(arg) == alerts->activeAlert;
    }
    if (name == "done") {
        seen = alerts ? "at " + std::string(Quillfen::ToString(alerts->activeAlert)) : "no tutorial";
        return Quillfen::AlertSystem::IsStepCompleted(*Quillfen::AlertNameFrom(arg));
    }
    if (name == "shown" || name == "hidden") {
        GameObject* w = Widget(at.scene, arg);
        // A widget that does not exist counts as hidden.
        const bool shown = w && w->activeInHierarchy();
        seen = shown ? "shown" : "hidden";
        return shown == (name == "shown");
    }
    if (name == "held" || name == "empty-handed") {
        const bool held = hands && hands->Picked();
        seen = held ? "holding " + hands->Picked()->gameObject()->name : "empty-handed";
        // One line answers both names: with empty hands `held` is false, and for "empty-handed"
        // the right side is false too, so the two agree and the condition holds. "shown" and
        // "hidden", "captured" and "free" work the same way.
        return held == (name == "held");
    }
    if (name == "aimed") {
        GameObject* target = Target(at, arg);
        Quillfen::Interactable* aimed = hands ? hands->InView() : nullptr;
        seen = aimed ? "aiming at " + aimed->gameObject()->name : "aiming at nothing";
        // The hands may report a part of the target or its parent, which Related allows for.
        return target && aimed && Related(aimed->gameObject(), target);
    }
    if (name == "captured" || name == "free") {
        seen = at.cursorCaptured ? "cursor caught" : "cursor free";
        return at.cursorCaptured == (name == "captured");
    }
    if (name == "served") {
        seen = counter ? std::to_string(counter->customersServed) + " served" : "no counter";
        // This is the register's running total, met by any number from `n` up. The `serve` step
        // counts from its own beginning instead.
        return counter && counter->customersServed >= n;
    }
    if (name == "paid-cash" || name == "paid-card") {
        // These are the script's own tallies, raised in Serve when it confirms a payment, not
        // numbers read from the register.
        const int paid = name == "paid-cash" ? paidCash : paidCard;
        seen = std::to_string(paid) + " paid so";
        return paid >= n;
    }
    if (name == "at-counter") {
        seen = counter && counter->IsActivated() ? "at the counter" : "away from the counter";
        return counter && counter->IsActivated();
    }
    if (name == "day") {
        const auto* clock = Quillfen::DayClock::Instance();
        seen = clock ? "day " + std::to_string(clock->Summary().day) : "no clock";
        // At least day `n`, so a script that looks a little late still passes.
        return clock && clock->Summary().day >= n;
    }
    if (name == "summary") {
        const bool shown = ui && ui->panel && ui->panel->activeInHierarchy();
        seen = shown ? "summary shown" : "no summary";
        return shown;
    }
    if (name == "open") {
        seen = at.scene.gate && at.scene.gate->isOpen ? "store open" : "store closed";
        return at.scene.gate && at.scene.gate->isOpen;
    }
    if (name == "playing") {
        // Past the splash screen, with no ad card over the store.
        GameObject* splash = ui ? ui->splashScreen.Get() : nullptr;
        // An ad card is known by its close button, the same widget CloseAdCard presses.
        GameObject* card = Widget(at.scene, "AdCardCloseButton");
        const bool splashUp = splash && splash->activeInHierarchy(), cardUp = card && card->activeInHierarchy();
        seen = splashUp ? "the splash screen" : cardUp ? "an ad card" : "playing";
        return !splashUp && !cardUp;
    }
    seen = "?";
    return false;
}

// Game seconds a wait plays between two drawn frames.
constexpr double kIdleChunk = 0.5;

// Also used for pixels, fractions and counts. CheckStep has already refused words that are not
// numbers, so the result of Number is not looked at.
double Seconds(const std::string& text) {
    double v = 0;
    Number(text, v);
    return v;
}

}  // namespace

// Parses line by line and stops at the first bad one, returning nothing and leaving the reason in
// `error`. Nothing of the script is played unless all of it is well formed.
std::optional<std::vector<PlayStep>> ParsePlayScript(const std::string& text, std::string& error) {
    std::vector<PlayStep> steps;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // The line's first # cuts it only when it stands at the start or after white space, so the
        // one in "walk box#12" stays part of the name.
        if (auto hash = line.find('#'); hash != std::string::npos && (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))))
            line.resize(hash);
        std::istringstream words(line);
        PlayStep s;
        s.line = lineNumber;
        // Blank lines and lines that were all comment are dropped here, but they have been
        // counted, so the numbers in messages match the script's text.
        if (!(words >> s.verb)) continue;
        for (std::string w; words >> w;) s.args.push_back(w);
        s.text = line;
        while (!s.text.empty() && std::isspace(static_cast<unsigned char>(s.text.back()))) s.text.pop_back();
        while (!s.text.empty() && std::isspace(static_cast<unsigned char>(s.text.front()))) s.text.erase(0, 1);
        if (auto problem = CheckStep(s)) {
            error = "line " + std::to_string(lineNumber) + " \"" + s.text + "\": " + *problem;
            return std::nullopt;
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

// Runs on the game's clock, not on real time. It has a meaning only once _startedAt is set, which
// Frame does before it calls Step.
double ScriptedPlayer::Elapsed(const PlayView& at) const { return at.runtime.time().time - _startedAt; }

// Only records the message; _index and _phase stay as they are, so the script does not move on to
// the next step.
void ScriptedPlayer::Fail(const PlayStep& step, const std::string& why) {
    _error = "line " + std::to_string(step.line) + " \"" + step.text + "\": " + why;
}

// Must be the last thing a step does: it moves to the next one and clears the phase and frame
// count that steps share. The -1 tells Frame to stamp a new start time and mark the step as fresh.
void ScriptedPlayer::Finish(const PlayStep& step, const std::string& answer) {
    _transcript.push_back(step.text + (answer.empty() ? "" : ": " + answer));
    ++_index;
    _phase = 0;
    _frames = 0;
    _startedAt = -1;
}

// An ad card over the store is closed with its button as soon as it can be pressed, as a
// person does, whatever the step; true while one is up.
bool ScriptedPlayer::CloseAdCard(const PlayView& at, std::vector<SDL_Event>& out) {
    GameObject* close = Widget(at.scene, "AdCardCloseButton");
    if (!close || !close->activeInHierarchy()) {
        // The phase left 0 when the card was first seen, so its going away is noted once, and the
        // phase is made ready for the next card.
        if (_adPhase != 0) _transcript.push_back("(an ad card closed)");
        _adPhase = 0;
        return false;
    }
    // A press of the step's put down as the card came up went to the card: pressed again after.
    if (_adPhase == 0 && _phase == 2 && (_steps[_index].verb == "serve" || _steps[_index].verb == "click" || _steps[_index].verb == "touch"))
        _phase = 0;
    // 0 is a card just come up, 3 one waiting for its button to be pressable, 1 the button held
    // down, 2 let go and waiting for the card to vanish. Keeping 0 apart from 3 is what lets the
    // check above reset the step's press only once for each card.
    switch (_adPhase) {
        case 0:
        case 3:
            if (Settled(at, *close, _adRect, _adX, _adY)) {
                out.push_back(MouseButton(at, _adX, _adY, true, false));
                _adPhase = 1;
            } else if (_adPhase == 0) {
                _adPhase = 3;  // up, its button not yet pressable
            }
            return true;
        case 1:
            out.push_back(MouseButton(at, _adX, _adY, false, false));
            _adPhase = 2;
            _adFrames = 0;
            return true;
        default:
            // After 60 frames without effect it goes back to waiting for a settled button and
            // presses again; it does not fail the script.
            if (++_adFrames > 60) _adPhase = 3;  // still up: pressed again
            return true;
    }
}

// Called once a frame, it returns the events to send for it. Waits to be played and screenshots
// are not events: they are left in _idle and _screenshot.
std::vector<SDL_Event> ScriptedPlayer::Frame(const PlayView& at) {
    std::vector<SDL_Event> out;
    if (!done() && CloseAdCard(at, out)) {
        // The step waits while the card is up; its time does not run.
        if (_startedAt >= 0) _startedAt += at.runtime.time().deltaTime;
        // Serve's clock for a register that stands still is moved on as well, or a long card could
        // make the register look stuck.
        _stageSince += at.runtime.time().deltaTime;
        return out;
    }
    // Steps that finish at once run on in the same frame; one that waits holds the rest.
    for (int guard = 0; guard < 64 && !done(); ++guard) {
        const PlayStep& step = _steps[_index];
        // A negative start marks a step's first frame. _fresh is true for that one call of Step,
        // for set-up that must not be repeated.
        if (_startedAt < 0) _startedAt = at.runtime.time().time, _fresh = true;
        const std::size_t before = _index;
        const bool finished = Step(at, step, out);
        _fresh = false;
        // Any event sent ends the frame, so the next step sees what it did. Three `expect` steps
        // in a row can pass in one frame, while two taps take a frame each. A wait or a screenshot
        // asked for ends it too.
        if (!finished || failed() || _index == before || !out.empty() || _idle > 0 || !_screenshot.empty()) break;
    }
    ++_frames;
    return out;
}

// One frame of the running step; false when it waits for the next frame.
bool ScriptedPlayer::Step(const PlayView& at, const PlayStep& step, std::vector<SDL_Event>& out) {
    // Steps that last keep their place in _phase, which is 0 when they begin. Each ends through
    // Finish or Fail, or returns false to be called again next frame.
    const std::string& verb = step.verb;
    const auto& args = step.args;
    if (verb == "click" || verb == "touch") return Click(at, step, args[0], verb == "touch", out);
    if (verb == "tap") {
        const SDL_Scancode key = SDL_GetScancodeFromName(args[0].c_str());
        // Press and release leave in the same frame, and the step ends without looking for an
        // effect; a script checks that with `until` or `expect`.
        out.push_back(KeyEvent(at, key, true));
        out.push_back(KeyEvent(at, key, false));
        Finish(step, "");
        return true;
    }
    if (verb == "key") {
        // Nothing lets this key go by itself: a "down" lasts until a later step sends the "up".
        out.push_back(KeyEvent(at, SDL_GetScancodeFromName(args[0].c_str()), args[1] == "down"));
        Finish(step, "");
        return true;
    }
    if (verb == "hold") {
        const SDL_Scancode key = SDL_GetScancodeFromName(args[0].c_str());
        if (_phase == 0) {
            out.push_back(KeyEvent(at, key, true));
            _phase = 1;
            return false;
        }
        // The key goes up in the first frame at or past the time asked for, so it is held for at
        // least that long.
        if (Elapsed(at) < Seconds(args[1])) return false;
        out.push_back(KeyEvent(at, key, false));
        Finish(step, "");
        return true;
    }
    if (verb == "press" || verb == "slide") return Click(at, step, args[0], false, out);
    if (verb == "catch") {
        if (_phase == 0) {
            if (at.cursorCaptured) {
                Finish(step, "already caught");
                return true;
            }
            // A place in the store with no HUD widget on it.
            const float places[][2] = {{0.5f, 0.5f}, {0.5f, 0.35f}, {0.65f, 0.5f}, {0.35f, 0.6f}};
            // A negative x stands for "no free place found", as a real place on the window is not
            // negative.
            _fx = -1;
            for (const auto& p : places) {
                const float x = p[0] * static_cast<float>(at.windowWidth), y = p[1] * static_cast<float>(at.windowHeight);
                // A click on a widget would belong to the HUD and not catch the cursor, so the
                // first of the places that is clear is taken.
                if (!at.hud.WidgetAt(x, y)) {
                    _fx = x, _fy = y;
                    break;
                }
            }
            if (_fx < 0) {
                Fail(step, "the HUD covers the store");
                return false;
            }
            out.push_back(MouseButton(at, _fx, _fy, true, false));
            out.push_back(MouseButton(at, _fx, _fy, false, false));
            _phase = 1;
            return false;
        }
        if (at.cursorCaptured) {
            Finish(step, "cursor caught");
            return true;
        }
        if (_frames > 30) Fail(step, "the click into the store was not answered: the cursor stayed free");
        return false;
    }
    if (verb == "look") return Look(at, args[0], out);
    if (verb == "turn") {
        // The mouse moved steadily: its share of the way each frame.
        if (_fresh) _movedX = _movedY = 0;
        // The share of the time gone by, held at 1 so that a slow last frame does not turn too
        // far.
        const double t = std::min(1.0, Elapsed(at) / Seconds(args[2]));
        // The whole distance so far is rounded and only the difference is sent, so rounding does
        // not add up. For 100 pixels, thirds of the time give 33, 67 and 100, sent as 33, 34 and
        // 33.
        const int x = static_cast<int>(std::lround(Seconds(args[0]) * t)), y = static_cast<int>(std::lround(Seconds(args[1]) * t));
        if (x != _movedX || y != _movedY) out.push_back(MouseMove(at, x - _movedX, y - _movedY));
        _movedX = x, _movedY = y;
        if (t < 1) return false;
        Finish(step, "");
        return true;
    }
    // Without a reach of its own, a walk ends 1.5 m from the target.
    if (verb == "walk") return Walk(at, args[0], args.size() > 1 ? static_cast<float>(Seconds(args[1])) : 1.5f, out);
    if (verb == "serve") return Serve(at, step, out);
    if (verb == "idle") {
        // Played fast but drawn: the window shows the wait go by and stays answering.
        if (_phase == 0) _idleLeft = Seconds(args[0]), _phase = 1;
        if (_idleLeft <= 0) {
            Finish(step, "");
            return true;
        }
        // Takes the wait in pieces: 1.2 seconds go as 0.5, 0.5 and about 0.2, one piece a frame,
        // and the step ends in the frame after the last.
        _idle = std::min(_idleLeft, kIdleChunk);
        _idleLeft -= _idle;
        return false;
    }
    if (verb == "wait") {
        // Unlike `idle`, this asks for no extra time and lets the game's clock run at its own
        // pace.
        if (Elapsed(at) < Seconds(args[0])) return false;
        Finish(step, "");
        return true;
    }
    if (verb == "shot") {
        if (_phase == 0) {
            // The name is left here for the picture to be taken, and the step holds for one frame,
            // so no later step acts in the same frame.
            _screenshot = args[0];
            _phase = 1;
            return false;
        }
        Finish(step, "");
        return true;
    }
    if (verb == "until" || verb == "expect") {
        std::string seen;
        if (Evaluate(at, args, _paidCash, _paidCard, seen)) {
            Finish(step, seen);
            return true;
        }
        // The condition's name and its own arguments come first; a word after them is the limit.
        // In "until served 3 60" `own` is 2, so args[2] gives 60 seconds; without it the wait is
        // 30.
        const std::size_t own = 1 + static_cast<std::size_t>(ConditionArgs(args[0]));
        const double limit = verb == "expect" ? 0 : args.size() > own ? Seconds(args[own]) : 30;
        // `expect` asks once and fails at once, `until` asks again each frame until its limit.
        // Both name what was seen instead.
        if (verb == "expect" || Elapsed(at) > limit) Fail(step, "not so: " + seen);
        return false;
    }
    // Reached only by a verb that stands in kVerbs but has no branch above.
    Fail(step, "no such step");
    return false;
}

// A widget clicked, touched, held (press W S) or dragged along (slide W F): it must be
// shown and drawn to take presses, and the HUD must answer the press.
bool ScriptedPlayer::Click(const PlayView& at, const PlayStep& step, const std::string& name, bool touch, std::vector<SDL_Event>& out) {
    // Looked up afresh each frame, so a widget that goes away during the press fails the step.
    GameObject* widget = Widget(at.scene, name);
    if (!widget) {
        Fail(step, "the HUD has no widget " + name);
        return false;
    }
    // A slide is a single press at the point asked for, with no movement: on a slider from x = 100
    // to 302, a fraction of 0.5 gives 100 + 1 + 200 * 0.5 = 201.
    const bool slide = step.verb == "slide", press = step.verb == "press";
    // Phase 0 waits for the widget and presses, phase 1 holds and lets go, and the last waits for
    // the HUD's answer.
    switch (_phase) {
        case 0: {
            float x = 0, y = 0;
            if (!Settled(at, *widget, _rect, x, y)) {
                if (Elapsed(at) > 10) Fail(step, name + " is not shown to be pressed");
                return false;
            }
            // Along a slider, a pixel inside either end.
            _fx = slide ? _rect[0] + 1 + (_rect[2] - _rect[0] - 2) * static_cast<float>(Seconds(step.args[1])) : x;
            _fy = y;
            _count = 0;
            // Each touch gets a new finger id, and the release in the next phase uses the same
            // one.
            if (touch) Finger(at, ++_finger, _fx, _fy, true, out);
            else out.push_back(MouseButton(at, _fx, _fy, true, false));
            _phase = 1;
            // The clock starts over at the press, so the seconds of a `press` do not include the
            // time spent waiting for the widget to appear.
            _startedAt = at.runtime.time().time;
            return false;
        }
        case 1:
            // The HUD may answer while the button is still down. The answer is remembered in
            // _count, because the release must be sent before the step may finish.
            if (at.hud.Pressed(*widget)) _count = 1;
            if (press && Elapsed(at) < Seconds(step.args[1])) return false;
            if (touch) Finger(at, _finger, _fx, _fy, false, out);
            else out.push_back(MouseButton(at, _fx, _fy, false, false));
            _phase = 2;
            // Counting starts again at the release, which gives the HUD 20 frames to answer.
            _frames = 0;
            return false;
        default:
            if (at.hud.Pressed(*widget)) _count = 1;
            if (_count > 0) {
                Finish(step, touch ? "touched" : "pressed");
                return true;
            }
            if (_frames > 20) Fail(step, "the " + std::string(touch ? "touch" : "click") + " on " + name + " was not answered");
            return false;
    }
}

// The mouse moves the eye onto the target a little each frame, as a hand does.
bool ScriptedPlayer::Look(const PlayView& at, const std::string& name, std::vector<SDL_Event>& out) {
    const PlayStep& step = _steps[_index];
    // Found again each frame, so a moving target is followed and one that disappears fails the
    // step.
    GameObject* target = Target(at, name);
    Engine::FirstPersonController* body = Body();
    if (!target || !body) {
        Fail(step, target ? "the player is not in the store" : "nothing called " + name);
        return false;
    }
    // A panel or the tutorial's view holds the cursor a moment: a person waits for it.
    if (!at.cursorCaptured) {
        // The same five seconds cover this wait and the turning below, as the start time is not
        // set anew when the cursor is caught.
        if (Elapsed(at) > 5) Fail(step, "the cursor stays free: the mouse does not look around");
        return false;
    }
    float yaw = 0, pitch = 0;
    if (!AnglesTo(AimPoint(*target), yaw, pitch)) {
        Fail(step, "the eye is inside " + name);
        return false;
    }
    // Yaw goes round and needs the short way; pitch stays between straight up and straight down,
    // so a plain difference does.
    const float dYaw = Wrap180(yaw - body->yaw()), dPitch = pitch - body->lookPitch();
    auto* hands = Quillfen::InteractionSystem::Instance();
    const bool aimed = hands && hands->InView() && Related(hands->InView()->gameObject(), target);
    // Looked at once the hands aim at it, or the eye is on its middle.
    if ((aimed && std::abs(dYaw) < 6 && std::abs(dPitch) < 6) || (std::abs(dYaw) < 1.5f && std::abs(dPitch) < 1.5f)) {
        Finish(step, aimed ? "aimed at " + hands->InView()->gameObject()->name : "looking at it");
        return true;
    }
    if (Elapsed(at) > 5) {
        char off[96];
        // The bracket opened here is closed at the end of the message, after the name of what the
        // hands aim at instead, if anything.
        std::snprintf(off, sizeof off, " (%.1f degrees off to the side, %.1f up or down", static_cast<double>(dYaw), static_cast<double>(dPitch));
        Fail(step, "the eye did not come to rest on " + name + off + (hands && hands->InView() ? ", aiming at " + hands->InView()->gameObject()->name : "") + ")");
        return false;
    }
    // Half of what is left each frame: 40 degrees off becomes about 20, then 10. The steps shrink
    // on the way, so the eye does not swing past.
    const int dx = Pixels(at, dYaw, 0.5f), dy = Pixels(at, dPitch, 0.5f);
    // A small rest may round to no pixels at all; one pixel towards the target is sent then, so
    // the eye does not stop short of it.
    if (dx != 0 || dy != 0) out.push_back(MouseMove(at, dx, dy));
    else out.push_back(MouseMove(at, dYaw > 0 ? 1 : dYaw < 0 ? -1 : 0, dPitch > 0 ? 1 : dPitch < 0 ? -1 : 0));
    return false;
}

// W held while the mouse keeps the eye on the way; let go within reach. Turning first
// when the target is well off to a side, as a person does.
bool ScriptedPlayer::Walk(const PlayView& at, const std::string& name, float reach, std::vector<SDL_Event>& out) {
    const PlayStep& step = _steps[_index];
    GameObject* target = Target(at, name);
    Engine::FirstPersonController* body = Body();
    if (!target || !body) {
        Fail(step, target ? "the player is not in the store" : "nothing called " + name);
        return false;
    }
    if (!at.cursorCaptured) {
        // The key must come up when the cursor is freed, or W would stay down with nothing
        // steering. Phase 0 lets the walk press it again once the cursor is caught.
        if (_phase == 1) out.push_back(KeyEvent(at, SDL_SCANCODE_W, false)), _phase = 0;
        if (Elapsed(at) > 5) Fail(step, "the cursor stays free: the mouse does not steer");
        return false;
    }
    const Vector3 goal = target->transform.position(), here = body->transform().position();
    // Height is left out, so the reach is measured along the floor: a shelf 2 m up can still be
    // arrived at.
    const Vector3 to(goal.x - here.x, 0, goal.z - here.z);
    const float distance = glm::length(to);
    const bool walking = _phase == 1;
    if (distance <= reach) {
        // W is let go only if this step put it down. The reach is tested before anything is
        // pressed, so a walk to something already near sends no key at all.
        if (walking) out.push_back(KeyEvent(at, SDL_SCANCODE_W, false));
        _phase = 0;
        char where[64];
        std::snprintf(where, sizeof where, "arrived %.1f m from it", static_cast<double>(distance));
        Finish(step, where);
        return true;
    }
    _stuck = distance < _lastDistance - 0.01f || !walking ? 0 : _stuck + 1;
    _lastDistance = std::min(_lastDistance, distance);
    if (_frames == 0) _lastDistance = distance, _stuck = 0;
    if (_stuck > 120 || Elapsed(at) > 40) {
        // The key is released before failing too, so that the player does not walk on after the
        // script has stopped.
        if (walking) out.push_back(KeyEvent(at, SDL_SCANCODE_W, false));
        char where[96];
        std::snprintf(where, sizeof where, "stopped short, %.1f m from %s", static_cast<double>(distance), name.c_str());
        Fail(step, where);
        return false;
    }
    const float yaw = glm::degrees(std::atan2(to.x, to.z));
    const float dYaw = Wrap180(yaw - body->yaw());
    const float dPitch = 10 - body->lookPitch();  // eyes a little down, on the floor ahead
    // Smaller shares than in Look, for a smoother course: the direction is corrected every frame
    // and need not be exact.
    out.push_back(MouseMove(at, Pixels(at, dYaw, 0.4f), Pixels(at, dPitch, 0.3f)));
    const bool facing = std::abs(dYaw) < 25;
    // W goes down once, when the target comes within 25 degrees of straight ahead, and _phase
    // remembers that it is down.
    if (facing && !walking) out.push_back(KeyEvent(at, SDL_SCANCODE_W, true)), _phase = 1;
    // Off course by 25 degrees or more, the player stops and turns on the spot, where walking on
    // would lead around the target.
    if (!facing && walking) out.push_back(KeyEvent(at, SDL_SCANCODE_W, false)), _phase = 0;
    return false;
}

// Customers served at the register: each unit on the counter clicked, the card or cash the
// customer holds out clicked, then a card's total typed on the keyboard (or clicked on the
// terminal) or the change touched out of the tray, note by note, and confirmed. A level's
// card that comes up on the way is closed with its button.
bool ScriptedPlayer::Serve(const PlayView& at, const PlayStep& step, std::vector<SDL_Event>& out) {
    using Stage = Quillfen::CheckoutSale::Stage;
    auto* counter = Quillfen::CashCounter::Instance();
    auto* panel = Quillfen::CheckoutPanel::Instance();
    if (!counter || !panel) {
        Fail(step, "no register");
        return false;
    }
    // The register's count goes on across steps, so the count at the start is kept: begun at 7,
    // "serve 3" is done at 10.
    if (_fresh) _served = counter->customersServed;
    // "serve day": everyone, until the day has run out and the last customer has gone.
    const bool wholeDay = step.args[0] == "day";
    const int wanted = wholeDay ? 0 : static_cast<int>(Seconds(step.args[0]));
    const std::string method = step.args.size() > 1 ? step.args[1] : "any";
    if (!counter->IsActivated()) {
        Fail(step, "the player is not at the counter");
        return false;
    }
    const auto* clock = Quillfen::DayClock::Instance();
    const auto* ui = at.scene.hud;
    // Between customers the register rests at its last sale, completed.
    const bool resting = counter->sale.stage() == Stage::Idle || counter->sale.stage() == Stage::Completed;
    // The clock running out is not enough: shoppers inside, a queue, an open sale or a press still
    // waiting for its answer each keep the step going.
    const bool dayOver = wholeDay && clock && clock->_dayEnded && ui && !ui->customersInShop() && counter->enqueuedCustomers.empty() &&
                         resting && _phase == 0;
    if ((!wholeDay && counter->customersServed - _served >= wanted) || dayOver) {
        const int served = counter->customersServed - _served;
        // Cash and card are totals for the whole script, not for this step, hence "so far".
        Finish(step, std::to_string(served) + " served (" + std::to_string(_paidCash) + " cash, " + std::to_string(_paidCard) + " card so far)" +
                         (wholeDay ? ", the day over and the store empty" : ""));
        return true;
    }
    // Two minutes for each customer, so "serve 3" may take 360 seconds of game time; a whole day
    // gets an hour.
    if (Elapsed(at) > (wholeDay ? 3600.0 : 120.0 * wanted)) {
        Fail(step, "only " + std::to_string(counter->customersServed - _served) + " served in " + std::to_string(static_cast<int>(Elapsed(at))) + " s");
        return false;
    }
    // A press put down waits for its answer before the next.
    if (_phase == 1) {  // a mouse press on the world or a widget is down: let it go
        // The release goes to the place of the press, a frame later. Phase 2 then waits for the
        // register to change, counting frames from zero.
        out.push_back(MouseButton(at, _fx, _fy, false, false));
        _phase = 2;
        _frames = 0;
        return false;
    }
    if (_phase == 3) {  // a finger is down on a unit or the tray
        // Must be the same finger id that went down, so _finger is not raised again until the next
        // touch.
        Finger(at, _finger, _fx, _fy, false, out);
        _phase = 2;
        _frames = 0;
        return false;
    }
    // What the register shows: each press must change it.
    const auto shows = [&] {
        // Sums up the register in one line of text, to be compared as a whole. The served count is
        // in it so that two sales that look alike still differ, and the level's card so that
        // closing it counts as an answer. Anything a press can change has to appear here, or that
        // press would seem unanswered.
        const Quillfen::CheckoutSale& sale = counter->sale;
        const bool levelCard = at.scene.hud && at.scene.hud->levelUpPanel && at.scene.hud->levelUpPanel->activeInHierarchy();
        return std::to_string(sale.bill.ScannedCount()) + "/" + std::to_string(static_cast<int>(sale.stage())) + "/" +
               std::to_string(sale.tray.ThrownCents()) + "/" + (panel->POSShown() ? "pos" : "") + (panel->CashPanelShown() ? "tray" : "") + "/" +
               sale.keypad.POSDisplayString() + "/" + std::to_string(counter->customersServed) + (levelCard ? "/card" : "");
    };
    if (_phase == 2 || _phase == 3) {
        if (GameObject* w = _pressing.Get(); w && at.hud.Pressed(*w)) _typed += " (pressed)";
    }
    if (_phase == 2) {
        // _state was taken just before the press. Any difference counts as the answer; the next
        // press is chosen in the following frame from what the register shows then.
        if (shows() != _state) {
            _phase = 0;
            return false;
        }
        if (_frames > 30)
            Fail(step, "the press on " + _typed + " was not answered (the register said: " + panel->lastResult.Describe() + "; shows " + _state + ")");
        return false;
    }
    // Has to be called before each press is sent: with an older state, a change from before would
    // pass for the answer.
    const auto remember = [&] { _state = shows(); };
    // A register that shows the same for two minutes with a customer at it is stuck.
    if (const std::string now = shows(); now != _lastShown || _fresh) {
        _lastShown = now;
        // Restarted at every change. The wait for a payment to come on screen is measured from
        // here too.
        _stageSince = at.runtime.time().time;
    } else if (!resting && at.runtime.time().time - _stageSince > 120) {
        Fail(step, "the register has shown " + now + " for two minutes (the register said: " + panel->lastResult.Describe() + ")");
        return false;
    }
    // The level's card over the counter: its button closes it.
    if (at.scene.hud && at.scene.hud->levelUpPanel && at.scene.hud->levelUpPanel->activeInHierarchy()) {
        // The button is pressed only after the card has finished presenting itself. Nothing else
        // is done at the register while the card is up.
        if (!at.scene.hud->LevelUpPresenting() && Settled(at, *at.scene.hud->levelUpButton, _rect, _fx, _fy)) {
            remember();
            out.push_back(MouseButton(at, _fx, _fy, true, false));
            _typed = "the level's card";
            _phase = 1;
        }
        return false;
    }
    Quillfen::CheckoutSale& sale = counter->sale;
    // One press at most is made per frame, chosen from the sale's stage alone. No plan is kept
    // between presses, so the step picks up from whatever the register shows.
    switch (sale.stage()) {
        case Stage::Scanning:
            for (auto* item : at.runtime.FindObjectsOfType<Quillfen::IntractableCheckoutItem>()) {
                if (item->checkedOut || !item->gameObject()->activeInHierarchy()) continue;
                float x = 0, y = 0;
                const Vector3 p = AimPoint(*item->gameObject());
                // A unit out of the picture or behind a HUD widget is passed over for another,
                // since a click there would not reach it.
                if (!OnScreen(at, p, x, y) || at.hud.WidgetAt(x, y)) continue;
                // Laid out: clicked once it lies still on the counter.
                const bool still = glm::length(p - _worldLast) < 1e-3f;
                // Holds the point seen last, so a unit is clicked only when two looks in a row
                // find it within a millimetre of the same place. Until then the step waits.
                _worldLast = p;
                if (!still) return false;
                remember();
                _fx = x, _fy = y;
                // Every other unit is touched with a finger: a touch scans as a click does.
                if (++_unitPresses % 2 == 0) {
                    // Phase 3 lifts the finger next frame, as phase 1 does for the mouse button.
                    Finger(at, ++_finger, x, y, true, out);
                    _typed = "a unit on the counter (touched)";
                    _phase = 3;
                    return false;
                }
                out.push_back(MouseButton(at, x, y, true, false));
                _typed = "a unit on the counter";
                _phase = 1;
                return false;
            }
            // No unit can be clicked yet, so it waits; if that lasts, the two-minute limit above
            // ends it.
            return false;
        case Stage::AwaitingPayment: {
            // Both sides ask "is it card?", so they differ just when the customer pays the other
            // way. The message therefore names the method the script did not ask for.
            if (method != "any" && (sale.paymentMethod() == Quillfen::PaymentMethod::Card) != (method == "card")) {
                Fail(step, "the customer pays by " + std::string(method == "card" ? "cash" : "card"));
                return false;
            }
            // The payment held out nearest the eye: the next customer in the queue may hold one
            // out too, further back or out of the picture.
            GameObject* payment = nullptr;
            float nearest = 1e9f, x = 0, y = 0;
            Engine::Transform* eye = PlayerDriver::Eye();
            for (auto* held : at.runtime.FindObjectsOfType<Quillfen::CashCardInteraction>()) {
                if (!held->gameObject()->activeInHierarchy()) continue;
                float hx = 0, hy = 0;
                const Vector3 p = AimPoint(*held->gameObject());
                if (!OnScreen(at, p, hx, hy) || at.hud.WidgetAt(hx, hy)) continue;
                // Without an eye every distance is 0, and the first payment found is taken.
                const float d = eye ? glm::length(p - eye->position()) : 0.0f;
                if (d < nearest) payment = held->gameObject(), nearest = d, x = hx, y = hy;
            }
            if (!payment) {
                // One minute from the register's last change, shorter than the general limit, so
                // this clearer message comes first.
                if (at.runtime.time().time - _stageSince > 60) Fail(step, "the customer's payment is nowhere on screen");
                return false;
            }
            // Handed over: clicked once it has stopped moving.
            const Vector3 p = AimPoint(*payment);
            const bool still = glm::length(p - _worldLast) < 1e-3f;
            // Stored before the test, so that the next frame compares with this one. The units on
            // the counter use the same field.
            _worldLast = p;
            if (!still) return false;
            remember();
            _fx = x, _fy = y;
            out.push_back(MouseButton(at, x, y, true, false));
            _typed = sale.paymentMethod() == Quillfen::PaymentMethod::Card ? "the customer's card" : "the customer's cash";
            _phase = 1;
            return false;
        }
        case Stage::Paying: {
            remember();
            if (sale.paymentMethod() == Quillfen::PaymentMethod::Card) {
                if (!panel->POSShown()) return false;
                // The total as the keys to type. Each frame compares it with the display and picks
                // one key, so a wrong digit is noticed and put right.
                const std::string want = Quillfen::AmountKeys(sale.bill.TotalBillAmount());
                std::string shown = sale.keypad.POSDisplayString();
                // A lone 0 is taken as an empty display, unless the amount itself begins with 0.
                if (shown == "0" && want[0] != '0') shown.clear();
                std::string key;
                // If the amount is 12.50, a display of "12" calls for the point, "13" is no
                // beginning of it and is cleared, and "12.50" is confirmed. A display longer than
                // the amount is cleared as well.
                if (shown == want) key = "Return";
                else if (want.compare(0, shown.size(), shown) != 0) key = "Delete";
                else key = std::string(1, want[shown.size()]);
                // Every other card customer's total is typed on the terminal's own keys.
                if ((counter->customersServed % 2) == 1) {
                    // Digits stand for their own value, so '7' - '0' gives 7; the other three keys
                    // have their places in PosKeyType.
                    const int index = key == "Return" ? static_cast<int>(Quillfen::PosKeyType::Enter)
                                      : key == "Delete" ? static_cast<int>(Quillfen::PosKeyType::Clear)
                                      : key == "."      ? static_cast<int>(Quillfen::PosKeyType::Point)
                                                        : key[0] - '0';
                    GameObject* w = Widget(at.scene, Quillfen::CheckoutPanel::PosKeyName(index));
                    if (!w || !Settled(at, *w, _rect, _fx, _fy)) return false;
                    out.push_back(MouseButton(at, _fx, _fy, true, false));
                    _typed = "the terminal's key " + key;
                    _phase = 1;
                    // Counted when the confirming key is pressed, not when the sale is completed.
                    if (key == "Return") ++_paidCard;
                    return false;
                }
                // The names chosen above are also SDL's names for these keys, so they can be
                // looked up as they are.
                const SDL_Scancode code = SDL_GetScancodeFromName(key.c_str());
                out.push_back(KeyEvent(at, code, true));
                out.push_back(KeyEvent(at, code, false));
                _typed = "the key " + key;
                // Down and up have both been sent, so the releasing phase is skipped and the wait
                // for an answer begins at once.
                _phase = 2;
                _frames = 0;
                if (key == "Return") ++_paidCard;
                return false;
            }
            // While an undo is running the amount in the tray is still changing, and a choice made
            // from it could be wrong a moment later.
            if (!panel->CashPanelShown() || sale.tray.UndoingCash()) return false;
            // Compared in whole cents, so that "exactly enough" can be tested with ==.
            const Quillfen::Cents due = Quillfen::ToCents(sale.CashChangeToBeGiven());
            const Quillfen::Cents given = sale.tray.ThrownCents();
            int button = -1;
            // Exact change is confirmed, which includes no change due and an empty tray; too much
            // is undone. Otherwise the search runs from the last denomination down to the first
            // that fits: with 370 due and 200 given, one of at most 170. One note or coin goes per
            // press, then the sum is made again.
            if (given == due) button = static_cast<int>(Quillfen::CurrencyPanelButtonType::Enter);
            else if (given > due) button = static_cast<int>(Quillfen::CurrencyPanelButtonType::Undo);
            else
                for (int d = Quillfen::kDenominationCount - 1; d >= 0 && button < 0; --d)
                    if (Quillfen::ToCents(sale.tray.cashValues[static_cast<std::size_t>(d)]) <= due - given) button = d;
            // Nothing fits what is left, so nothing is pressed this frame.
            if (button < 0) return false;
            GameObject* w = Widget(at.scene, Quillfen::CheckoutPanel::CashButtonName(button));
            if (!w || !Settled(at, *w, _rect, _fx, _fy)) return false;
            Finger(at, ++_finger, _fx, _fy, true, out);
            // Kept so that the wait above can add to its message whether the HUD took the press.
            _pressing = w;
            _typed = "the tray's " + w->name;
            _phase = 3;
            if (button == static_cast<int>(Quillfen::CurrencyPanelButtonType::Enter)) ++_paidCash;
            return false;
        }
        // Idle and Completed both end here. With someone in the queue no time is skipped, and the
        // step just looks again next frame.
        default:
            // Nobody at the counter yet: the player waits, hands off, and the wait is played
            // undrawn.
            if (resting && counter->enqueuedCustomers.empty()) _idle = 0.5;
            return false;
    }
}

}  // namespace Tillwick::App
