#include "libraries/LibraryCheck.h"

#include "automation/DispatchObject.h"
#include "unit/FakeEngine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::fake;

TEST(CheckLibrary, AnEngineThatCannotTellWhatCompilesFailsWithItsTextAndEndsTheInstance)
{
    InstalledFakeEngine engine;
    FakeWorkbook library;
    library.modules = {{"Module1", 1, "Sub First()\r\nEnd Sub\r\n"}};
    engine.addFile("/lib/L.xlsm", library);

    EXPECT_EQ(test::ErrorText([] { CheckLibrary("/lib/L.xlsm"); }), UnsupportedMemberMessage("CompileResults"));
    EXPECT_EQ(engine.log().back(), "call Quit");
    EXPECT_EQ(engine.instancesCreated(), 1) << "no listing is started after the failure";
    EXPECT_EQ(engine.instancesRunning(), 0);
}
