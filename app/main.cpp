// quillfen: the game on the desktop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"

// Parses the arguments and runs the game with them. A parse error goes to stderr with the usage
// and exits with 2, version wins over help and both exit with 0, otherwise RunApp's result is
// returned.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = Tillwick::App::ParseAppOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "quillfen: %s\n%s", error.c_str(), Tillwick::App::kAppUsage);
        return 2;
    }
    if (options->version) {
        std::printf("quillfen %s\n", QF_VERSION);
        return 0;
    }
    if (options->help) {
        std::fputs(Tillwick::App::kAppUsage, stdout);
        return 0;
    }
    return Tillwick::App::RunApp(*options);
}
