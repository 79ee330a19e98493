#pragma once

// The Title, Author and Comments document properties of a workbook file, read and written in the file itself,
// without the office: the office would write the whole workbook again, and with it the workbook's VBA project.
// .xlsx, .xlsm and .xlsb (zip) keep them in the package's core properties part, .xls (compound file) in its
// SummaryInformation property set. Pure C++.

#include "formats/DocumentPropertyValues.h"

#include <string>

namespace zarododi::formats {

// The three properties of the file; empty ones where it has none. Raises VbaFormatError when the container or
// the part holding them is damaged.
DocumentPropertyValues ReadDocumentProperties(const std::string& bytes);

// The file's bytes with exactly these three properties set: every other zip member, stream and property keeps its
// bytes; the bytes as they are when the file already holds these values. A property the file lacks is added
// unless its value is empty. Raises Error naming the property when a value cannot be stored (a control
// character, or a character the file's code page lacks); VbaFormatError when the container or the part holding
// the properties is damaged.
std::string WithDocumentProperties(const std::string& bytes, const DocumentPropertyValues& values);

} // namespace zarododi::formats
