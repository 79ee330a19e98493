#pragma once

// Calls on an office's Excel object model that every command makes the same way: the application's ProgID, work
// that always ends with Quit, and reaching workbooks.

#include "automation/DispatchObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarododi {

// The ProgID of the office application every command drives.
inline constexpr const char* OfficeProgId = "Excel.Application";

// Does the work on a new instance's application object, then asks the instance to quit. When the work fails,
// the instance is asked to quit all the same, so that no office process outlives the command; a failure of
// that request is dropped and the work's own error passes on. A failure of the final Quit passes on too.
void WorkThenQuit(const DispatchPtr& application, const std::function<void(DispatchObject& application)>& work);

// Reads a member that holds an object and returns the object.
DispatchPtr GetObject(DispatchObject& object, const std::string& name, const std::vector<Variant>& args = {});

// The n-th open workbook of the application (Workbooks read with the index, from 1).
DispatchPtr OpenWorkbookAt(DispatchObject& application, std::int32_t index);

// Workbooks.Open of the path, the collection fetched afresh from the application.
void OpenWorkbook(DispatchObject& application, const std::string& path);

} // namespace zarododi
