// The memory overlay (the process's heap and resident memory with the runtime's object,
// routine and tween counts, every 2 seconds) and the low-memory reporter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/services/SystemMemory.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class MemoryProfilerDisplay : public Engine::Component {
public:
    static MemoryProfilerDisplay* Instance() { return s_Instance.Get(); }
    Engine::Text* myText = nullptr;
    float m_allocatedRam = 0;
    float m_reservedRam = 0;
    float refreshSeconds = 2;

    // "Allocated: 64MBs \nReserved: 128MBs\nObjects: 812 | Routines: 3 | Tweens: 5"
    static std::string Label(const Engine::MemoryFigures& figures, std::size_t objects, std::size_t routines, std::size_t tweens);
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::DelayedCallHandle _next = 0;
    void Schedule();

private:
    static inline Engine::Ref<MemoryProfilerDisplay> s_Instance;
};

class MemoryAlert : public Engine::Component {
public:
    static constexpr int kReportedWarnings = 20;
    int _count = 0;
    void OnLowMemory();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::SystemMemory* _memory = nullptr;
    std::uint64_t _token = 0;
};

}  // namespace Tillwick::Quillfen
