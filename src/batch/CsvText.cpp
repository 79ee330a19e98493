/*
 * Writes single CSV fields and reads CSV text back into records. Both readers run the same
 * one-pass scan, readRecords, and each keeps one half of its result, so the records and the
 * reported end agree for the same text. A record is stored only when its line break is reached.
 */
#include "batch/CsvText.h"

namespace zarododi {

std::string CsvField(const std::string& value)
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

namespace {

struct CsvReading
{
    std::vector<CsvRecord> records;
    CsvEnd end; // how the text ends past them
};

CsvReading readRecords(const std::string& text)
{
    CsvReading reading;
    std::vector<CsvRecord>& records = reading.records;
    CsvEnd& end = reading.end;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, fieldStarted = false;
    std::size_t line = 1, recordLine = 1, quoteLine = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote stands for one: "a""b" reads as a"b.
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
        // A quote opens quoting only at the start of a field, so ab"c keeps its quote as text.
        if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
            quoteLine = line;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
        } else if (c == '\n' || c == '\r') {
            // CR LF is taken as one break; otherwise the LF would add an empty record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            fields.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
            records.push_back({recordLine, std::move(fields)});
            fields.clear();
            recordLine = ++line;
            end.wholeLength = i + 1;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // quoteLine outlives a closed field, so it counts only while quoted is still set.
    end.openQuoteLine = quoted ? quoteLine : 0;
    return reading;
}

} // namespace

std::vector<CsvRecord> CsvRecords(const std::string& text)
{
    return readRecords(text).records;
}

CsvEnd CsvEndOf(const std::string& text)
{
    return readRecords(text).end;
}

} // namespace zarododi
