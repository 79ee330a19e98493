/*
 * Runs the command-line program through RunCli and compares its exit code, standard output and
 * standard error with exact texts. The cases share one convention: 0 for success, 1 for a command
 * line that cannot be parsed, 2 for a well-formed one whose input is refused. Results are expected
 * on standard output and errors on standard error, with the other stream empty wherever a test
 * checks it. The CliFiles tests share a fixture that builds a small folder tree before each test.
 * Nothing here is compiled on Windows.
 */
#ifndef _WIN32

#include "CliRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zarododi::test::RunCli;

TEST(CliArgs, OneLinePerArgument)
{
    struct Case
    {
        const char* parameters;
        const char* expected;
    };
    // Each output line is position, type and value, separated by tabs. Quotes keep a comma inside
    // one argument, and an empty place between commas still takes a number, so "a,b",,1e3 gives
    // three lines. 2147483648 is one more than a signed 32-bit integer holds, so it becomes a
    // double. "12 " keeps its trailing space and stays a string.
    const Case cases[] = {
        {"", "1\tomitted\t\n"},
        {"1,2.5,abc", "1\tinteger\t1\n2\tdouble\t2.5\n3\tstring\tabc\n"},
        {"\"a,b\",,1e3", "1\tstring\ta,b\n2\tomitted\t\n3\tdouble\t1000\n"},
        {"2147483648,1e20,-0.5", "1\tdouble\t2147483648\n2\tdouble\t1e+20\n3\tdouble\t-0.5\n"},
        {"12 ,-7", "1\tstring\t12 \n2\tinteger\t-7\n"},
    };
    for (const auto& c : cases) {
        auto result = RunCli({"args", c.parameters});
        EXPECT_EQ(result.exitCode, 0) << c.parameters;
        EXPECT_EQ(result.out, c.expected) << c.parameters;
        EXPECT_EQ(result.err, "") << c.parameters;
    }
}

TEST(CliArgs, MoreArgumentsThanAMacroTakesAreRefused)
{
    // Eleven values are one over the limit. The command line itself is valid, so the code is 2 and
    // not 1, and none of the arguments is printed.
    auto result = RunCli({"args", "1,2,3,4,5,6,7,8,9,10,11"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "The parameter string holds 11 arguments; a macro takes at most 10\n");
}

TEST(CliArgs, StringThatLooksLikeAnOptionFollowsDoubleDash)
{
    // Without the "--" the same text is refused as an unknown option, as UsageErrors shows.
    auto result = RunCli({"args", "--", "--x"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1\tstring\t--x\n");
}

TEST(CliArgs, UsageErrors)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // The hint at the end depends on how far parsing got: once a command is recognised it names
    // that command's help, before that the program's.
    const Case cases[] = {
        {{"args"}, "zarododi-cli: missing STRING (see zarododi-cli args --help)\n"},
        {{"args", "a", "b"}, "zarododi-cli: unexpected argument 'b' (see zarododi-cli args --help)\n"},
        {{"args", "--x"}, "zarododi-cli: unknown option '--x' (see zarododi-cli args --help)\n"},
        {{}, "zarododi-cli: missing command (see zarododi-cli --help)\n"},
        {{"frob"}, "zarododi-cli: unknown command 'frob' (see zarododi-cli --help)\n"},
        {{"--frob"}, "zarododi-cli: unknown option '--frob' (see zarododi-cli --help)\n"},
    };
    for (const auto& c : cases) {
        auto result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliHelp, ProgramAndCommandsPrintUsageToStdout)
{
    auto program = RunCli({"--help"});
    EXPECT_EQ(program.exitCode, 0);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // lookups below include the line break and indent, so they find a command's own entry and not
    // the word elsewhere in the text.
    EXPECT_EQ(program.out.rfind("Usage: zarododi-cli COMMAND", 0), 0u) << program.out;
    EXPECT_NE(program.out.find("\n  args "), std::string::npos) << program.out;
    EXPECT_NE(program.out.find("\n  files "), std::string::npos) << program.out;

    // Help wins over other mistakes on the same command line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"files", "--help"}, std::vector<std::string>{"files", "--bad", "--help"}}) {
        auto command = RunCli(args);
        EXPECT_EQ(command.exitCode, 0);
        EXPECT_EQ(command.out.rfind("Usage: zarododi-cli files ROOT [--subfolders] [--no-xls] [--no-xlsx]\n", 0), 0u)
            << command.out;
        EXPECT_EQ(command.err, "");
    }
}

TEST(CliHelp, HelpAsTheValueOfAnOptionIsThatValue)
{
    // The data home is set to a path inside a new scratch folder where nothing was created. The
    // folder is declared first and so outlives the object that refers to it.
    const zarododi::test::ScratchFolder scratch("zarododi-cli-no-data");
    zarododi::test::ScopedDataHome dataHome(scratch.file("none"));
    // "--help" stands where --parameters expects its value. Were it read as the help option, the
    // code would be 0; instead the run goes on and stops at the library that does not exist.
    auto result = RunCli({"run", "--library", "/nowhere/lib.xls", "--parameters", "--help"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "Library not found\n");
}

class CliFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree holds more than the listings should show: upper.XLS, macro.xlsm and .x/g.xls
        // appear in no expected list, so a looser filter on extensions or folders fails the
        // listing test.
        for (const char* name : {"b.xls", "A.xlsx", "upper.XLS", "macro.xlsm", "sub/e.xls", "sub/f.xlsx", ".x/g.xls"})
            scratch_.write(name, "x");
    }

    // Builds the expected output, one full path per line. An empty list gives an empty text, which
    // is what a listing without matches must print.
    std::string lines(const std::vector<std::string>& relative)
    {
        std::string text;
        for (const auto& name : relative)
            text += root_.string() + "/" + name + "\n";
        return text;
    }

    // Must stay above root_: members are initialised in declaration order and root_ is read from
    // this one.
    zarododi::test::ScratchFolder scratch_{"zarododi-cli-files"};
    const fs::path root_ = scratch_.root();
};

TEST_F(CliFiles, ListsTheFilteredWorkbooksInProcessingOrder)
{
    struct Case
    {
        std::vector<std::string> options;
        std::vector<std::string> expected;
    };
    // Excluding both extensions is not an error: the output is empty and the code is still 0.
    const Case cases[] = {
        {{}, {"A.xlsx", "b.xls"}},
        {{"--subfolders"}, {"A.xlsx", "b.xls", "sub/e.xls", "sub/f.xlsx"}},
        {{"--subfolders", "--no-xls"}, {"A.xlsx", "sub/f.xlsx"}},
        {{"--no-xlsx"}, {"b.xls"}},
        {{"--no-xls", "--no-xlsx", "--subfolders"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"files", root_.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, lines(c.expected)) << ::testing::PrintToString(c.options);
        EXPECT_EQ(result.err, "");
    }
    // A root that already ends with "/" gets no second one; options may come first.
    auto result = RunCli({"files", "--no-xlsx", root_.string() + "/"});
    EXPECT_EQ(result.out, lines({"b.xls"}));
}

TEST_F(CliFiles, MissingOrNonFolderRootFailsValidation)
{
    // The three roots are a path that does not exist, a workbook instead of a folder, and an empty
    // string. The empty string still counts as a given argument, so it fails with 2 and not as a
    // usage error.
    for (const auto& root : {(root_ / "missing").string(), (root_ / "b.xls").string(), std::string()}) {
        auto result = RunCli({"files", root, "--subfolders"});
        EXPECT_EQ(result.exitCode, 2) << root;
        EXPECT_EQ(result.err, "Source folder not found\n") << root;
        EXPECT_EQ(result.out, "") << root;
    }
}

TEST_F(CliFiles, UnknownOptionIsAUsageError)
{
    // The root is valid here, so the code 1 can come only from the option.
    auto result = RunCli({"files", root_.string(), "--recursive"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zarododi-cli: unknown option '--recursive' (see zarododi-cli files --help)\n");
    EXPECT_EQ(result.out, "");
}

#endif
