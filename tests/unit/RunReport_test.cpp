// Run reports: the CSV and JSON Lines records, reading reports back (concatenated, cut short), the writer, and
// which workbooks a resumed run leaves out.
#include "batch/ResumeSelection.h"
#include "batch/RunReport.h"
#include "core/ValidationError.h"
#include "support/TestSupport.h"
#include "unit/SettingsTestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zarododi;
using ::testing::HasSubstr;

namespace {

using settingstest::ReadBytes;
using settingstest::ScratchFolder;
using settingstest::WriteBytes;

// The library and the parameters hold commas and quotes so that both formats have something to
// escape. folderMode and the xlsx switch are left at their defaults, which the expected records
// show as folder and 1.
ReportRunRecord sampleRun()
{
    ReportRunRecord run;
    run.time = "2026-12-17T10:00:00Z";
    run.library = "/lib/Tools, \"v2\".xlsm";
    run.macro = "AddTotals";
    run.parameters = "\"a,b\",1";
    run.source = "/in/";
    run.target = "/out/";
    run.includeSubfolders = true;
    run.enableXls = false;
    run.shard = "2/3";
    return run;
}

// Only a done or skipped workbook has a result to stamp, so the other statuses leave size and time
// of change out. 1.25 is exact in binary, so it survives being written as 1.250 and compares equal
// when read back.
ReportWorkbookRecord sampleWorkbook(std::string source, WorkbookStatus status, std::string message = {})
{
    ReportWorkbookRecord record;
    record.time = "2026-12-17T10:00:01Z";
    record.source = "/in/" + source;
    record.target = "/out/" + source;
    record.status = status;
    record.message = std::move(message);
    record.seconds = 1.25;
    if (status == WorkbookStatus::Done || status == WorkbookStatus::Skipped)
        record.result = TargetStamp{5120, "2026-12-17T10:00:01.123456789Z"};
    return record;
}

} // namespace

// Only the last extension counts, in upper or lower case. Everything else is CSV, including
// run.json and a file named just jsonl.
TEST(ReportRecords, FormatFollowsTheFileName)
{
    const std::pair<const char*, ReportFormat> cases[] = {
        {"run.jsonl", ReportFormat::JsonLines}, {"/a/RUN.JSONL", ReportFormat::JsonLines},
        {"run.csv", ReportFormat::Csv},         {"run.json", ReportFormat::Csv},
        {"jsonl", ReportFormat::Csv},           {"run.jsonl.csv", ReportFormat::Csv},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(ReportFormatFor(path), format) << path;
}

TEST(ReportRecords, CsvQuotesFieldsThatNeedIt)
{
    EXPECT_EQ(CsvHeaderLine(), "record,time,source,target,status,message,seconds,size,modified,library,macro,"
                               "parameters,mode,subfolders,xls,xlsx,shard\n");
    // A run fills 12 of the 17 columns; the five from status to modified stay empty. A field with
    // a comma or quote is quoted and its own quotes are doubled, so "v2" is written as ""v2"".
    EXPECT_EQ(FormatRecord(ReportFormat::Csv, sampleRun()),
              "run,2026-12-17T10:00:00Z,/in/,/out/,,,,,,\"/lib/Tools, \"\"v2\"\".xlsm\",AddTotals,\"\"\"a,b\"\",1\","
              "folder,1,0,1,2/3\n");
    // The line break stays as it is inside the quoted message, so one record can take up two lines
    // of the file. A reader must not split the text at line breaks first.
    EXPECT_EQ(FormatRecord(ReportFormat::Csv, sampleWorkbook("a.xls", WorkbookStatus::Failed, "line one\nline two")),
              "workbook,2026-12-17T10:00:01Z,/in/a.xls,/out/a.xls,failed,\"line one\nline two\",1.250,,,,,,,,,,\n");
    EXPECT_EQ(FormatRecord(ReportFormat::Csv, sampleWorkbook("b.xls", WorkbookStatus::Done)),
              "workbook,2026-12-17T10:00:01Z,/in/b.xls,/out/b.xls,done,,1.250,5120,2026-12-17T10:00:01.123456789Z,,,"
              ",,,,,\n");
}

TEST(ReportRecords, JsonLinesEscapeAndTypeTheirValues)
{
    // Switches are real booleans here, where the CSV has 1 and 0.
    EXPECT_EQ(FormatRecord(ReportFormat::JsonLines, sampleRun()),
              "{\"record\":\"run\",\"time\":\"2026-12-17T10:00:00Z\",\"library\":\"/lib/Tools, \\\"v2\\\".xlsm\","
              "\"macro\":\"AddTotals\",\"parameters\":\"\\\"a,b\\\",1\",\"source\":\"/in/\",\"target\":\"/out/\","
              "\"mode\":\"folder\",\"subfolders\":true,\"xls\":false,\"xlsx\":true,\"shard\":\"2/3\"}\n");
    EXPECT_EQ(FormatRecord(ReportFormat::JsonLines,
                           sampleWorkbook("a.xls", WorkbookStatus::Failed, "tab\there\\ \"q\"\r\n\x01")),
              "{\"record\":\"workbook\",\"time\":\"2026-12-17T10:00:01Z\",\"source\":\"/in/a.xls\",\"target\":"
              "\"/out/a.xls\",\"status\":\"failed\",\"message\":\"tab\\there\\\\ \\\"q\\\"\\r\\n\\u0001\","
              "\"seconds\":1.250}\n");
}

TEST(ReportRecords, EveryRecordReadsBackAsWritten)
{
    std::vector<ReportWorkbookRecord> workbooks{
        sampleWorkbook("a,b.xls", WorkbookStatus::Done),
        sampleWorkbook("ü \"q\".xlsx", WorkbookStatus::Failed, "Cannot open, \"x\"\nsecond line\ttab\x02"),
        sampleWorkbook("c.xls", WorkbookStatus::Skipped, "made by an earlier run"),
        sampleWorkbook("d.xls", WorkbookStatus::Interrupted, InterruptedMessages::Abandoned),
    };
    // Together with sampleRun this covers both modes, and a run with and without a shard.
    ReportRunRecord fileMode = sampleRun();
    fileMode.folderMode = false;
    fileMode.shard.clear();
    for (auto format : {ReportFormat::Csv, ReportFormat::JsonLines}) {
        std::string text = format == ReportFormat::Csv ? CsvHeaderLine() : "";
        text += FormatRecord(format, sampleRun());
        for (const auto& record : workbooks)
            text += FormatRecord(format, record);
        // Written after the workbooks on purpose: runs and workbooks are read into separate lists,
        // each in the order of the file, so a run record may stand anywhere.
        text += FormatRecord(format, fileMode);
        const ParsedReport parsed = ParseReport(format, text);
        EXPECT_EQ(parsed.runs, (std::vector<ReportRunRecord>{sampleRun(), fileMode}));
        EXPECT_EQ(parsed.workbooks, workbooks);
    }
}

// Lines as earlier versions wrote them (control characters as \u escapes, bytes of file names that are no UTF-8 as
// they are, spaces between members) read as they did; a name that is no UTF-8, or holds the characters that stand
// in for such bytes while reading (in a line without such bytes), is written and read back byte for byte.
TEST(ReportRecords, OldJsonLinesAndNamesThatAreNoUtf8ReadBack)
{
    // The spaces around the seconds value and the null size are part of the test: both must be
    // accepted, and a null size means that there is no result stamp.
    const std::string written =
        "{\"record\":\"workbook\",\"time\":\"t\",\"source\":\"/in/caf\xE9.xls\","
        "\"target\":\"/out/\xFF\xC3\",\"status\":\"failed\",\"message\":\"a\\u0008b\\u000cc\\u001f\","
        "\"seconds\": 1.250 , \"size\":null}\n";
    const ParsedReport parsed = ParseReport(ReportFormat::JsonLines, written);
    ASSERT_EQ(parsed.workbooks.size(), 1u);
    EXPECT_EQ(parsed.workbooks[0].source, "/in/caf\xE9.xls");
    EXPECT_EQ(parsed.workbooks[0].target, "/out/\xFF\xC3");
    EXPECT_EQ(parsed.workbooks[0].message, "a\bb\fc\x1f");
    EXPECT_EQ(parsed.workbooks[0].seconds, 1.25);
    EXPECT_FALSE(parsed.workbooks[0].result);

    for (const std::string name : {"/in/caf\xE9.xls", "/in/\xF4\x8F\xBF\xBF.xls", "\xC3\xA9 \xED\xA0\x80 \xE2\x82"}) {
        ReportWorkbookRecord record = sampleWorkbook("x.xls", WorkbookStatus::Done);
        // Only the source gets the odd bytes. Comparing the whole record below also shows that the
        // other fields of the same line are unharmed.
        record.source = name;
        const ParsedReport back = ParseReport(ReportFormat::JsonLines, FormatRecord(ReportFormat::JsonLines, record));
        ASSERT_EQ(back.workbooks.size(), 1u);
        EXPECT_EQ(back.workbooks[0], record);
    }
}

// The text imitates two report files joined together, so for CSV the header appears a second time
// in the middle and has to be passed over. The final record is cut to half its length and has no
// line end; it is dropped without an error, which leaves two workbooks.
TEST(ReportRecords, ConcatenatedReportsAndALastLineCutShortRead)
{
    for (auto format : {ReportFormat::Csv, ReportFormat::JsonLines}) {
        const std::string header = format == ReportFormat::Csv ? CsvHeaderLine() : "";
        ReportRunRecord second = sampleRun();
        second.shard = "3/3";
        const std::string partial = FormatRecord(format, sampleWorkbook("torn.xls", WorkbookStatus::Done));
        const std::string text = header + FormatRecord(format, sampleRun()) +
                                 FormatRecord(format, sampleWorkbook("a.xls", WorkbookStatus::Done)) + header +
                                 FormatRecord(format, second) +
                                 FormatRecord(format, sampleWorkbook("b.xls", WorkbookStatus::Failed, "x\ny")) +
                                 partial.substr(0, partial.size() / 2);
        const ParsedReport parsed = ParseReport(format, text);
        ASSERT_EQ(parsed.runs.size(), 2u);
        EXPECT_EQ(parsed.runs[1].shard, "3/3");
        ASSERT_EQ(parsed.workbooks.size(), 2u);
        EXPECT_EQ(parsed.workbooks[0].source, "/in/a.xls");
        EXPECT_EQ(parsed.workbooks[1].message, "x\ny");
    }
}

TEST(ReportRecords, AnythingElseIsRefusedNamingItsLine)
{
    const std::pair<ReportFormat, std::string> cases[] = {
        {ReportFormat::Csv, CsvHeaderLine() + "workbook,t,/a,/b,done\n"},
        {ReportFormat::Csv, CsvHeaderLine() + "workbook,t,/a,/b,finished,,1,,,,,,,,,,\n"},
        {ReportFormat::Csv, CsvHeaderLine() + "workbook,t,/a,/b,done,,soon,,,,,,,,,,\n"},
        {ReportFormat::Csv, CsvHeaderLine() + "other,t,/a,/b,done,,1,,,,,,,,,,\n"},
        {ReportFormat::JsonLines, "{\"record\":\"run\"}\n{\"record\":\"workbook\",\"status\":\"done\"\n"},
        {ReportFormat::JsonLines, "{\"record\":\"run\"}\nnot json\n"},
        {ReportFormat::JsonLines, "{\"record\":\"run\"}\n{\"record\":\"workbook\",\"status\":\"done\","
                                  "\"seconds\":1,\"size\":-3}\n"},
    };
    for (const auto& [format, text] : cases)
        EXPECT_THAT(test::ErrorText([&] { ParseReport(format, text); }), HasSubstr("Line 2 of the report")) << text;
}

TEST(ReportRecords, TimesAreUtcToTheNanosecond)
{
    // The cast is needed because the system clock's tick differs between standard libraries, and a
    // conversion that could lose precision is not implicit. 5000 nanoseconds are 5 microseconds,
    // so the value also survives on a clock that counts in microseconds.
    const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(1798243200)) +
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(5000));
    EXPECT_EQ(UtcTimestamp(time), "2026-12-26T00:00:00Z");
    EXPECT_EQ(UtcTimestamp(time, true), "2026-12-26T00:00:00.000005000Z");
}

TEST(ReportWriter, AppendsFlushedLinesWithOneHeader)
{
    ScratchFolder scratch;
    for (const char* name : {"r.csv", "r.jsonl"}) {
        const std::string path = scratch.file(name);
        const ReportFormat format = ReportFormatFor(path);
        const std::string header = format == ReportFormat::Csv ? CsvHeaderLine() : "";
        {
            ReportWriter writer(path);
            writer.write(sampleRun());
            // Read while the writer is still open, so the record must have been flushed by write
            // itself. A run that is killed then keeps the records it has written.
            EXPECT_EQ(ReadBytes(path), header + FormatRecord(format, sampleRun())) << "on disk before the writer goes";
        }
        ReportWriter again(path);
        // Opening the same path again adds to the file. The target named here was not created, so
        // there is nothing to stamp although the status is Done.
        again.workbookEnded(0, {"/in/gone.xls", scratch.file("missing.xls")}, {WorkbookStatus::Done, "", 0.5});
        const ParsedReport parsed = ParseReport(format, ReadBytes(path));
        EXPECT_EQ(parsed.runs.size(), 1u);
        ASSERT_EQ(parsed.workbooks.size(), 1u);
        EXPECT_FALSE(parsed.workbooks[0].result) << "a done workbook without a target has no stamp";
        if (format == ReportFormat::Csv) {
            // Searching from position 1 steps over the header at the start, so a hit would be a
            // second one. This is done for CSV only, because the empty header of JSON Lines would
            // be found at once.
            EXPECT_EQ(ReadBytes(path).find(header, 1), std::string::npos) << "one header line";
        }
    }
    // The writer creates the file but not the folders above it.
    EXPECT_THAT(test::ErrorText([&] { ReportWriter(scratch.file("no/folder/r.csv")); }),
                HasSubstr("Cannot create file"));
}

// A run killed while it wrote a record leaves it cut short; the next run's records start on a line of their own,
// and the report reads back whole however often the job is resumed.
TEST(ReportWriter, ARecordCutShortGoesBeforeTheNextRunAppends)
{
    ScratchFolder scratch;
    for (const char* name : {"r.csv", "r.jsonl"}) {
        const std::string path = scratch.file(name);
        const ReportFormat format = ReportFormatFor(path);
        const std::string header = format == ReportFormat::Csv ? CsvHeaderLine() : "";
        const std::string first = FormatRecord(format, sampleRun());
        const std::string second = FormatRecord(format, sampleWorkbook("a.xls", WorkbookStatus::Failed, "two\nlines"));
        const std::string whole = header + first + second;
        // Cut in the header, after the first record, inside the second (inside its quoted two-line message too).
        for (const std::size_t cut :
             {std::size_t(3), header.size() + first.size(), whole.size() - 12, whole.size() - 1}) {
            WriteBytes(path, whole.substr(0, cut));
            // The first writer meets the torn end and removes it; the second finds a whole file
            // and must only append. That gives two b.xls records, and a.xls is gone after each of
            // the cuts.
            for (int run = 0; run < 2; ++run) {
                ReportWriter writer(path);
                writer.write(sampleWorkbook("b.xls", WorkbookStatus::Done));
            }
            const ParsedReport parsed = ParseReport(format, ReadBytes(path));
            // The run record survives when the cut lies at or behind its end. For JSON Lines the
            // header is empty, so the cut at 3 falls inside the run record itself.
            const bool firstKept = cut >= header.size() + first.size();
            EXPECT_EQ(parsed.runs.size(), firstKept ? 1u : 0u) << name << " " << cut;
            ASSERT_EQ(parsed.workbooks.size(), 2u) << name << " " << cut;
            EXPECT_EQ(parsed.workbooks[0].source, "/in/b.xls");
            EXPECT_EQ(parsed.workbooks[1].source, "/in/b.xls");
        }
    }
}

// A report written to a stream, such as another program's standard input, is written as it is.
TEST(ReportWriter, AReportToAStreamIsWrittenAsItIs)
{
    // A device has no earlier content to examine or cut back, so opening and writing must work
    // without treating it like a regular file.
    EXPECT_NO_THROW({
        ReportWriter writer("/dev/null");
        writer.write(sampleRun());
    });
}

TEST(ReportRecords, AQuoteLeftOpenInTheMiddleIsAnErrorNamingItsLine)
{
    const std::string broken = FormatRecord(ReportFormat::Csv, sampleWorkbook("a.xls", WorkbookStatus::Done));
    const std::string text = CsvHeaderLine() + FormatRecord(ReportFormat::Csv, sampleRun()) + "workbook,\"2026" +
                             broken.substr(broken.find(',', 9)) + broken + broken;
    EXPECT_THAT(test::ErrorText([&] { ParseReport(ReportFormat::Csv, text); }),
                HasSubstr("Line 3 of the report is not a report record: a quoted field is not closed"));
}

// A workbook is left out when its last record says done or skipped, its target is the one now
// planned, and the file there still matches the stamp. Each name stands for one way to meet or
// miss this.
TEST(ResumeSelection, LeavesOutOnlyWorkbooksMadeAndUnchangedSince)
{
    ScratchFolder scratch;
    const auto target = [&](const std::string& name) { return scratch.file(name); };
    for (const char* name : {"done.xls", "changed.xls", "skipped.xls", "failed.xls", "redone.xls", "moved.xls"})
        WriteBytes(target(name), "result");
    // The stamp is taken from the file as it is at this moment, so the files must be written
    // before the records are made, and changed.xls rewritten only afterwards.
    const auto recorded = [&](const std::string& name, WorkbookStatus status, const std::string& at) {
        ReportWorkbookRecord record;
        record.source = "/in/" + name;
        record.target = target(at);
        record.status = status;
        if (status == WorkbookStatus::Done || status == WorkbookStatus::Skipped)
            record.result = StampOf(target(at));
        return record;
    };
    ParsedReport report;
    report.runs.push_back(sampleRun());
    // redone.xls has two records, and the later one counts: its file is unchanged since it was
    // done, but the interruption that followed makes it run again.
    report.workbooks = {
        recorded("done.xls", WorkbookStatus::Done, "done.xls"),
        recorded("changed.xls", WorkbookStatus::Done, "changed.xls"),
        recorded("skipped.xls", WorkbookStatus::Skipped, "skipped.xls"),
        recorded("failed.xls", WorkbookStatus::Failed, "failed.xls"),
        recorded("redone.xls", WorkbookStatus::Done, "redone.xls"),
        recorded("redone.xls", WorkbookStatus::Interrupted, "redone.xls"),
        recorded("moved.xls", WorkbookStatus::Done, "moved.xls"),
        recorded("removed.xls", WorkbookStatus::Done, "done.xls"),
    };
    // The record was built with the stamp of done.xls, because removed.xls has no file to stamp.
    // Pointing it at the missing file now gives a result that was made and has since been deleted.
    report.workbooks.back().target = target("removed.xls");
    // The new content is 14 characters against 6, so the size alone shows the change, even if both
    // writes fall into the same clock tick.
    WriteBytes(target("changed.xls"), "another result");

    std::vector<WorkItem> items;
    for (const char* name :
         {"done.xls", "changed.xls", "skipped.xls", "failed.xls", "redone.xls", "moved.xls", "removed.xls", "new.xls"})
        items.push_back({std::string("/in/") + name, target(name)});
    // Index 5 is moved.xls in the list above, so the two must be kept in step. Its recorded result
    // is intact, but the plan now wants it elsewhere.
    items[5].target = target("elsewhere/moved.xls");

    const ResumeSelection selection = SelectUnfinished(report, items);
    std::vector<std::string> left, run;
    for (const auto& [item, stamp] : selection.alreadyDone)
        left.push_back(item.source);
    for (const auto& item : selection.toRun)
        run.push_back(item.source);
    EXPECT_EQ(left, (std::vector<std::string>{"/in/done.xls", "/in/skipped.xls"}));
    // The workbooks to run keep the order of the plan, and new.xls, which has no record, is among
    // them.
    EXPECT_EQ(run, (std::vector<std::string>{"/in/changed.xls", "/in/failed.xls", "/in/redone.xls", "/in/moved.xls",
                                             "/in/removed.xls", "/in/new.xls"}));
}

TEST(ResumeSelection, AReportOfAnotherJobIsRefused)
{
    ParsedReport report;
    report.runs = {sampleRun(), sampleRun()};
    report.runs[1].shard = "1/3";
    report.runs[1].includeSubfolders = false; // options other than the job's may differ between its runs
    ReportRunRecord job = sampleRun();
    job.time = "later";
    // "(no error)" is what ErrorText returns when nothing was thrown. The time, the shard and the
    // subfolder switch all differ here, and none of them makes it another job.
    EXPECT_EQ(test::ErrorText([&] { CheckSameJob(report, job, "r.csv"); }), "(no error)");

    const std::pair<std::string ReportRunRecord::*, const char*> fields[] = {
        {&ReportRunRecord::library, "library"},
        {&ReportRunRecord::macro, "macro"},
        {&ReportRunRecord::parameters, "parameters"},
        {&ReportRunRecord::source, "source"},
        {&ReportRunRecord::target, "target"}};
    // Changes one field at a time and leaves the rest equal, so the message has to name exactly
    // that field.
    for (const auto& [field, name] : fields) {
        ReportRunRecord other = job;
        other.*field += "x";
        EXPECT_THAT(test::ErrorText([&] { CheckSameJob(report, other, "r.csv"); }),
                    HasSubstr("The report \"r.csv\" is of another job: its " + std::string(name) + " is"))
            << name;
        // ErrorText yields only the text, so the type of the error is checked by a second call.
        EXPECT_THROW(CheckSameJob(report, other, "r.csv"), ValidationError);
    }
}
