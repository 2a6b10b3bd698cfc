// Object identity.
#include "platform/runtime/Object.h"

#include <atomic>

namespace Tillwick::Engine {
namespace {
// Gives each object a unique id, counting from 1, and its own life token.
std::atomic<std::uint64_t> g_nextInstanceId{1};
}

Object::Object() : _lifeToken(std::make_shared<const char>('\0')), _instanceId(g_nextInstanceId++) {}
Object::~Object() = default;

}  // namespace Tillwick::Engine
