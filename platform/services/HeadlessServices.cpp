// Headless services.
#include "platform/services/HeadlessServices.h"

#include <ctime>
#include <iostream>

#include "platform/runtime/Audio.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/DataFolder.h"

namespace Tillwick::Engine {

// Backs the game's services with in-memory recorders, a repeatable clock and simulated
// advertising. HeadlessPlatform owns them all: its constructor chooses memory or disk storage, and
// services() then lends out pointers to its members, so the platform must outlive whatever uses
// them. What the game plays is recorded here for later inspection, with an empty clip name when
// the source has no clip.
void RecordingAudio::OnPlay(const AudioSource& source) {
    AppendRecent(plays, Play{source.gameObject()->name, source.clip ? source.clip->name : "", source.volume(), source.loop}, kKept);
}

ManualClock::ManualClock() {
    // 2026-01-05 08:00:00 UTC, a Monday.
    base = std::chrono::system_clock::time_point(std::chrono::seconds(1767600000));
}

std::chrono::system_clock::time_point ManualClock::Now() const {
    // The runtime's time is added to a copy, so base stays put and Advance adds on top: 90 real
    // seconds after 08:00:00 reads 08:01:30.
    auto t = base;
    if (followRuntime)
        if (auto* rt = Runtime::CurrentOrNull())
            t += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(rt->time().realTime));
    return t;
}

std::chrono::minutes SystemClock::UtcOffset() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving in force now: 19800 gives
    // 330 minutes.
    return std::chrono::minutes(local.tm_gmtoff / 60);
}

HeadlessPlatform::HeadlessPlatform(std::filesystem::path folder) : dataFolder(std::move(folder)) {
    // Tests the member, because the parameter has already been moved from.
    if (dataFolder.empty()) {
        store = std::make_unique<MemoryKeyValueStore>();
        log = std::make_unique<Log>();
    } else {
        // The log comes first since preparing the folder and opening the store both report to it.
        log = std::make_unique<Log>(dataFolder / "quillfen.log", false);
        (void)PrepareDataFolder(dataFolder, log.get());  // a folder that cannot be used is logged
        store = SqliteKeyValueStore::Open(dataFolder / "prefs.db", log.get());
        // Said at once: a run whose progress is not kept must not pass for the player's game.
        if (!store->saveProblem().empty()) std::cerr << "quillfen: " << store->saveProblem() << '\n';
    }
}

Services HeadlessPlatform::services() const {
    Services s;
    s.store = store.get();
    s.audio = const_cast<RecordingAudio*>(&audio);
    s.vibrator = const_cast<RecordingVibrator*>(&vibrator);
    s.toast = const_cast<RecordingToast*>(&toast);
    s.browser = const_cast<RecordingBrowser*>(&browser);
    s.clock = const_cast<ManualClock*>(&clock);
    s.log = log.get();
    s.events = const_cast<RecordingEventLog*>(&events);
    s.memory = const_cast<FixedMemory*>(&memory);
    auto& self = const_cast<HeadlessPlatform&>(*this);
    // The table is a member, not a local, so the pointer handed out below stays valid after this
    // returns.
    self.ads = {&self.admob, &self.applovin, &self.consent, &self.region, &self.connectivity, &self.review};
    // A country code set beforehand wins over the one derived from the device language, and once
    // filled it is not derived again by later calls.
    if (self.region.countryCode.empty()) self.region.countryCode = LocalRegionLookup::CountryOfLocale(app.deviceLanguage);
    self.review.SetLog(log.get());
    s.ads = &self.ads;
    s.app = app;
    s.dataFolder = dataFolder;
    return s;
}

}  // namespace Tillwick::Engine
