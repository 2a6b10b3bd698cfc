// Test fixtures.
#include "tests/support/TestGame.h"

#include <cstdlib>
#include <random>

namespace Tillwick::Testing {

// Gives tests a randomly named temporary folder and finds the assets, where QF_ASSETS overrides
// the built-in path.
TempFolder::TempFolder() {
    std::random_device rd;
    _path = std::filesystem::temp_directory_path() / ("quillfen-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(_path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ec);
}

std::filesystem::path AssetsFolder() {
    if (const char* env = std::getenv("QF_ASSETS")) return env;
    return QF_ASSETS_DIR;
}

}  // namespace Tillwick::Testing
