#pragma once

// The run-length compression VBA projects use for their dir stream and module sources. Pure C++.

#include <string>

namespace zarododi::lo {

// The decompressed content of a compressed container (signature byte 1, then chunks). Raises VbaFormatError
// when the data is not such a container or a chunk is damaged.
std::string DecompressVbaContainer(const std::string& container);

} // namespace zarododi::lo
