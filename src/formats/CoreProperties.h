#pragma once

// The three document properties in the text of an Office Open XML core properties part (docProps/core.xml):
// Title is dc:title, Author dc:creator and Comments dc:description, in whatever prefix the part binds the Dublin
// Core namespace to. Raises VbaFormatError when the part is not well-formed or holds no core properties.

#include "formats/DocumentPropertyValues.h"

#include <string>

namespace zarododi::formats {

DocumentPropertyValues ReadCoreProperties(const std::string& xml);

// The part with the three elements' text set and every other byte kept: an element's text replaced (an empty
// element given some), a missing element added at the end unless its value is empty.
std::string WithCoreProperties(const std::string& xml, const DocumentPropertyValues& values);

// A new part holding the three (those not empty), with the declarations Excel writes.
std::string NewCoreProperties(const DocumentPropertyValues& values);

} // namespace zarododi::formats
