// The stored order queue: its JSON forms, its time stamp and the absence walk.
#include "logistics/OrderQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/Fnv.h"

namespace Tillwick::Quillfen {

using nlohmann::json;
using nlohmann::ordered_json;

int CalculateTimer(int quantity, int queueItems) {
    const double seconds = 55.0 * std::pow(1.2509, quantity - 1) * (1.0 + 0.35 * queueItems);
    // Round up from a value cut to micro-seconds: 55 x 1.2509 is 68.7995, and float noise
    // on an exact whole second must not add one.
    const double whole = std::ceil(std::floor(seconds * 1e6 + 0.5) / 1e6);
    return static_cast<int>(std::min<double>(kMaxDeliverySeconds, whole));
}

namespace {

ordered_json OrderJson(const OrderItemAsync& o) {
    ordered_json j = ordered_json::object();
    j["index"] = o.index;
    j["quantity"] = o.quantity;
    j["type"] = static_cast<std::int32_t>(o.type);
    j["delivered"] = o.delivered;
    j["timer"] = o.timer;
    return j;
}

// A whole number in Int32 range, from an integer or an integral float; absent otherwise.
std::optional<std::int64_t> WholeNumber(const json& v) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            return u > INT32_MAX ? std::nullopt : std::optional<std::int64_t>(static_cast<std::int64_t>(u));
        }
        auto i = v.get<std::int64_t>();
        return i < INT32_MIN || i > INT32_MAX ? std::nullopt : std::optional<std::int64_t>(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// One stored order, or why it cannot be one.
std::optional<OrderItemAsync> ReadOrder(const json& j, std::string& why) {
    if (!j.is_object()) return why = "not an object", std::nullopt;
    auto field = [&](const char* name) -> std::optional<std::int64_t> {
        auto it = j.find(name);
        if (it == j.end()) return why = std::string("no ") + name, std::nullopt;
        auto n = WholeNumber(*it);
        if (!n) why = std::string(name) + " is not a whole number";
        return n;
    };
    auto index = field("index");
    if (!index) return std::nullopt;
    auto quantity = field("quantity");
    if (!quantity) return std::nullopt;
    auto type = field("type");
    if (!type) return std::nullopt;
    auto timer = field("timer");
    if (!timer) return std::nullopt;
    bool delivered = false;
    if (auto it = j.find("delivered"); it != j.end()) {
        if (!it->is_boolean()) return why = "delivered is not true or false", std::nullopt;
        delivered = it->get<bool>();
    }
    if (*index < 0) return why = "index " + std::to_string(*index), std::nullopt;
    if (*quantity < 1 || *quantity > kMaxOrderQuantity) return why = "quantity " + std::to_string(*quantity), std::nullopt;
    if (*type != 0 && *type != 1) return why = "type " + std::to_string(*type), std::nullopt;
    OrderItemAsync o;
    o.index = static_cast<std::int32_t>(*index);
    o.quantity = static_cast<std::int32_t>(*quantity);
    o.type = static_cast<OrderType>(*type);
    o.delivered = delivered;
    o.timer = static_cast<std::int32_t>(std::clamp<std::int64_t>(*timer, 0, kMaxDeliverySeconds));
    return o;
}

// The document's object, or an error; the size limit is checked before parsing.
std::optional<json> ReadDocument(std::string_view text, std::string& error) {
    if (text.size() > kMaxOrderQueueText) return error = std::to_string(text.size()) + " bytes is too long", std::nullopt;
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return error = "not JSON", std::nullopt;
    if (!doc.is_object()) return error = "not a JSON object", std::nullopt;
    return doc;
}

// The "orderedItems" array (null or absent reads as empty); false when it is something else.
bool ReadOrders(const json& doc, std::vector<OrderItemAsync>& out, std::vector<std::string>& dropped, std::string& error) {
    auto it = doc.find("orderedItems");
    if (it == doc.end() || it->is_null()) return true;
    if (!it->is_array()) return error = "orderedItems is not an array", false;
    if (it->size() > kMaxStoredOrders) return error = std::to_string(it->size()) + " orders is too many", false;
    out.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        std::string why;
        if (auto o = ReadOrder((*it)[i], why))
            out.push_back(*o);
        else
            dropped.push_back("order " + std::to_string(i) + ": " + why);
    }
    return true;
}

}  // namespace

std::string EncodeOrderQueue(const TillwickDataNEW& data) {
    ordered_json doc = ordered_json::object();
    ordered_json list = ordered_json::array();
    for (const OrderItemAsync& o : data.orderedItems) list.push_back(OrderJson(o));
    doc["orderedItems"] = std::move(list);
    if (!data.carriedOver.empty()) doc["carriedOver"] = data.carriedOver;
    return doc.dump();
}

OrderQueueParse ParseOrderQueue(std::string_view text) {
    OrderQueueParse out;
    auto doc = ReadDocument(text, out.error);
    if (!doc) return out;
    TillwickDataNEW data;
    if (!ReadOrders(*doc, data.orderedItems, out.dropped, out.error)) return out;
    if (auto it = doc->find("carriedOver"); it != doc->end() && it->is_string()) data.carriedOver = it->get<std::string>();
    out.data = std::move(data);
    return out;
}

LegacyQueueParse ParseLegacyOrderQueue(std::string_view text) {
    LegacyQueueParse out;
    auto doc = ReadDocument(text, out.error);
    if (!doc) return out;
    TillwickData data;
    if (auto it = doc->find("currentDateTime"); it != doc->end() && it->is_string()) data.currentDateTime = it->get<std::string>();
    std::vector<OrderItemAsync> orders;
    if (!ReadOrders(*doc, orders, out.dropped, out.error)) return out;
    data.orderedItems = std::move(orders);
    out.data = std::move(data);
    return out;
}

std::string FormatOrderTime(LocalSeconds local) {
    using namespace std::chrono;
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{local - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buffer;
}

std::optional<LocalSeconds> ParseOrderTime(std::string_view text) {
    using namespace std::chrono;
    if (text.size() != 19) return std::nullopt;
    auto digits = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!digits(0, 4, y) || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' || !digits(8, 2, d) || text[10] != ' ' ||
        !digits(11, 2, h) || text[13] != ':' || !digits(14, 2, mi) || text[16] != ':' || !digits(17, 2, s))
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

AbsenceWalk WalkAbsence(std::vector<QueuedOrder>& orders, long long elapsed) {
    AbsenceWalk walk;
    walk.firstWaiting = orders.size();
    if (elapsed < 0) elapsed = 0;
    bool waitingMet = false;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        OrderItemAsync& o = orders[i].order;
        if (o.delivered || orders[i].arrived) continue;
        elapsed -= o.timer;
        if (elapsed < 0 || waitingMet) {
            if (!waitingMet) {
                o.timer = static_cast<std::int32_t>(-elapsed);
                walk.firstWaiting = i;
            }
            waitingMet = true;
            ++walk.waiting;
        } else {
            walk.fellDue.push_back(i);
        }
    }
    return walk;
}

std::string Digest(std::string_view bytes) { return Engine::ContentDigest(bytes); }

}  // namespace Tillwick::Quillfen
