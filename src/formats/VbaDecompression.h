#pragma once

// The run-length compression VBA projects use for their dir stream and module sources, both ways. Pure C++.

#include <string>

namespace zarododi::formats {

// The decompressed content of a compressed container (signature byte 1, then chunks). Raises VbaFormatError
// when the data is not such a container or a chunk is damaged.
std::string DecompressVbaContainer(const std::string& container);

// The bytes as a compressed container that DecompressVbaContainer turns back into them.
std::string CompressVbaContainer(const std::string& data);

} // namespace zarododi::formats
