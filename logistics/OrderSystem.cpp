// The order queue: timing, arrival, clean-up, the stored queue and its start-up.
#include "logistics/OrderSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "core/SoundManager.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrders.h"
#include "platform/runtime/Debugger.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/StoredFile.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Log.h"
#include "ui/SplashScreenManager.h"

namespace Tillwick::Quillfen {

using QuillfenMonetization::AdsManagement::SplashScreenManager;

namespace {

constexpr std::size_t kLoggedTextLimit = 16 * 1024;

std::string Clipped(const std::string& text) {
    return text.size() <= kLoggedTextLimit ? text : text.substr(0, kLoggedTextLimit) + "...";
}

// The queues that would be true once each outstanding box-file write is on disk, in write
// order: [{"digest": the file's digest, "queue": queue text, "time": stamp}, ...].
struct Pending {
    std::string digest, queue, time;
};

std::string EncodePending(const std::vector<Pending>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const Pending& p : list) out.push_back({{"digest", p.digest}, {"queue", p.queue}, {"time", p.time}});
    return out.dump();
}

std::vector<Pending> ParsePending(const std::string& text) {
    std::vector<Pending> out;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) return out;
    for (const auto& e : j) {
        if (!e.is_object()) continue;
        auto str = [&](const char* k) { return e.contains(k) && e[k].is_string() ? e[k].get<std::string>() : std::string(); };
        Pending p{str("digest"), str("queue"), str("time")};
        if (!p.digest.empty()) out.push_back(std::move(p));
    }
    return out;
}

std::string FileDigest(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return "missing";
    auto bytes = Engine::ReadFileBytes(file);
    if (!bytes) return "unreadable";
    return Digest(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace

// What start-up reads before the queue is adopted: the key texts on the main thread, the
// parse, the box-file check and the legacy read on a worker.
struct OrderSystem::StoredState {
    std::string queueText, timeText, pendingText;
    std::filesystem::path boxFile;
    OrderQueueParse queue;
    bool pendingLanded = false;
};

struct OrderSystem::LegacyState {
    std::filesystem::path file;
    std::string keyText;
    LegacyQueueRead read;
};

// ---- timing -----------------------------------------------------------------------

int OrderSystem::CalculateTimer(int q) const {
    if (deliveryWaitingActive()) return kTutorialDeliverySeconds;
    return Quillfen::CalculateTimer(q, queueItems);
}

void OrderSystem::OrderItems(const std::vector<OrderItem>& items) {
    if (!deliveryStarted) {
        // A purchase does not wait out the loading delay: it is timed, shown and can be
        // skipped as soon as the stored queue and the box file are in. The gate opens
        // before the new orders join, so the time spent loading counts only against the
        // stored ones.
        _boughtEarly = true;
        OpenGateOnceLoaded();
    }
    const bool idle = !isCounting;
    for (const OrderItem& item : items) {
        QueuedOrder q;
        q.order = OrderItemAsync{item.index, item.quantity, item.orderType, false, CalculateTimer(item.quantity)};
        q.token = NextToken();
        orderedItems.push_back(q);
        ++queueItems;
    }
    if (deliveryStarted) {
        // Nothing was being timed: the first new order starts.
        if (idle)
            ProcessQueue();
        else
            OnStartDeliveryProcess.Raise(SecondsLeft(), queueItems - 1);
    }
    SaveData(false);
}

void OrderSystem::ProcessQueue() {
    while (orderIndex < static_cast<int>(orderedItems.size()) && orderedItems[orderIndex].arrived) ++orderIndex;
    if (orderIndex >= static_cast<int>(orderedItems.size())) {
        isCounting = false;
        OnEndDeliveryProcess.Raise();
        return;
    }
    const int timer = orderedItems[orderIndex].order.timer;
    OnStartDeliveryProcess.Raise(static_cast<float>(timer), queueItems - 1);
    isCounting = true;
    maxTime = runtime().time().time + timer;
}

float OrderSystem::SecondsLeft() const {
    if (!isCounting) return 0;
    return static_cast<float>(std::max(0.0, maxTime - runtime().time().time));
}

void OrderSystem::Update() {
    if (_boughtEarly && !deliveryStarted) OpenGateOnceLoaded();
    if (deliveryStarted && isCounting && orderIndex < static_cast<int>(orderedItems.size()) && runtime().time().time >= maxTime) {
        isCounting = false;
        ItemTimerCompleted();
    }
    deletionTime += runtime().time().deltaTime;
    if (deletionTime >= kCleanUpSeconds) {
        deletionTime = 0;
        CleanUp();
    }
}

void OrderSystem::CleanUp() {
    std::size_t removed = 0;
    for (std::size_t i = 0; i < orderedItems.size();) {
        if (orderedItems[i].order.delivered) {
            orderedItems.erase(orderedItems.begin() + static_cast<std::ptrdiff_t>(i));
            if (static_cast<int>(i) < orderIndex) --orderIndex;
            ++removed;
        } else {
            ++i;
        }
    }
    if (removed) SaveData(false);
}

void OrderSystem::ItemTimerCompleted() {
    if (SoundManager::Instance()) SoundManager::Instance()->PlaySound(SoundType::OrderArrival);
    // Outside the tutorial step the arrival still counts for it, so it never waits for one.
    if (deliveryWaitingActive()) completeDeliveryWaiting();
    if (!Prefs::GetFlag("DeliveryWaiting")) Prefs::SetFlag("DeliveryWaiting", true);
    DropBoxes(orderedItems[orderIndex]);
    --queueItems;
    ++orderIndex;
    if (queueItems < 1) {
        queueItems = 0;
        isCounting = false;
        OnEndDeliveryProcess.Raise();
    } else {
        ProcessQueue();
    }
}

void OrderSystem::DropBoxes(QueuedOrder& q) {
    q.arrived = true;
    // Should the game stop before the box file holds them, the order is due at once again.
    q.order.timer = 0;
    if (!delivery) {
        Warn("an order arrived with no box manager to drop it; it will arrive again next time");
        return;
    }
    if (q.order.type == OrderType::Furniture)
        delivery->CreateBoxWithFurniture(q.order.index, q.order.quantity, q.token);
    else
        delivery->CreateBoxWithItem(static_cast<ItemType>(q.order.index), q.order.quantity, q.token);
}

void OrderSystem::SkipDeliveryProcess() {
    if (!CanSkip()) return;  // nothing is being timed
    isCounting = false;
    ItemTimerCompleted();
}

// ---- saving -----------------------------------------------------------------------

LocalSeconds OrderSystem::LocalNow() const {
    auto* clock = runtime().services().clock;
    // Without a device clock time stands still, so a run without one still replays the same.
    auto now = clock ? clock->Now() : std::chrono::system_clock::time_point{};
    auto offset = clock ? clock->UtcOffset() : std::chrono::minutes(0);
    return std::chrono::floor<std::chrono::seconds>(now) + offset;
}

TillwickDataNEW OrderSystem::Snapshot(std::size_t landedWrites) const {
    TillwickDataNEW data;
    data.carriedOver = _carriedOver;
    data.orderedItems.reserve(orderedItems.size());
    auto landed = [&](int token) {
        for (std::size_t w = 0; w < landedWrites && w < _writes.size(); ++w)
            if (std::find(_writes[w].tokens.begin(), _writes[w].tokens.end(), token) != _writes[w].tokens.end()) return true;
        return false;
    };
    for (const QueuedOrder& q : orderedItems) {
        OrderItemAsync o = q.order;
        if (landed(q.token)) o.delivered = true;
        data.orderedItems.push_back(o);
    }
    return data;
}

std::string OrderSystem::PendingText(const std::string& stamp) const {
    std::vector<Pending> list;
    for (std::size_t w = 0; w < _writes.size(); ++w) list.push_back({_writes[w].digest, EncodeOrderQueue(Snapshot(w + 1)), stamp});
    return EncodePending(list);
}

void OrderSystem::SaveData(bool time) {
    if (!firstLoaded) return;
    if (isCounting && orderIndex < static_cast<int>(orderedItems.size()))
        orderedItems[orderIndex].order.timer = static_cast<std::int32_t>(std::max(0.0, std::floor(maxTime - runtime().time().time)));
    auto& store = Prefs::Store();
    // The stored timers count from the moment of this save; a stamp left from an earlier
    // save would count the same time twice. Before the gate no order runs and the stamp of
    // the adoption stands: the time spent loading counts against the first waiting order.
    const bool stamp = deliveryStarted && (time || store.HasKey(orderTimeKey));
    const std::string now = FormatOrderTime(LocalNow());
    Engine::KeyValueStore::Batch batch(store);
    // The queue as it will be once each outstanding box file is on disk goes first: a stop
    // between the two writes then still finds a queue as new as this one.
    if (!_writes.empty())
        store.SetString(boxesPendingKey, PendingText(now));
    else if (store.HasKey(boxesPendingKey))
        store.DeleteKey(boxesPendingKey);
    store.SetString(tillwickKey, EncodeOrderQueue(Snapshot(0)));
    if (stamp) store.SetString(orderTimeKey, now);
    store.Save();
}

QueuedOrder* OrderSystem::FindToken(int token) {
    if (token <= 0) return nullptr;
    for (QueuedOrder& q : orderedItems)
        if (q.token == token) return &q;
    return nullptr;
}

void OrderSystem::BoxIsAvailable(int orderPosition) {
    if (QueuedOrder* q = FindToken(orderPosition)) q->order.delivered = true;
}

int OrderSystem::BoxFileWriting(const std::vector<int>& orderPositions, const std::string& digest) {
    BoxWrite write{++_lastWrite, digest, {}};
    for (int token : orderPositions)
        if (QueuedOrder* q = FindToken(token); q && !q->order.delivered) write.tokens.push_back(token);
    _writes.push_back(std::move(write));
    // The queue goes out with every box save, together with the queues still to come true.
    SaveData(true);
    return _writes.back().id;
}

void OrderSystem::BoxFileWritten(int write, bool written) {
    auto it = std::find_if(_writes.begin(), _writes.end(), [&](const BoxWrite& w) { return w.id == write; });
    if (it == _writes.end()) return;
    // Writes finish in order: anything before this one has finished with it.
    std::vector<int> tokens;
    for (auto w = _writes.begin(); w != std::next(it); ++w) tokens.insert(tokens.end(), w->tokens.begin(), w->tokens.end());
    _writes.erase(_writes.begin(), std::next(it));
    if (written)
        for (int token : tokens) BoxIsAvailable(token);
    else if (!tokens.empty())
        Warn("the box file could not be written; its new boxes stay unsaved until the next write");
    SaveData(true);
}

// ---- start-up ---------------------------------------------------------------------

void OrderSystem::OnAwake() {
    orderedItems.clear();
    queueItems = 0;
}

void OrderSystem::Start() {
    ReadStoredQueue();
    StartRoutine(LoadData());
}

bool OrderSystem::IsKnownOrder(const OrderItemAsync& o) const {
    const ItemManager* items = ItemManager::Instance();
    if (!items) return true;
    if (o.type == OrderType::Furniture) return o.index >= 0 && o.index < static_cast<int>(items->shop.shop.furnitures.size());
    return o.index >= 1 && o.index <= static_cast<int>(items->product.items.size());
}

void OrderSystem::Warn(const std::string& message) const {
    Debugger::LogWarning("OrderSystem: " + message);
    if (auto* log = runtime().services().log) log->Warning("orders", message);
}

void OrderSystem::ReadStoredQueue() {
    auto& store = Prefs::Store();
    StoredState in;
    in.queueText = store.GetString(tillwickKey);
    in.timeText = store.GetString(orderTimeKey);
    in.pendingText = store.GetString(boxesPendingKey);
    if (!runtime().services().dataFolder.empty()) in.boxFile = runtime().services().dataFolder / kBoxFileName;
    runtime().RunTask<StoredState>(
        this,
        [in]() mutable {
            // The box file on disk says whether the write announced before a stop happened;
            // it is read here, before any box save of this run can replace it.
            if (!in.pendingText.empty()) {
                const std::string onDisk = FileDigest(in.boxFile);
                // The newest write whose bytes are on disk; the writes before it landed too.
                for (const Pending& p : ParsePending(in.pendingText))
                    if (p.digest == onDisk) {
                        in.pendingLanded = true;
                        in.queueText = p.queue;
                        in.timeText = p.time;
                    }
            }
            if (!in.queueText.empty()) in.queue = ParseOrderQueue(in.queueText);
            return in;
        },
        [this](StoredState& stored) { AdoptStoredQueue(stored); });
}

void OrderSystem::AdoptStoredQueue(StoredState& stored) {
    auto& store = Prefs::Store();
    std::vector<QueuedOrder> early;
    early.swap(orderedItems);

    if (stored.pendingLanded) {
        // The box file holds the boxes of that write: its queue is the true one.
        Engine::KeyValueStore::Batch batch(store);
        store.SetString(tillwickKey, stored.queueText);
        if (!stored.timeText.empty()) store.SetString(orderTimeKey, stored.timeText);
        store.DeleteKey(boxesPendingKey);
    } else if (!stored.pendingText.empty()) {
        store.DeleteKey(boxesPendingKey);
    }

    if (!stored.queueText.empty() && !stored.queue.data) {
        Warn("the stored order queue cannot be read (" + stored.queue.error + "); starting with an empty queue. Its text: " + Clipped(stored.queueText));
        if (auto* splash = SplashScreenManager::Instance()) splash->ReportUnreadableFile("the order queue (" + stored.queue.error + ")");
    }
    for (const std::string& d : stored.queue.dropped) Warn("stored order left out: " + d);

    long long elapsed = 0;
    if (!stored.timeText.empty()) {
        if (auto saved = ParseOrderTime(stored.timeText)) {
            elapsed = (LocalNow() - *saved).count();
            if (elapsed < 0) Warn("the device clock is behind the last save (" + stored.timeText + "); no time has passed for the orders");
        } else {
            Warn("the stored order time '" + Clipped(stored.timeText) + "' cannot be read; no time has passed for the orders");
        }
    }

    if (stored.queue.data) {
        _carriedOver = stored.queue.data->carriedOver;
        for (const OrderItemAsync& o : stored.queue.data->orderedItems) {
            if (!IsKnownOrder(o)) {
                Warn("stored order of unknown " + std::string(ToString(o.type)) + " " + std::to_string(o.index) + " left out");
                continue;
            }
            QueuedOrder q{o};
            q.token = NextToken();
            orderedItems.push_back(q);
        }
    }
    // The stored timers now count from this moment; what fell due is due at once.
    AbsenceWalk walk = WalkAbsence(orderedItems, elapsed);
    for (std::size_t i : walk.fellDue) orderedItems[i].order.timer = 0;
    for (QueuedOrder& q : early) orderedItems.push_back(q);

    queueItems = 0;
    for (const QueuedOrder& q : orderedItems) queueItems += (q.arrived || q.order.delivered) ? 0 : 1;
    firstLoaded = true;
    {
        Engine::KeyValueStore::Batch batch(store);
        SaveData(false);
        store.SetString(orderTimeKey, FormatOrderTime(LocalNow()));
    }
    LoadOrderData();
}

Engine::Routine OrderSystem::LoadData() {
    co_await Engine::WaitForSeconds{static_cast<float>(kStartDelaySeconds)};
    while (SplashScreenManager::Instance() && !SplashScreenManager::Instance()->AllDataLoaded()) co_await Engine::WaitForSeconds{1};
    co_await Engine::WaitUntil{[this] { return firstLoaded; }};
    if (!deliveryStarted) OpenGate();
}

void OrderSystem::OpenGateOnceLoaded() {
    if (deliveryStarted || !firstLoaded) return;
    // Dropped boxes need the box manager's file in, or its load would replace them.
    if (SplashScreenManager::Instance() && !SplashScreenManager::Instance()->AllDataLoaded()) return;
    OpenGate();
}

void OrderSystem::OpenGate() {
    deliveryStarted = true;
    if (auto* splash = SplashScreenManager::Instance()) splash->odersDataLoaded = true;
    TimeCalculation();
}

void OrderSystem::TimeCalculation() {
    queueItems = 0;
    orderIndex = 0;
    isCounting = false;
    long long elapsed = 0;
    if (auto saved = ParseOrderTime(Prefs::GetString(orderTimeKey))) elapsed = (LocalNow() - *saved).count();
    AbsenceWalk walk = WalkAbsence(orderedItems, elapsed);
    // The walk's timers count from now; a stop before the next save must not lose that.
    const bool changed = elapsed > 0 || !walk.fellDue.empty();
    for (std::size_t i : walk.fellDue) DropBoxes(orderedItems[i]);
    queueItems = walk.waiting;
    orderIndex = static_cast<int>(walk.firstWaiting);
    if (orderIndex < static_cast<int>(orderedItems.size()))
        ProcessQueue();
    else
        OnEndDeliveryProcess.Raise();
    if (changed) SaveData(true);
}

void OrderSystem::OnApplicationPause(bool paused) {
    if (paused) {
        // The timers and the stamp go down together, so the absence is counted from here.
        SaveData(true);
        return;
    }
    const bool skip = isAppPaused;
    isAppPaused = false;
    if (skip || !deliveryStarted || runtime().time().realTime <= kNoResumeCheckSeconds) return;
    TimeCalculation();
}

// ---- legacy carry-over ------------------------------------------------------------

void OrderSystem::LoadOrderData() {
    if (!firstLoaded) return;  // the stored queue's adoption does it
    LegacyState in;
    if (!runtime().services().dataFolder.empty()) in.file = runtime().services().dataFolder / kLegacyOrderFileName;
    in.keyText = Prefs::GetString(tillwickDataKey);
    std::error_code ec;
    if (in.keyText.empty() && (in.file.empty() || !std::filesystem::exists(in.file, ec))) {
        _carriedOver.clear();
        return;
    }
    runtime().RunTask<LegacyState>(
        this,
        [in]() mutable {
            in.read = ReadLegacyQueue(in.file, in.keyText);
            return in;
        },
        [this](LegacyState& legacy) { CarryOverLegacy(legacy); });
}

void OrderSystem::CarryOverLegacy(LegacyState& legacy) {
    const LegacyQueueRead& read = legacy.read;
    if (read.digest.empty()) return;
    if (!read.record) {
        Warn("the old order queue cannot be read (" + read.problem + "); it is set aside" +
             (read.fromFile ? std::string() : ". Its text: " + Clipped(legacy.keyText)));
    } else if (read.digest != _carriedOver) {
        std::size_t added = 0;
        for (const OrderItemAsync& o : CarryOverLegacyOrders(*read.record, LocalNow())) {
            if (!IsKnownOrder(o)) {
                Warn("old order of unknown " + std::string(ToString(o.type)) + " " + std::to_string(o.index) + " left out");
                continue;
            }
            QueuedOrder q{o};
            q.token = NextToken();
            orderedItems.push_back(q);
            ++added;
            if (deliveryStarted) ++queueItems;
        }
        // The queue and the digest of what it took in are one write; the sources go after.
        _carriedOver = read.digest;
        SaveData(true);
        if (deliveryStarted && !isCounting && added) ProcessQueue();
    }
    std::error_code ec;
    if (read.fromFile && std::filesystem::exists(legacy.file, ec)) {
        if (read.record)
            std::filesystem::remove(legacy.file, ec);
        else if (auto aside = Engine::MoveAside(legacy.file))
            Warn("the old order file is kept as " + aside->string());
    }
    Prefs::DeleteKey(tillwickDataKey);
    _carriedOver.clear();
    SaveData(false);
}

}  // namespace Tillwick::Quillfen
