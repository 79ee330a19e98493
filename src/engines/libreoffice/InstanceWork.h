#pragma once

// Work on an office instance outside of the office operations: library authoring, and the tests' own reading and
// writing of workbooks.

#include "engines/libreoffice/OfficeInstance.h"

#include <memory>
#include <type_traits>

namespace zarododi::lo {

class OfficePool;

// Does work on a new document-free instance of the pool and quits it, also when the work fails.
template <class F> auto WithInstance(const std::shared_ptr<OfficePool>& pool, F&& work)
{
    auto instance = std::make_shared<OfficeInstance>(pool);
    try {
        if constexpr (std::is_void_v<decltype(work(*instance))>) {
            work(*instance);
            instance->quit();
        } else {
            auto result = work(*instance);
            instance->quit();
            return result;
        }
    } catch (...) {
        instance->quit();
        throw;
    }
}

// A new hidden spreadsheet document of the instance.
OfficeInstance::Document NewSpreadsheet(OfficeInstance& instance);

} // namespace zarododi::lo
