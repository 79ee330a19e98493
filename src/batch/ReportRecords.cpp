/*
 * Turns run and workbook records into lines of CSV or JSON Lines and reads such lines back. On the
 * way out a record becomes a list of named text fields, which one of two line writers joins up. On
 * the way in each line becomes a map from field name to text, whichever the format, and one
 * routine rebuilds the record from it and checks it. Both CSV directions rest on the same column
 * table; nothing is kept between calls.
 */
#include "batch/ReportRecords.h"

#include "batch/CsvText.h"
#include "batch/FlatJson.h"

#include "core/Error.h"
#include "core/PathRules.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>

namespace zarododi {

namespace {

enum class Kind { Text, Number, Flag };

struct Field
{
    const char* name;
    Kind kind;
    std::string value; // a flag is "1" or "0"; a number its decimal text
};

using FieldMap = std::map<std::string, std::string>;

// The order is part of the CSV format: lines are written in it and read back by position, so
// moving a column makes existing reports read wrongly. "record" has to stay first, since
// ParseReport looks for line starts such as "run,". A field whose name is missing here is dropped
// from CSV without notice.
const char* const Columns[] = {"record",  "time",       "source",   "target",  "status", "message",
                               "seconds", "size",       "modified", "library", "macro",  "parameters",
                               "mode",    "subfolders", "xls",      "xlsx",    "shard"};

std::string flag(bool value)
{
    return value ? "1" : "0";
}

// Three decimals, however long the whole part (a report read back may hold any finite number of seconds).
std::string secondsText(double seconds)
{
    // The first call only measures, and the extra character is room for the terminating null,
    // which the resize then cuts off: 12.3456 gives "12.346", six characters in a buffer of seven.
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.3f", seconds)) + 1, '\0');
    text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "%.3f", seconds)));
    return text;
}

std::vector<Field> fieldsOf(const ReportRunRecord& r)
{
    return {{"record", Kind::Text, "run"},
            {"time", Kind::Text, r.time},
            {"library", Kind::Text, r.library},
            {"macro", Kind::Text, r.macro},
            {"parameters", Kind::Text, r.parameters},
            {"source", Kind::Text, r.source},
            {"target", Kind::Text, r.target},
            {"mode", Kind::Text, r.folderMode ? "folder" : "file"},
            {"subfolders", Kind::Flag, flag(r.includeSubfolders)},
            {"xls", Kind::Flag, flag(r.enableXls)},
            {"xlsx", Kind::Flag, flag(r.enableXlsx)},
            {"shard", Kind::Text, r.shard}};
}

std::vector<Field> fieldsOf(const ReportWorkbookRecord& r)
{
    std::vector<Field> fields{{"record", Kind::Text, "workbook"},
                              {"time", Kind::Text, r.time},
                              {"source", Kind::Text, r.source},
                              {"target", Kind::Text, r.target},
                              {"status", Kind::Text, StatusWord(r.status)},
                              {"message", Kind::Text, r.message},
                              {"seconds", Kind::Number, secondsText(r.seconds)}};
    // Without a result both fields are left out, and the reader takes a missing size as no result.
    // An empty target file still writes "0", so it comes back as a result.
    if (r.result) {
        fields.push_back({"size", Kind::Number, std::to_string(r.result->size)});
        fields.push_back({"modified", Kind::Text, r.result->modified});
    }
    return fields;
}

std::string csvLine(const std::vector<Field>& fields)
{
    std::string line;
    for (const char* column : Columns) {
        // The second test keeps the comma when the first column came out empty and the line is
        // therefore still empty. It compares addresses, which works because column is itself taken
        // from the table.
        if (!line.empty() || column != Columns[0])
            line += ',';
        // Names are compared as text because the two literals need not share an address. A column
        // with no matching field adds nothing between its commas, which keeps the field count the
        // same for both kinds of record.
        for (const auto& field : fields)
            if (std::string_view(field.name) == column)
                line += CsvField(field.value);
    }
    return line + "\n";
}

std::string jsonLine(const std::vector<Field>& fields)
{
    std::string line = "{";
    for (const auto& field : fields) {
        if (line.size() > 1)
            line += ',';
        line += JsonString(field.name) + ':';
        if (field.kind == Kind::Text)
            line += JsonString(field.value);
        else if (field.kind == Kind::Flag)
            line += field.value == "1" ? "true" : "false";
        else
            line += field.value;
    }
    return line + "}\n";
}

std::string formatted(ReportFormat format, const std::vector<Field>& fields)
{
    return format == ReportFormat::Csv ? csvLine(fields) : jsonLine(fields);
}

[[noreturn]] void notARecord(std::size_t line, const std::string& why)
{
    throw Error("Line " + std::to_string(line) + " of the report is not a report record: " + why);
}

// A missing field and an empty one look the same to the callers, so a JSON object may leave out a
// field that may be empty.
std::string get(const FieldMap& fields, const char* name)
{
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

template <typename Number> Number number(const FieldMap& fields, const char* name, std::size_t line)
{
    const std::string text = get(fields, name);
    Number value{};
    if constexpr (std::is_floating_point_v<Number>) {
        try {
            std::size_t used = 0;
            // Text with no number in it, such as an empty field, and a number out of range, such
            // as 1e999, make stod throw; both exceptions are logic errors. Trailing text does not
            // throw, so "1.5s" is caught by comparing the count of characters used.
            value = static_cast<Number>(std::stod(text, &used));
            // An infinity or "nan" would be written back as text that is no JSON number.
            if (used != text.size() || !std::isfinite(value))
                notARecord(line, std::string("bad ") + name);
        } catch (const std::logic_error&) {
            notARecord(line, std::string("bad ") + name);
        }
    } else {
        // The end has to be checked as well, since from_chars stops without an error at the first
        // character that does not fit: "12x" would otherwise read as 12.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            notARecord(line, std::string("bad ") + name);
    }
    return value;
}

void addRecord(ParsedReport& report, const FieldMap& fields, std::size_t line)
{
    const std::string kind = get(fields, "record");
    if (kind == "run") {
        ReportRunRecord run;
        run.time = get(fields, "time");
        run.library = get(fields, "library");
        run.macro = get(fields, "macro");
        run.parameters = get(fields, "parameters");
        run.source = get(fields, "source");
        run.target = get(fields, "target");
        // Any word but "file" counts as folder mode, a missing one included, which agrees with the
        // record's default.
        run.folderMode = get(fields, "mode") != "file";
        run.includeSubfolders = get(fields, "subfolders") == "1";
        run.enableXls = get(fields, "xls") == "1";
        run.enableXlsx = get(fields, "xlsx") == "1";
        run.shard = get(fields, "shard");
        report.runs.push_back(std::move(run));
        return;
    }
    if (kind != "workbook")
        notARecord(line, "unknown record '" + kind + "'");
    ReportWorkbookRecord workbook;
    workbook.time = get(fields, "time");
    workbook.source = get(fields, "source");
    workbook.target = get(fields, "target");
    const std::string status = get(fields, "status");
    bool known = false;
    // Matching against StatusWord keeps reader and writer on the same words. A new status has to
    // be added to this list, or reports holding it are refused.
    for (auto candidate :
         {WorkbookStatus::Done, WorkbookStatus::Failed, WorkbookStatus::Skipped, WorkbookStatus::Interrupted}) {
        if (status == StatusWord(candidate)) {
            workbook.status = candidate;
            known = true;
        }
    }
    if (!known)
        notARecord(line, "unknown status '" + status + "'");
    workbook.message = get(fields, "message");
    workbook.seconds = number<double>(fields, "seconds", line);
    if (!get(fields, "size").empty())
        workbook.result = TargetStamp{number<std::uintmax_t>(fields, "size", line), get(fields, "modified")};
    report.workbooks.push_back(std::move(workbook));
}

} // namespace

ReportFormat ReportFormatFor(const std::string& path)
{
    // The length test comes first because the subtraction would wrap around for a shorter path.
    // "runs.JSONL" is cut at 10 - 6 = 4, which leaves ".JSONL".
    const std::string tail = ".jsonl";
    if (path.size() >= tail.size() && SameTextIgnoringCase(path.substr(path.size() - tail.size()), tail))
        return ReportFormat::JsonLines;
    return ReportFormat::Csv;
}

std::string CsvHeaderLine()
{
    std::string line;
    for (const char* column : Columns)
        line += (line.empty() ? "" : ",") + std::string(column);
    return line + "\n";
}

std::string FormatRecord(ReportFormat format, const ReportRunRecord& record)
{
    return formatted(format, fieldsOf(record));
}

std::string FormatRecord(ReportFormat format, const ReportWorkbookRecord& record)
{
    return formatted(format, fieldsOf(record));
}

ParsedReport ParseReport(ReportFormat format, const std::string& text)
{
    ParsedReport report;
    if (format == ReportFormat::JsonLines) {
        std::size_t start = 0, line = 1;
        // A line counts only once its line break is found, which is how a last line cut short
        // drops out. The line number advances in the loop header, so that skipped blank lines are
        // counted too.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++line) {
            std::string record = text.substr(start, end - start);
            if (!record.empty() && record.back() == '\r')
                record.pop_back();
            if (record.find_first_not_of(" \t") == std::string::npos)
                continue;
            FieldMap fields;
            // Only the JSON reading is guarded: addRecord names the line in its own errors, which
            // would otherwise be wrapped a second time.
            try {
                fields = ReadFlatJsonObject(record);
            } catch (const Error& e) {
                notARecord(line, e.what());
            }
            addRecord(report, fields, line);
        }
        return report;
    }
    const std::size_t columns = std::size(Columns);
    // What follows the last whole record is a record cut short, unless a quote left open in the middle of the
    // report swallowed the records after it.
    const CsvEnd end = CsvEndOf(text);
    if (end.openQuoteLine != 0) {
        const std::string rest = text.substr(end.wholeLength);
        for (const char* start : {"\nworkbook,", "\nrun,", "\nrecord,"})
            if (rest.find(start) != std::string::npos)
                notARecord(end.openQuoteLine, "a quoted field is not closed");
    }
    for (const auto& [line, fields] : CsvRecords(text)) {
        if (fields.size() == 1 && fields[0].empty())
            continue;
        // This has to precede the lookups by position below, which rely on every column being
        // there.
        if (fields.size() != columns)
            notARecord(line, std::to_string(fields.size()) + " fields instead of " + std::to_string(columns));
        if (fields[0] == Columns[0] && fields[1] == Columns[1])
            continue; // a header line
        FieldMap map;
        for (std::size_t c = 0; c < columns; ++c)
            map[Columns[c]] = fields[c];
        addRecord(report, map, line);
    }
    return report;
}

std::string UtcTimestamp(std::chrono::system_clock::time_point time, bool nanoseconds)
{
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    auto secondsPart = duration_cast<seconds>(sinceEpoch);
    // The parameter hides the name of the unit, hence the full qualification.
    auto rest = duration_cast<std::chrono::nanoseconds>(sinceEpoch - secondsPart);
    // The cast to seconds rounds toward zero, so a time before 1970 leaves a negative rest. For
    // -1.25 s the parts are -1 s and -0.25 s; borrowing a second makes them -2 s and 0.75 s, which
    // reads 23:59:58.75.
    if (rest.count() < 0) {
        secondsPart -= seconds(1);
        rest += seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(secondsPart.count());
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &whole);
#else
    gmtime_r(&whole, &parts);
#endif
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::string stamp = text;
    if (nanoseconds) {
        // The zero padding carries the value: 5000000 ns must read ".005000000", not ".5000000".
        std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(rest.count()));
        stamp += text;
    }
    return stamp + "Z";
}

} // namespace zarododi
