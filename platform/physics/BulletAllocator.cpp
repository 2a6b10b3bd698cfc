// Bullet's heap: small blocks it frees are kept and handed back out, so the allocations it
// makes whenever two things start touching (a pair's collision algorithm, its child list and
// its manifold list) come from blocks an earlier pair gave back, not from the C heap.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdlib>
#include <mutex>

namespace Tillwick::Engine {
namespace {

// Each block starts with its size class; the header keeps the 16-byte alignment malloc gives.
constexpr std::size_t kHeader = 16;
// Sizes up to 512 bytes in steps of 16, then 1, 2 and 4 KB (a pair's tree-walk stack).
constexpr std::size_t kStep = 16;
constexpr std::size_t kSmallClasses = 32;
constexpr std::size_t kClasses = kSmallClasses + 3;
constexpr std::size_t kLarge = kClasses;  // bigger blocks go straight to the C heap
constexpr std::size_t ClassSize(std::size_t c) {
    return c < kSmallClasses ? (c + 1) * kStep : (kSmallClasses * kStep) << (c - kSmallClasses + 1);
}

struct FreeBlock {
    FreeBlock* next;
};

// A few hundred blocks of a size are enough for the pairs that come and go in a frame;
// beyond that they go back to the C heap, so tearing down a big world does not leave its
// memory scattered over the free lists for the next one.
constexpr std::size_t kKeptPerClass = 256;

struct Pool {
    std::mutex lock;  // Bullet is stepped on the main thread; tools may make worlds elsewhere
    std::array<FreeBlock*, kClasses> free{};
    std::array<std::size_t, kClasses> kept{};
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: blocks may be freed during exit
    return *pool;
}

std::size_t ClassOf(std::size_t total) {
    if (total <= kSmallClasses * kStep) return (total + kStep - 1) / kStep - 1;
    for (std::size_t c = kSmallClasses; c < kClasses; ++c)
        if (total <= ClassSize(c)) return c;
    return kLarge;
}

void* Allocate(std::size_t size) {
    const std::size_t total = size + kHeader;
    const std::size_t c = ClassOf(total);
    void* block = nullptr;
    if (c != kLarge) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        if (FreeBlock* f = pool.free[c]) {
            pool.free[c] = f->next;
            --pool.kept[c];
            block = f;
        }
    }
    if (!block) block = std::malloc(c == kLarge ? total : ClassSize(c));
    if (!block) return nullptr;
    *static_cast<std::size_t*>(block) = c;
    return static_cast<char*>(block) + kHeader;
}

void Release(void* memory) {
    if (!memory) return;
    void* block = static_cast<char*>(memory) - kHeader;
    const std::size_t c = *static_cast<std::size_t*>(block);
    if (c >= kLarge) return std::free(block);
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.kept[c] < kKeptPerClass) {
            auto* f = static_cast<FreeBlock*>(block);
            f->next = pool.free[c];
            pool.free[c] = f;
            ++pool.kept[c];
            return;
        }
    }
    std::free(block);
}

// Before anything else is made, so every block Bullet frees came from Allocate. Sanitizer
// builds leave Bullet on the C heap, where each freed block is watched.
#ifndef __SANITIZE_ADDRESS__
struct Install {
    Install() { btAlignedAllocSetCustom(Allocate, Release); }
};
__attribute__((init_priority(101))) Install install;
#endif

}  // namespace

// Referenced by the physics world so the linker keeps this file.
void UseBulletAllocator() {}

}  // namespace Tillwick::Engine
