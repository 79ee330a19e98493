#pragma once

// The three document properties in the SummaryInformation property set stream of a compound file
// ("\005SummaryInformation" in .xls workbooks): Title is property 2, Author 4 and Comments 6, strings in the code
// page property 1 names. Raises VbaFormatError when the stream is damaged.

#include "formats/DocumentPropertyValues.h"

#include <string>

namespace zarododi::formats {

DocumentPropertyValues ReadSummaryInformation(const std::string& stream);

// The stream with the three properties set as strings of its code page: a property's value replaced, a missing
// property appended unless its value is empty. Every other property keeps its bytes and its place, every other
// property set in the stream its bytes. Raises Error naming the property when a value holds a character the code
// page lacks.
std::string WithSummaryInformation(const std::string& stream, const DocumentPropertyValues& values);

// A new stream holding the three (those not empty) in code page 1252.
std::string NewSummaryInformation(const DocumentPropertyValues& values);

} // namespace zarododi::formats
