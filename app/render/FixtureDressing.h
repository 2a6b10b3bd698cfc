// What makes the store's fixtures read as what they are, drawn around the game's own
// objects each frame: the till, card reader, money tray and bags on the counter, the
// laptop's lit screen, a sign over each rack naming its aisle, the door's open or closed
// sign, the prices on the shelves' tags and the product printed on each box's label.
#pragma once

#include <vector>

#include "app/render/GlRenderer.h"
#include "app/render/WorldText.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {
class GameObject;
class Runtime;
}

namespace Tillwick::App {

struct FixtureDressingInput {
    MeshLibrary::Id cube = 0;
    Engine::Vector3 eye{0};
    float ceiling = 3;
};

// The store's named fixtures, found once and kept while they live (a search by name walks
// every object).
struct NamedFixtures {
    Engine::Ref<Engine::GameObject> counter, playerPoint, cardReader, laptop;
    void Find(Engine::Runtime& runtime);
};

void AddFixtureDressing(Engine::Runtime& runtime, NamedFixtures& fixtures, const FixtureDressingInput& in, RenderFrame& frame,
                        std::vector<WorldTextItem>& texts);

// The aisle a rack's sign names, as a localisation term.
const char* AisleTerm(int rackType);

}  // namespace Tillwick::App
