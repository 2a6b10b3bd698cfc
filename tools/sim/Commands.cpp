// The list of every capability's console commands and state parts.
#include "tools/sim/Console.h"

namespace Tillwick::Sim {

void RegisterAllCommands(Console& console) {
    RegisterCoreCommands(console);
    RegisterCatalogueCommands(console);
    RegisterWorldCommands(console);
}

}  // namespace Tillwick::Sim
