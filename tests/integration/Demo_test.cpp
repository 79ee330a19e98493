// The demo job that ./run performs: the shipped library sources, parameter file and sample workbooks.
#include "CliRunner.h"
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

// Runs the command line twice in a test folder, first to make a library from the example sources
// and then to apply the demo parameter file to the example workbooks. The second step needs the
// library the first one wrote, so a failure of either ends the test. Each target workbook is then
// read to check the label and the numbers of its totals row.
TEST(DemoJob, EveryWorkbookGetsItsTotalsRow)
{
    TestFolder folder;
    // Declared after the folder, so it is destroyed before the folder is.
    ScopedDataHome dataHome(folder.path("data"));
    const std::string examples = ZARODODI_EXAMPLES;
    const std::string library = folder.path("RozirUzez.izi");
    auto made = RunCli({"make-library", library, examples + "/library/Layout.bas", examples + "/library/Totals.bas"});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    const std::string target = folder.path("out");
    auto run = RunCli(
        {"run", examples + "/demo.zez", "--library", library, "--source", examples + "/workbooks", "--target", target});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::EndsWith("OK! Process successfully finished.\n"));

    // The file path is relative to the source and to the target folder alike, so subfolders must
    // be carried over. Row 5 means the cells A5, B5 and C5.
    struct Expected
    {
        const char* file;
        int totalsRow;
        double column2;
        double column3;
    };
    const Expected results[] = {
        {"sales-2025.xlsx", 5, 245, 2.45},
        {"regions/north.xlsx", 5, 945, 4725},
        {"regions/south.xls", 5, 635, 3175},
        {"warehouse/stock.xls", 5, 1740, 2.62},
    };
    for (const auto& r : results) {
        const std::string path = target + "/" + r.file;
        ASSERT_TRUE(fs::exists(path)) << r.file;
        const std::string row = std::to_string(r.totalsRow);
        EXPECT_EQ(CellText(Office(), path, "", "A" + row), "Grand total") << r.file;
        EXPECT_NEAR(CellContent(Office(), path, "", "B" + row).toDouble(), r.column2, 1e-9) << r.file;
        EXPECT_NEAR(CellContent(Office(), path, "", "C" + row).toDouble(), r.column3, 1e-9) << r.file;
        EXPECT_EQ(CellText(Office(), examples + "/workbooks/" + r.file, "", "A" + row), "") << "source untouched";
    }
}

} // namespace
} // namespace zarododi::test
