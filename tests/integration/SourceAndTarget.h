#pragma once

// A fixture for the tests that run a library macro on one workbook: a source workbook whose sheet Data holds one
// cell to keep (C1 = "kept") and the path of its target, in a folder of the test's own.

#include "integration/SharedOffice.h"

#include <gtest/gtest.h>

#include <string>

namespace zarododi::test {

template <class Base = ::testing::Test> class SourceAndTarget : public Base
{
protected:
    void SetUp() override { CreateWorkbook(Office(), source, {{"Data", "C1", Variant("kept")}}); }

    TestFolder folder;
    std::string source = folder.path("source.xlsx");
    std::string target = folder.path("target.xlsx");
};

} // namespace zarododi::test
