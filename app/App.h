// The desktop game: the window, the GL context and ImGui around one running game, and
// the frame loop that steps it by the wall clock.
#pragma once

#include "app/AppOptions.h"

namespace Tillwick::App {

// Runs the game until the window closes (or --frames have run); returns the exit code.
int RunApp(const AppOptions& options);

}  // namespace Tillwick::App
