// The child processes the tests start: a variable the test gives must reach the program even where the test's own
// environment holds another value of it (a test of ZARODODI_ENGINE run with the variable set would else test the
// wrong engine).
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zarododi::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ChildProcess, GivenVariablesReplaceInheritedOnesAndTheRestIsInherited)
{
    const ScopedVariable replaced("ZARODODI_TEST_REPLACED", std::string("inherited"));
    const ScopedVariable kept("ZARODODI_TEST_KEPT", std::string("inherited"));
    const ProcessResult result =
        RunProcess("/usr/bin/env", {}, {"ZARODODI_TEST_REPLACED=given", "ZARODODI_TEST_NEW=1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string lines = "\n" + result.out; // each entry between line breaks
    EXPECT_THAT(lines, HasSubstr("\nZARODODI_TEST_REPLACED=given\n"));
    EXPECT_THAT(lines, Not(HasSubstr("ZARODODI_TEST_REPLACED=inherited")));
    EXPECT_THAT(lines, HasSubstr("\nZARODODI_TEST_KEPT=inherited\n"));
    EXPECT_THAT(lines, HasSubstr("\nZARODODI_TEST_NEW=1\n"));
}

TEST(ChildProcess, ExitCodeSignalAndStreamsAreThoseOfTheProgram)
{
    const ProcessResult failed = RunProcess("/bin/sh", {"-c", "echo out; echo err >&2; exit 7"});
    EXPECT_EQ(failed.exitCode, 7);
    EXPECT_EQ(failed.signal, 0);
    EXPECT_EQ(failed.out, "out\n");
    EXPECT_EQ(failed.err, "err\n");

    const ProcessResult killed = RunProcess("/bin/sh", {"-c", "kill -TERM $$"});
    EXPECT_EQ(killed.exitCode, -1);
    EXPECT_EQ(killed.signal, 15);

    const ProcessResult missing = RunProcess("/nonexistent/program", {});
    EXPECT_NE(missing.exitCode, 0);
}

TEST(ScratchFolder, GoesWithEverythingInItAlsoWhereATestClosedASubfolder)
{
    std::filesystem::path root;
    {
        const ScratchFolder scratch("zarododi-scratch-test");
        root = scratch.root();
        scratch.write("closed/deep/file.txt", "x");
        std::filesystem::permissions(scratch.file("closed"), std::filesystem::perms::none);
        EXPECT_EQ(scratch.folder(), root.string() + "/");
        EXPECT_EQ(scratch.entries(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

} // namespace
} // namespace zarododi::test
