#pragma once

#include "automation/AutomationFactory.h"
#include "automation/libreoffice/OfficePool.h"

#include <memory>

namespace zarododi::lo {

// An "Excel.Application" factory whose instances take their office processes from the pool.
AutomationFactory FactoryOnPool(const std::shared_ptr<OfficePool>& pool);

} // namespace zarododi::lo
