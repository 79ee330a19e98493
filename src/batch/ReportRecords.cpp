#include "batch/ReportRecords.h"

#include "core/Error.h"
#include "core/PathRules.h"

#include <cctype>
#include <charconv>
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

const char* const Columns[] = {"record",  "time",       "source",   "target",  "status", "message",
                               "seconds", "size",       "modified", "library", "macro",  "parameters",
                               "mode",    "subfolders", "xls",      "xlsx",    "shard"};

std::string flag(bool value)
{
    return value ? "1" : "0";
}

std::string secondsText(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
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
    if (r.result) {
        fields.push_back({"size", Kind::Number, std::to_string(r.result->size)});
        fields.push_back({"modified", Kind::Text, r.result->modified});
    }
    return fields;
}

// CSV: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
std::string csvField(const std::string& value)
{
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvLine(const std::vector<Field>& fields)
{
    std::string line;
    for (const char* column : Columns) {
        if (!line.empty() || column != Columns[0])
            line += ',';
        for (const auto& field : fields)
            if (std::string_view(field.name) == column)
                line += csvField(field.value);
    }
    return line + "\n";
}

std::string jsonString(const std::string& value)
{
    std::string text = "\"";
    for (unsigned char c : value) {
        switch (c) {
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text += escaped;
            } else {
                text += static_cast<char>(c);
            }
        }
    }
    return text + "\"";
}

std::string jsonLine(const std::vector<Field>& fields)
{
    std::string line = "{";
    for (const auto& field : fields) {
        if (line.size() > 1)
            line += ',';
        line += jsonString(field.name) + ':';
        if (field.kind == Kind::Text)
            line += jsonString(field.value);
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

// The records of a CSV text, each a list of fields, with the line each begins on. A record not ended by a line
// break is left out.
std::vector<std::pair<std::size_t, std::vector<std::string>>> csvRecords(const std::string& text)
{
    std::vector<std::pair<std::size_t, std::vector<std::string>>> records;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, fieldStarted = false;
    std::size_t line = 1, recordLine = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            fields.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
            records.emplace_back(recordLine, std::move(fields));
            fields.clear();
            recordLine = ++line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    return records;
}

void appendUtf8(std::string& text, unsigned code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A flat JSON object of strings, numbers, true, false and null. Flags read as "1" / "0", null as "".
class JsonObjectReader
{
public:
    JsonObjectReader(const std::string& text, std::size_t line) : text_(text), line_(line) {}

    FieldMap read()
    {
        FieldMap fields;
        expect('{');
        if (peek() == '}') {
            ++pos_;
        } else {
            for (;;) {
                std::string name = string();
                expect(':');
                fields[name] = value();
                const char next = peek();
                ++pos_;
                if (next == '}')
                    break;
                if (next != ',')
                    fail("',' or '}' expected");
            }
        }
        if (peek() != '\0')
            fail("text after the object");
        return fields;
    }

private:
    [[noreturn]] void fail(const std::string& why) const { notARecord(line_, why); }

    char peek()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    void expect(char c)
    {
        if (peek() != c)
            fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    unsigned hex4()
    {
        if (pos_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned code = 0;
        auto [end, error] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
        if (error != std::errc() || end != text_.data() + pos_ + 4)
            fail("bad \\u escape");
        pos_ += 4;
        return code;
    }

    std::string string()
    {
        expect('"');
        std::string value;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c != '\\') {
                value += c;
                continue;
            }
            if (pos_ >= text_.size())
                break;
            c = text_[pos_++];
            switch (c) {
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            case 'b':
                value += '\b';
                break;
            case 'f':
                value += '\f';
                break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00 && text_.compare(pos_, 2, "\\u") == 0) {
                    pos_ += 2;
                    const unsigned low = hex4();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(value, code);
                break;
            }
            default:
                value += c; // \" \\ \/
            }
        }
        if (pos_ >= text_.size())
            fail("unterminated string");
        ++pos_;
        return value;
    }

    std::string value()
    {
        const char c = peek();
        if (c == '"')
            return string();
        for (const auto& [word, meaning] : {std::pair{"true", "1"}, {"false", "0"}, {"null", ""}}) {
            if (text_.compare(pos_, std::char_traits<char>::length(word), word) == 0) {
                pos_ += std::char_traits<char>::length(word);
                return meaning;
            }
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                       std::string_view("+-.eE").find(text_[pos_]) != std::string_view::npos))
            ++pos_;
        if (pos_ == start)
            fail("a value expected");
        return text_.substr(start, pos_ - start);
    }

    const std::string& text_;
    std::size_t line_;
    std::size_t pos_ = 0;
};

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
            value = static_cast<Number>(std::stod(text, &used));
            if (used != text.size())
                notARecord(line, std::string("bad ") + name);
        } catch (const std::logic_error&) {
            notARecord(line, std::string("bad ") + name);
        }
    } else {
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
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++line) {
            std::string record = text.substr(start, end - start);
            if (!record.empty() && record.back() == '\r')
                record.pop_back();
            if (record.find_first_not_of(" \t") == std::string::npos)
                continue;
            addRecord(report, JsonObjectReader(record, line).read(), line);
        }
        return report;
    }
    const std::size_t columns = std::size(Columns);
    for (const auto& [line, fields] : csvRecords(text)) {
        if (fields.size() == 1 && fields[0].empty())
            continue;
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
    auto rest = duration_cast<std::chrono::nanoseconds>(sinceEpoch - secondsPart);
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
        std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(rest.count()));
        stamp += text;
    }
    return stamp + "Z";
}

} // namespace zarododi
