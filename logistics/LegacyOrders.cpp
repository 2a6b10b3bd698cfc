// The legacy order queue carry-over.
#include "logistics/LegacyOrders.h"

#include <string_view>
#include <system_error>

#include "platform/storage/AtomicFile.h"

namespace Tillwick::Quillfen {

namespace {

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void ReadFile(const std::filesystem::path& file, LegacyQueueRead& out) {
    out.fromFile = true;
    auto bytes = Engine::ReadFileBytes(file);
    if (!bytes) {
        out.digest = "unreadable";
        out.problem = bytes.error().ToString();
        return;
    }
    out.digest = Digest(AsText(*bytes));
    auto decoded = DecodeLegacyOrderFile(*bytes);
    if (decoded)
        out.record = std::move(decoded).value();
    else
        out.problem = decoded.error().ToString();
}

}  // namespace

LegacyQueueRead ReadLegacyQueue(const std::filesystem::path& file, const std::string& keyText) {
    LegacyQueueRead out;
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        ReadFile(file, out);
        return out;
    }
    if (keyText.empty()) return out;
    out.digest = Digest(keyText);
    auto parsed = ParseLegacyOrderQueue(keyText);
    if (parsed.data)
        out.record = std::move(parsed.data);
    else
        out.problem = parsed.error;
    return out;
}

std::vector<OrderItemAsync> CarryOverLegacyOrders(const TillwickData& record, LocalSeconds now) {
    std::vector<QueuedOrder> orders;
    if (record.orderedItems)
        for (const OrderItemAsync& o : *record.orderedItems)
            if (!o.delivered && o.quantity > 0) orders.push_back(QueuedOrder{o});
    long long elapsed = 0;
    if (record.currentDateTime)
        if (auto saved = ParseOrderTime(*record.currentDateTime)) elapsed = (now - *saved).count();
    AbsenceWalk walk = WalkAbsence(orders, elapsed);
    for (std::size_t i : walk.fellDue) orders[i].order.timer = 0;
    std::vector<OrderItemAsync> out;
    out.reserve(orders.size());
    for (const QueuedOrder& q : orders) out.push_back(q.order);
    return out;
}

}  // namespace Tillwick::Quillfen
