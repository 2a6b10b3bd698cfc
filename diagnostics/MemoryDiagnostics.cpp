// The memory overlay and the low-memory reporter.
#include "diagnostics/MemoryDiagnostics.h"

#include <cmath>

#include "core/AbstractSingleton.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"

namespace Tillwick::Quillfen {

namespace {
// Writes memory figures and runtime counts into a text while the overlay is enabled, and responds
// to low-memory signals from the memory service. The display keeps itself going with a chain of
// delayed calls that OnEnable starts and OnDisable cuts. The alert subscribes in Start and gives
// its token back in OnDestroy; without a memory service it stays unsubscribed.
std::string RoundedText(double v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); }
}  // namespace

std::string MemoryProfilerDisplay::Label(const Engine::MemoryFigures& f, std::size_t objects, std::size_t routines, std::size_t tweens) {
    return "Allocated: " + RoundedText(f.allocatedMb) + "MBs \nReserved: " + RoundedText(f.reservedMb) + "MBs\nObjects: " + std::to_string(objects) +
           " | Routines: " + std::to_string(routines) + " | Tweens: " + std::to_string(tweens);
}

void MemoryProfilerDisplay::Awake() {
    ClaimInstance(s_Instance, this, false);
    if (!myText) myText = gameObject()->GetComponent<Engine::Text>();
}

// From the moment it shows, then every 2 seconds while it does.
void MemoryProfilerDisplay::OnEnable() {
    Refresh();
    Schedule();
}

void MemoryProfilerDisplay::OnDisable() {
    CancelInvoke(_next);
    _next = 0;
}

void MemoryProfilerDisplay::Schedule() {
    // The callback books its own successor, so _next holds the newest handle, the one OnDisable
    // cancels. A change to refreshSeconds counts from the next booking.
    _next = Invoke(refreshSeconds, [this] {
        Refresh();
        Schedule();
    }, true);
}

void MemoryProfilerDisplay::Refresh() {
    Engine::Runtime& rt = runtime();
    Engine::MemoryFigures f = rt.services().memory ? rt.services().memory->Read() : Engine::MemoryFigures{};
    m_allocatedRam = static_cast<float>(f.allocatedMb);
    m_reservedRam = static_cast<float>(f.reservedMb);
    if (myText) myText->text = Label(f, rt.ObjectCount(), rt.RunningRoutineCount(), rt.tweens().ActiveCount());
}

void MemoryAlert::Start() {
    _memory = runtime().services().memory;
    // The callback holds a Ref and tests it before the call, so a signal does not rely on a raw
    // pointer to a component that may be gone.
    if (_memory) _token = _memory->SubscribeLowMemory([self = Engine::Ref<MemoryAlert>(this)] {
        if (MemoryAlert* alert = self.Get()) alert->OnLowMemory();
    });
}

void MemoryAlert::OnDestroy() {
    if (_memory && _token) _memory->UnsubscribeLowMemory(_token);
    _token = 0;
}

void MemoryAlert::OnLowMemory() {
    ++_count;
    Engine::MemoryFigures f = _memory ? _memory->Read() : Engine::MemoryFigures{};
    // The count has already gone up, so warnings 1 to 20 are tracked; from the 21st on only the
    // release below happens.
    if (_count <= kReportedWarnings)
        if (auto* tracker = QuillfenMonetization::EventsTracking::EventsTracker::Instance())
            tracker->TrackEvent("LowMemoryDetected",
                                {{"count", _count}, {"allocatedRam", static_cast<float>(f.allocatedMb)}, {"reservedRam", static_cast<float>(f.reservedMb)}});
    // Whatever nothing holds any more goes back to the system, every time.
    if (_memory) _memory->ReleaseUnused();
}

}  // namespace Tillwick::Quillfen
