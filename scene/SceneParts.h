// Small helpers the scene's builders share.
#pragma once

#include <string>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

// A named child object, switched on or off before anything runs on it.
inline Engine::GameObject* Child(Engine::Runtime& rt, Engine::GameObject* parent, const std::string& name, bool active = true) {
    Engine::GameObject* o = rt.CreateObject(name, parent);
    o->SetActive(active);
    return o;
}

}  // namespace Tillwick::Quillfen
