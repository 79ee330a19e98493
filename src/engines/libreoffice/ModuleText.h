#pragma once

// How the office shows a VBA module it imported, beside the module's own text (vba/VbaSourceText.h).
// No office types here.

#include "vba/VbaSourceText.h"

#include <string>
#include <vector>

namespace zarododi::lo {

// The source of a module as the VBA editor shows it: without the lines LibreOffice puts at the top of a module
// it imports ("Rem Attribute VBA_ModuleType=...", "Option VBASupport 1", "Option ClassModule").
std::vector<std::string> EditorLines(const std::string& officeSource);

} // namespace zarododi::lo
