#include "libraries/LibraryCheck.h"

#include "unit/FakeEngine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::fake;

TEST(CheckLibrary, AnEngineThatCannotTellWhatCompilesFailsWithItsTextAndEndsTheSession)
{
    FakeEngine engine;
    FakeWorkbook library;
    library.modules = {{"Module1", 1, "Sub First()\r\nEnd Sub\r\n"}};
    engine.addFile("/lib/L.xlsm", library);

    EXPECT_EQ(test::ErrorText([&] { CheckLibrary(engine, "/lib/L.xlsm"); }), FakeCannotTellWhatCompiles);
    EXPECT_EQ(engine.log.back(), "quit");
    EXPECT_EQ(engine.sessionsStarted, 1) << "no listing is started after the failure";
    EXPECT_EQ(engine.sessionsRunning, 0);
}
