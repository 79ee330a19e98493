// The libFuzzer entry of one target, chosen when the program is built (ZARODODI_FUZZ_TARGET).
#include "fuzz/FuzzTargets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const zarododi::fuzz::FuzzTarget& target = zarododi::fuzz::FuzzTargetNamed(ZARODODI_FUZZ_TARGET);
    target.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
