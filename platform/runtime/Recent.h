// What a recorder keeps of a long game: the newest entries only. Logs, plays and sent
// events are told to a recorder for as long as the game runs; kept whole, they are memory
// that grows every day played.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace Tillwick::Engine {

// Appends `entry`; once `keep` entries are held the oldest half goes first, so an append
// costs the same on average however long the game has run.
template <class T, class U>
void AppendRecent(std::vector<T>& entries, U&& entry, std::size_t keep) {
    if (keep > 0 && entries.size() >= keep) {
        const std::size_t drop = keep > 1 ? keep / 2 : 1;
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(drop, entries.size())));
    }
    entries.push_back(std::forward<U>(entry));
}

}  // namespace Tillwick::Engine
