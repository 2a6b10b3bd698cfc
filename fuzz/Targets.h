// The readers of stored and authored files, each as one entry that takes any bytes. The
// fuzzers drive them; the corpus replay test runs their seeds in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Tillwick::Fuzz {

struct Target {
    const char* name;  // also the folder of its seeds, fuzz/corpus/<name>
    void (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target the game's own libraries hold (the desktop settings are the front-end's).
std::span<const Target> Targets();
const Target* FindTarget(const char* name);

}  // namespace Tillwick::Fuzz
