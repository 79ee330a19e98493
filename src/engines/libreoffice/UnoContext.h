#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

namespace zarododi::lo {

// The local UNO component context of this process, made once on first use from the office's fundamental
// bootstrap file (URE_BOOTSTRAP is pointed at it when the environment does not say otherwise). It is never
// torn down, so that office processes can still be ended while the program exits. SIGPIPE is ignored from
// then on (unless the program handles it already), so that a vanished office cannot end the program.
css::uno::Reference<css::uno::XComponentContext> LocalUnoContext();

} // namespace zarododi::lo
