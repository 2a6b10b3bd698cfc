// Carrying the two old forms of the order queue over: "/order.dat" (MS-NRBF) and the key
// "ORDERED_DATA" (JSON). Kept apart from the start-up that calls it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "logistics/OrderQueue.h"

namespace Tillwick::Quillfen {

struct LegacyQueueRead {
    std::optional<TillwickData> record;
    std::string digest;   // of the source that was there (empty when neither was)
    std::string problem;  // why a source that was there could not be read
    bool fromFile = false;
};

// The file when it exists, else the key's text when not empty. Touches no game state, so
// it runs on a worker.
LegacyQueueRead ReadLegacyQueue(const std::filesystem::path& file, const std::string& keyText);

// The record's orders as queue entries as of `now` (local time): delivered ones left out,
// those whose time ran out meanwhile due at once (timer 0), the first still waiting with
// what was left of its time. An unreadable save time counts as no time passed.
std::vector<OrderItemAsync> CarryOverLegacyOrders(const TillwickData& record, LocalSeconds now);

}  // namespace Tillwick::Quillfen
