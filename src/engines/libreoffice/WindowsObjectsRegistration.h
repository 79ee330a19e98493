#pragma once

// The Windows objects component (Scripting.Dictionary... for CreateObject and New) made known to an office.

#include <com/sun/star/uno/XComponentContext.hpp>

namespace zarododi::lo {

// Inserts the component into the service manager of the office behind `context`, for the office's lifetime; the
// office loads the component's library into its own process. Without the component's files (a broken install)
// the office runs on, and Basic refuses the classes as it refuses every other Windows class.
void RegisterWindowsObjects(const css::uno::Reference<css::uno::XComponentContext>& context);

} // namespace zarododi::lo
