// The order queue as it is stored: the JSON text under "ORDERED_DATA_KEY", the time stamp
// under "ORDER_TIME", delivery times, and the walk that subtracts an absence from the
// queued timers. Everything here is pure, so the reader can be fuzzed on its own.
//
// Hostile-input limits of the reader: at most kMaxOrderQueueText bytes of text and
// kMaxStoredOrders orders; an order's quantity must be 1 to kMaxOrderQuantity and its type
// a known one (others are dropped, with a note); timers are clamped into 0..kMaxDeliverySeconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logistics/LegacyOrderFile.h"

namespace Tillwick::Quillfen {

inline constexpr int kMaxDeliverySeconds = 900;
inline constexpr int kTutorialDeliverySeconds = 10;
inline constexpr std::size_t kMaxOrderQueueText = std::size_t{1} << 20;
inline constexpr std::size_t kMaxStoredOrders = 4096;
inline constexpr std::int32_t kMaxOrderQuantity = 255;

// Seconds one order of `quantity` boxes waits with `queueItems` orders already waiting:
// min(900, ceil(55 x 1.2509^(quantity - 1) x (1 + 0.35 x queueItems))).
int CalculateTimer(int quantity, int queueItems);

struct TillwickDataNEW {
    std::vector<OrderItemAsync> orderedItems;
    // Digest of a legacy queue already carried into this one (empty when none): the
    // carry-over is written together with the queue, so it can never happen twice.
    std::string carriedOver;

    bool operator==(const TillwickDataNEW&) const = default;
};

// {"orderedItems":[{"index":..,"quantity":..,"type":..,"delivered":..,"timer":..},...]}
std::string EncodeOrderQueue(const TillwickDataNEW& data);

struct OrderQueueParse {
    std::optional<TillwickDataNEW> data;  // absent when the text as a whole is unreadable
    std::string error;                    // why it was unreadable
    std::vector<std::string> dropped;     // orders left out, one line each
};
OrderQueueParse ParseOrderQueue(std::string_view text);

// The legacy JSON form under "ORDERED_DATA": {"currentDateTime":"..","orderedItems":[..]}.
struct LegacyQueueParse {
    std::optional<TillwickData> data;
    std::string error;
    std::vector<std::string> dropped;
};
LegacyQueueParse ParseLegacyOrderQueue(std::string_view text);

// "yyyy-MM-dd HH:mm:ss" of a local time; the local time counted as if it were UTC.
using LocalSeconds = std::chrono::sys_seconds;
std::string FormatOrderTime(LocalSeconds local);
// Strict: exactly that pattern with a real calendar date; anything else is absent.
std::optional<LocalSeconds> ParseOrderTime(std::string_view text);

// An order while the game runs: the stored record plus what only this session knows.
struct QueuedOrder {
    OrderItemAsync order;
    int token = 0;         // travels with the order's boxes instead of its list position
    bool arrived = false;  // its boxes dropped; `delivered` once the box file holds them
};

// What the absence walk found: orders that fell due (list positions), the first order
// still waiting (or the list's size) and how many wait.
struct AbsenceWalk {
    std::vector<std::size_t> fellDue;
    std::size_t firstWaiting = 0;
    int waiting = 0;
};

// Subtracts `elapsed` seconds from the queue in list order. Arrived and delivered orders are
// passed over; an order whose time ran out before any order still waiting fell due; the
// first still waiting keeps what was left of its time. A negative elapsed counts as none.
AbsenceWalk WalkAbsence(std::vector<QueuedOrder>& orders, long long elapsed);

// 64-bit FNV-1a, the digest of a box file or a legacy queue.
std::string Digest(std::string_view bytes);

}  // namespace Tillwick::Quillfen
