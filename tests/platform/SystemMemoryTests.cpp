// The low-memory warning: raised once per fall below a twentieth of the system's memory, again
// only after a recovery above a tenth; listeners may leave while it is raised.
#include <gtest/gtest.h>

#include "platform/services/SystemMemory.h"

using Tillwick::Engine::ProcessMemory;

namespace {

TEST(SystemMemoryTest, PressureWarnsOncePerFallWithRoomToRecover) {
    ProcessMemory memory;
    int warnings = 0;
    memory.SubscribeLowMemory([&] { ++warnings; });
    const std::uint64_t total = 1000000;
    struct Step { std::uint64_t available; int warningsAfter; };
    for (Step s : {Step{600000, 0}, {49000, 1}, {10000, 1}, {80000, 1}, {40000, 1}, {120000, 1}, {30000, 2}}) {
        memory.Update(s.available, total);
        EXPECT_EQ(warnings, s.warningsAfter) << s.available;
    }
    EXPECT_FALSE(memory.Update(0, 0)) << "no figures, no warning";
}

TEST(SystemMemoryTest, AListenerMayUnsubscribeWhileTheWarningIsRaised) {
    ProcessMemory memory;
    std::vector<int> heard;
    std::uint64_t first = 0;
    first = memory.SubscribeLowMemory([&] {
        heard.push_back(1);
        memory.UnsubscribeLowMemory(first);
    });
    memory.SubscribeLowMemory([&] { heard.push_back(2); });
    memory.RaiseLowMemory();
    memory.RaiseLowMemory();
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 2}));
}

}  // namespace
