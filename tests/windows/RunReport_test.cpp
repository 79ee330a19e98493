// Run reports on Windows: the writer's file, and the stamp of a result that a resumed run compares.
#include "batch/ResumeSelection.h"
#include "batch/RunReport.h"
#include "settings/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace zarododi;
namespace fs = std::filesystem;

TEST(RunReport, ADoneWorkbookIsRecordedWithItsResultAndLeftOutWhenResumed)
{
    std::random_device seed;
    const fs::path folder = fs::temp_directory_path() / ("zarododi-report-" + std::to_string(seed()));
    fs::create_directories(folder);
    const std::string target = (folder / "Book.xlsx").string(), report = (folder / "run.jsonl").string();
    ASSERT_FALSE(ReplaceWholeFile(target, "result"));
    {
        ReportWriter writer(report);
        writer.workbookEnded(0, {"C:\\In\\Book.xlsx", target}, {WorkbookStatus::Done, "", 1.5});
    }
    std::string text;
    ASSERT_FALSE(ReadWholeFile(report, text));
    const ParsedReport parsed = ParseReport(ReportFormat::JsonLines, text);
    ASSERT_EQ(parsed.workbooks.size(), 1u);
    ASSERT_TRUE(parsed.workbooks[0].result);
    EXPECT_EQ(parsed.workbooks[0].result->size, 6u);
    const ResumeSelection selection = SelectUnfinished(parsed, {{"C:\\In\\Book.xlsx", target}});
    EXPECT_EQ(selection.alreadyDone.size(), 1u);
    EXPECT_TRUE(selection.toRun.empty());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
