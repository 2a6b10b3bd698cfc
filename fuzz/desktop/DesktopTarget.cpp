// The desktop settings file as the front-end reads it, given arbitrary bytes.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DesktopSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    std::vector<std::string> problems;
    (void)Tillwick::App::ParseDesktopSettings(j, problems);
    return 0;
}
