#pragma once

// Work on a session of an office that always ends with Quit.

#include "automation/Office.h"

#include <functional>

namespace zarododi {

// Starts a session of the office, does the work on it, then asks it to quit. When the work fails, the session is
// asked to quit all the same, so that no office process outlives the command; a failure of that request is
// dropped and the work's own error passes on. A failure of the final Quit passes on too.
void WorkThenQuit(Office& office, const std::function<void(OfficeSession& session)>& work);

} // namespace zarododi
