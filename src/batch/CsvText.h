#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zarododi {

// A field as CSV writes it: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& value);

// A record of a CSV text and the line it begins on (from 1).
struct CsvRecord
{
    std::size_t line = 1;
    std::vector<std::string> fields;
};

// The records of a CSV text, quoted fields across line breaks included. A record not ended by a line break (a
// text cut short) is left out. Lines end in LF, CR LF or CR.
std::vector<CsvRecord> CsvRecords(const std::string& text);

// How the text ends past its last whole record: where that record's line break ends (0 when there is none), and,
// when a quoted field is left open there, the line it opened on (0 otherwise).
struct CsvEnd
{
    std::size_t wholeLength = 0;
    std::size_t openQuoteLine = 0;
};
CsvEnd CsvEndOf(const std::string& text);

} // namespace zarododi
