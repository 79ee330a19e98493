#pragma once

#include <string>

namespace zarododi::formats {

// The Title, Author and Comments document properties of a workbook file.
struct DocumentPropertyValues
{
    std::string title, author, comments; // UTF-8

    friend bool operator==(const DocumentPropertyValues&, const DocumentPropertyValues&) = default;
};

} // namespace zarododi::formats
