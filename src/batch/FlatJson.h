#pragma once

#include <map>
#include <string>

namespace zarododi {

// A text as a JSON string: quoted, with quotes, backslashes and control characters escaped; other bytes as
// they are.
std::string JsonString(const std::string& value);

// The members of a flat JSON object (values: strings, numbers, true, false, null) by name: strings unescaped,
// numbers as written, true as "1", false as "0", null as "". Raises Error saying what is wrong for any other
// text, nested values included.
std::map<std::string, std::string> ReadFlatJsonObject(const std::string& text);

} // namespace zarododi
