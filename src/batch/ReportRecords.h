#pragma once

#include "batch/RunExecution.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarododi {

// A run report: a run record (when the run started, and its job and options), then one workbook record per
// workbook as it ends. Several runs (resumed runs, the shares of one job) may follow each other in one report.
// Written as CSV with a header line, or as JSON Lines (one object per line) when the file name ends in .jsonl.

// A result file as a run left it: its size and its time of last change (UTC, ISO 8601 to the nanosecond).
struct TargetStamp
{
    std::uintmax_t size = 0;
    std::string modified;
    bool operator==(const TargetStamp&) const = default;
};

struct ReportRunRecord
{
    std::string time; // UTC, ISO 8601
    std::string library;
    std::string macro;
    std::string parameters;
    std::string source;
    std::string target;
    bool folderMode = true;
    bool includeSubfolders = false;
    bool enableXls = true;
    bool enableXlsx = true;
    std::string shard; // "K/N", empty for the whole list
    bool operator==(const ReportRunRecord&) const = default;
};

struct ReportWorkbookRecord
{
    std::string time; // when it ended, UTC, ISO 8601
    std::string source;
    std::string target;
    WorkbookStatus status = WorkbookStatus::Done;
    std::string message;
    double seconds = 0;
    std::optional<TargetStamp> result; // the target's size and time, for done and skipped workbooks
    bool operator==(const ReportWorkbookRecord&) const = default;
};

enum class ReportFormat { Csv, JsonLines };

// JSON Lines for a name ending in .jsonl in any letter case, else CSV.
ReportFormat ReportFormatFor(const std::string& path);

// The CSV header line, with its line break. The columns serve both kinds of record; a record leaves the
// others empty.
std::string CsvHeaderLine();

// One record as a line of the format, with its line break.
std::string FormatRecord(ReportFormat format, const ReportRunRecord& record);
std::string FormatRecord(ReportFormat format, const ReportWorkbookRecord& record);

// The records of a report's text, in order. Header lines are skipped wherever they stand (concatenated
// reports); an unfinished last line (a run killed while writing it) is ignored. Raises Error naming the line
// for anything else that is not a record.
struct ParsedReport
{
    std::vector<ReportRunRecord> runs;
    std::vector<ReportWorkbookRecord> workbooks;
};
ParsedReport ParseReport(ReportFormat format, const std::string& text);

// A time as UTC ISO 8601: "2026-12-17T17:49:58Z", or with nine decimals of the second.
std::string UtcTimestamp(std::chrono::system_clock::time_point time, bool nanoseconds = false);

} // namespace zarododi
