// Run reports on Windows: the writer's file, and the stamp of a result that a resumed run compares.
#include "batch/ResumeSelection.h"
#include "batch/RunReport.h"
#include "core/WholeFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zarododi;
namespace fs = std::filesystem;

TEST(RunReport, ADoneWorkbookIsRecordedWithItsResultAndLeftOutWhenResumed)
{
    const test::ScratchFolder scratch("zarododi-report");
    const fs::path folder = scratch.root();
    const std::string target = (folder / "Book.xlsx").string(), report = (folder / "run.jsonl").string();
    ASSERT_FALSE(ReplaceWholeFile(target, "result"));
    {
        // The inner scope destroys the writer before the report is read back.
        ReportWriter writer(report);
        writer.workbookEnded(0, {"C:\\In\\Book.xlsx", target}, {WorkbookStatus::Done, "", 1.5});
    }
    std::string text;
    ASSERT_FALSE(ReadWholeFile(report, text));
    const ParsedReport parsed = ParseReport(ReportFormat::JsonLines, text);
    ASSERT_EQ(parsed.workbooks.size(), 1u);
    ASSERT_TRUE(parsed.workbooks[0].result);
    // The size comes from the target file on disk: "result" is 6 bytes. That is why the target has
    // to be written before workbookEnded is called.
    EXPECT_EQ(parsed.workbooks[0].result->size, 6u);
    // The pair matches the recorded one and the target is unchanged since, so the workbook counts
    // as done and nothing is left to run.
    const ResumeSelection selection = SelectUnfinished(parsed, {{"C:\\In\\Book.xlsx", target}});
    EXPECT_EQ(selection.alreadyDone.size(), 1u);
    EXPECT_TRUE(selection.toRun.empty());
}
