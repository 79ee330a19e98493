#pragma once

#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/WorksheetFunctionCalls.h"

namespace zarododi::lo {

// Routes the WorksheetFunction calls of every module of the loaded library through the functions that raise Excel's
// errors (WorksheetFunctionCalls.h), and adds the module of those functions.
void RouteWorksheetFunctionErrors(const VbaLibrary& library);

} // namespace zarododi::lo
