// One fuzzer's entry: the target named at build time.
#include "fuzz/Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tillwick::Fuzz::Target* target = Tillwick::Fuzz::FindTarget(QF_FUZZ_TARGET);
    target->run(data, size);
    return 0;
}
