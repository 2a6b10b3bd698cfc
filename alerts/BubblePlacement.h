// Where Nolly's bubble stands: of a few places at the sides of the screen, the one that covers
// least of what the player may need next: a hint of the step most, then anything that takes
// presses, then the texts of other panels. The authored place is kept while nothing better
// turns up, so the bubble does not wander.
#pragma once

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Engine {
class GameObject;
class UICanvas;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

// A rectangle the bubble should keep off: a hint of the step, something that takes presses,
// or a text; covering any of the first kind is worse than any amount of the next.
enum class BubbleCover { Hint, Pressable, Text };
struct BubbleObstacle {
    Engine::Rect rect;
    BubbleCover kind = BubbleCover::Text;
};

// The place covering least, kind by kind; `current` keeps ties (within a square unit).
int CheapestPlace(const std::vector<Engine::Rect>& places, const std::vector<BubbleObstacle>& obstacles, int current);

class BubblePlacement : public Engine::Component {
public:
    struct Spot {
        Engine::Vector2 anchor, pivot, position;
    };
    // Tried after the authored place, which is taken from the layout at the first look.
    std::vector<Spot> places;
    // The tutorial's hints (hands and the like): covering one while it shows costs most.
    std::vector<const Engine::GameObject*> hints;
    Engine::UICanvas* canvas = nullptr;
    int everyFrames = 10;

    int chosen() const { return _chosen; }
    // Looks again now.
    void Place();

protected:
    void OnEnable() override { Place(); }
    void Update() override;

private:
    void Obstacles(const Engine::GameObject& widget, Engine::Vector2 canvasSize, std::vector<BubbleObstacle>& out) const;
    bool IsHint(const Engine::GameObject* widget) const;
    bool _authored = false;
    int _chosen = 0;
    int _frames = 0;
};

}  // namespace Tillwick::Quillfen
