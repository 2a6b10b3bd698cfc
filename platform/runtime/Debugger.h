// The game's development log. Release builds drop every message; development builds
// write to the platform log of the running game and keep the last lines for tests.
#pragma once

#include <string>
#include <vector>

class Debugger {
public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);

    static bool Enabled();
    static void SetEnabled(bool enabled);  // tests turn it on in any build
    static const std::vector<std::string>& Recent();
    static bool Logged(const std::string& fragment);
    static void ClearRecent();
};
