/*
 * Checks the readers and writers of workbook, VBA, settings and report data against arbitrary
 * bytes. Each target takes one input as a string, hands it to the code under test and treats the
 * typed errors caught there as a normal answer to damaged input. Where a result can be checked,
 * expect raises FuzzFailure on a broken promise, usually that something written reads back the
 * same. The table at the end ties target names to these functions, and the fuzzer's entry picks
 * one from it by name. The two targets for code that takes a path share one scratch file,
 * rewritten for each input.
 */
#include "fuzz/FuzzTargets.h"

#include "automation/MacroArguments.h"
#include "batch/ReportRecords.h"
#include "core/Error.h"
#include "formats/CodePageText.h"
#include "formats/CompoundFile.h"
#include "formats/CoreProperties.h"
#include "formats/SummaryInformation.h"
#include "formats/VbaDecompression.h"
#include "formats/VbaDirStream.h"
#include "formats/VbaFormatError.h"
#include "formats/VbaProjectFile.h"
#include "formats/ZipArchive.h"
#include "settings/IniFile.h"
#include "settings/ListFile.h"
#include "vba/ConditionalCompilation.h"
#include "vba/SourceAdaptation.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

namespace zarododi::fuzz {

namespace {

// Throws instead of using assert, so the promises are still checked in builds that define NDEBUG.
void expect(bool promise, const std::string& what)
{
    if (!promise)
        throw FuzzFailure(what);
}

// The input cut at its first `count` line feeds: the lines before them and the rest.
std::vector<std::string> leadingLines(const std::string& bytes, std::size_t count)
{
    // The result has count + 1 pieces whatever the input, so callers index it without a check.
    // With a count of 3, "a\nb" gives "a", "b", "" and "".
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            pieces.push_back(bytes.substr(start));
            // Further rounds and the final substr then start exactly at the end, which gives empty
            // strings; a start beyond the end would throw.
            start = bytes.size();
            continue;
        }
        pieces.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(bytes.substr(start));
    return pieces;
}

// A file of this process for the readers that take a path; removed when the process ends.
const std::string& scratchFile()
{
    // Made on the first call and kept until static objects are destroyed at exit. The process id
    // in the name keeps fuzzers running side by side from overwriting each other's file.
    static const struct Scratch
    {
        std::string path =
            (std::filesystem::temp_directory_path() / ("zarododi-fuzz-" + std::to_string(::getpid()) + ".txt"))
                .string();
        ~Scratch()
        {
            // The overload with an error code does not throw on a failed removal, which matters
            // inside a destructor.
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } scratch;
    return scratch.path;
}

void writeScratch(const std::string& bytes)
{
    // Truncation drops what the previous input left, and binary mode keeps the line ends as they
    // came. The stream closes on return, so a reader must open the path only after this function
    // is done.
    std::ofstream file(scratchFile(), std::ios::binary | std::ios::trunc);
    file << bytes;
    expect(file.good(), "the scratch file cannot be written");
}

// Streams that workbooks and VBA projects hold, looked up in every compound file.
const char* const KnownStreams[] = {"Workbook",
                                    "\005SummaryInformation",
                                    "_VBA_PROJECT_CUR/PROJECT",
                                    "_VBA_PROJECT_CUR/VBA/dir",
                                    "_VBA_PROJECT_CUR/VBA/Module1",
                                    "VBA/dir",
                                    "PROJECT"};

// The added stream has the input's size modulo 5000 as its length: an input of 12000 bytes adds
// 2000. Lengths from 0 to 4999 thus fall on both sides of 4096 bytes, the usual limit below which
// a compound file keeps a stream in its mini stream.
void compoundFile(const std::string& bytes)
{
    std::optional<formats::CompoundFile> file;
    try {
        file.emplace(bytes);
    } catch (const formats::VbaFormatError&) {
        return;
    }
    // Holds only the known streams this input really has; they are what the rewritten file is
    // compared with.
    std::map<std::string, std::string> streams;
    for (const char* path : KnownStreams) {
        try {
            if (auto stream = file->stream(path))
                streams[path] = *stream;
        } catch (const formats::VbaFormatError&) {
            return; // a damaged stream: writing the file again would carry the damage
        }
        (void)file->contains(path);
    }
    // Written again with one stream added, the file reads back: the new stream and every stream it had.
    const std::string added(bytes.size() % 5000, 'z');
    std::string written;
    try {
        written = file->withStreams({{"FuzzAdded", added}});
    } catch (const formats::VbaFormatError&) {
        return;
    }
    // Outside any try on purpose of the check: an error while reopening our own output leaves the
    // target as a failure, while the same error on the input is accepted.
    const formats::CompoundFile again(written);
    expect(again.stream("FuzzAdded") == added, "the added stream does not read back");
    for (const auto& [path, content] : streams)
        expect(again.stream(path) == content, std::string("the stream ") + path + " changed when written again");
}

void zipArchive(const std::string& bytes)
{
    std::optional<formats::ZipArchive> zip;
    try {
        zip.emplace(bytes);
    } catch (const formats::VbaFormatError&) {
        return;
    }
    std::map<std::string, std::string> members;
    bool damaged = false;
    for (const std::string& name : zip->names()) {
        try {
            // A name the archive lists twice is recorded once, with the content of its first
            // successful read.
            if (auto content = zip->member(name); content && !members.count(name))
                members[name] = *content;
        } catch (const formats::VbaFormatError&) {
            // The loop goes on, so the members after a damaged one are still read; only the
            // rewriting is given up.
            damaged = true;
        }
    }
    if (damaged)
        return;
    // Written again with one member added, the archive reads back: the new member and every member it had.
    const std::string added = "added " + std::to_string(bytes.size());
    std::string written;
    try {
        written = zip->withMembers({}, {{"fuzz/added.txt", added}});
    } catch (const formats::VbaFormatError&) {
        return;
    }
    const formats::ZipArchive again(written);
    expect(again.member("fuzz/added.txt") == added, "the added member does not read back");
    for (const auto& [name, content] : members)
        expect(again.member(name) == content, "the member " + name + " changed when written again");
}

void vbaDecompression(const std::string& bytes)
{
    // First the input is taken as a compressed container, where a refusal is fine. Below it is
    // taken as plain content.
    try {
        (void)formats::DecompressVbaContainer(bytes);
    } catch (const formats::VbaFormatError&) {
    }
    // No error is accepted here, since any bytes at all, none included, must survive compression
    // and decompression.
    expect(formats::DecompressVbaContainer(formats::CompressVbaContainer(bytes)) == bytes,
           "compressed and decompressed, the bytes differ");
}

void dirStream(const std::string& bytes)
{
    try {
        const formats::DirContent content = formats::ParseDirStream(bytes);
        // Begin and end must be usable as a slice of the input; an empty slice and one that ends
        // at the last byte are both allowed.
        for (const auto& module : content.modules)
            expect(module.recordsBegin <= module.recordsEnd && module.recordsEnd <= bytes.size(),
                   "a module's records lie outside the stream");
    } catch (const formats::VbaFormatError&) {
    }
}

void vbaProject(const std::string& bytes)
{
    // Nothing is checked about the result: the target only shows crashes and exceptions other than
    // Error.
    try {
        (void)formats::ParseVbaProject(bytes, "fuzz.xlsm");
    } catch (const Error&) {
    }
}

// The first two bytes choose the code page.
void codePageText(const std::string& bytes)
{
    // Reordering or resizing this list changes which code page a saved input selects.
    static const unsigned CodePages[] = {1252, 1251, 1250, 932, 936, 949, 950, 65001, 1200, 10000, 20127, 28591, 874};
    if (bytes.size() < 2)
        return;
    // Only the first byte enters the index; the text starts after the second. A first byte of 68
    // gives 68 % 13 = 3, code page 932. Without the cast, bytes above 127 could be negative where
    // char is signed and index outside the list.
    const unsigned codePage = CodePages[static_cast<unsigned char>(bytes[0]) % std::size(CodePages)];
    const std::string text = bytes.substr(2);
    (void)formats::Utf8FromUtf16Le(text);
    try {
        const std::string utf8 = formats::Utf8FromCodePage(text, codePage);
        // Text read from the code page goes back into it.
        expect(formats::CodePageFromUtf8(utf8, codePage).has_value(),
               "text read from a code page cannot be written back");
    } catch (const formats::VbaFormatError&) {
    }
    // Here the raw bytes stand in for UTF-8, valid or not, so the result is not checked.
    try {
        (void)formats::CodePageFromUtf8(text, codePage);
    } catch (const formats::VbaFormatError&) {
    }
}

std::size_t lineCount(const std::string& text)
{
    return SplitLines(text).size();
}

// The first line holds the project's arguments, the rest is the module.
void conditionalCompilation(const std::string& bytes)
{
    // An input without a line feed is all arguments, with an empty module.
    const auto pieces = leadingLines(bytes, 1);
    // Parsed outside the try, so an argument line of any shape has to be accepted without an
    // exception.
    const vba::CompilationArguments arguments = formats::ParseCompilationArguments(pieces[0]);
    try {
        const vba::ResolvedSource resolved = vba::ResolveConditionalCompilation(pieces[1], arguments);
        expect(lineCount(resolved.text) == lineCount(pieces[1]), "resolving changed the number of lines");
    } catch (const Error&) {
    }
}

// The lexer's readings of a module, and the adaptation for the office's parser that rests on them.
void vbaSource(const std::string& bytes)
{
    const std::vector<std::string> lines = SplitLines(bytes);
    for (const auto& procedure : FindProcedures(lines))
        (void)procedure;
    for (const std::string& line : lines) {
        (void)CodeWords(line);
        (void)CodeStatements(line);
        std::string rest;
        (void)DirectiveOf(line, rest);
        (void)ProcedureDeclaredBy(line);
        // An end equal to the size is right for a line that is code throughout.
        expect(CodeEnd(line) <= line.size(), "the code of a line ends past the line");
    }
    try {
        // The restoring step runs on the adapted text, but its result is not compared with the
        // input.
        const vba::AdaptedSource adapted = vba::AdaptToOfficeParser(bytes);
        (void)vba::RestoreImportCommentedLines(adapted.text);
    } catch (const Error&) {
    }
}

// Accepts 1 to 99 letters and digits, so no spaces, quotes, brackets or equals signs that could
// carry meaning in an ini file. The cast is needed because isalnum is undefined for negative
// values.
bool plainWord(const std::string& text)
{
    return !text.empty() && text.size() < 100 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The first three lines name a section, a key and a value; the rest is the file.
void iniFile(const std::string& bytes)
{
    const auto pieces = leadingLines(bytes, 3);
    // The file must be in place before IniFile is given its path.
    writeScratch(pieces[3]);
    IniFile ini(scratchFile());
    (void)ini.readString(pieces[0], pieces[1], "default");
    (void)ini.readBool(pieces[0], pieces[1], false);
    (void)ini.hasKey(pieces[0], pieces[1]);
    // Text that fails this test is never passed to writeString; reading with such names has
    // already been tried above.
    if (!IsSingleLineIniText(pieces[0]) || !IsSingleLineIniText(pieces[1]) || !IsSingleLineIniText(pieces[2]))
        return;
    ini.writeString(pieces[0], pieces[1], pieces[2]);
    // Other single-line text only has to be written without an exception; the exact value is
    // promised for plain words alone.
    if (plainWord(pieces[0]) && plainWord(pieces[1]) && plainWord(pieces[2]))
        expect(ini.readString(pieces[0], pieces[1], "") == pieces[2], "a value written does not read back");
}

void listFile(const std::string& bytes)
{
    writeScratch(bytes);
    // The comparison starts from the loaded entries, not the raw bytes, so loading may normalise
    // the file but saving must lose nothing more.
    const std::vector<std::string> entries = LoadListFile(scratchFile());
    SaveListFile(scratchFile(), entries);
    expect(LoadListFile(scratchFile()) == entries, "a list saved does not load back");
}

void parameterString(const std::string& bytes)
{
    MacroArgumentArray arguments;
    const int count = ParseMacroArguments(bytes, arguments);
    // The lower bound holds for an empty string too: it still counts as one argument.
    expect(count >= 1 && count <= MaxMacroArguments, "the count of arguments is out of range");
}

// The report read, written again and read once more gives the same records and the same text.
void resumeReport(const std::string& bytes)
{
    // The same bytes are tried in both formats, and a refusal by one does not stop the other.
    for (const ReportFormat format : {ReportFormat::Csv, ReportFormat::JsonLines}) {
        ParsedReport report;
        try {
            report = ParseReport(format, bytes);
        } catch (const Error&) {
            continue;
        }
        std::string text = format == ReportFormat::Csv ? CsvHeaderLine() : std::string();
        // Runs are written before workbooks whatever their order in the input, so the text is
        // compared with a second writing and not with the input.
        for (const auto& run : report.runs)
            text += FormatRecord(format, run);
        for (const auto& workbook : report.workbooks)
            text += FormatRecord(format, workbook);
        const ParsedReport again = ParseReport(format, text);
        std::string textAgain = format == ReportFormat::Csv ? CsvHeaderLine() : std::string();
        for (const auto& run : again.runs)
            textAgain += FormatRecord(format, run);
        for (const auto& workbook : again.workbooks)
            textAgain += FormatRecord(format, workbook);
        // Run records are compared directly, workbook records through the text they produce.
        expect(again.runs == report.runs, "the run records changed when written and read again");
        expect(textAgain == text, "the workbook records changed when written and read again");
    }
}

// The values change with the input's length: 120 bytes give "w120title", "w120author" and an empty
// third value, which must read back as empty.
formats::DocumentPropertyValues plainValues(const std::string& bytes)
{
    const std::string word = "w" + std::to_string(bytes.size());
    return {word + "title", word + "author", ""};
}

// A property set stream: read, and written with three plain values that read back.
void summaryInformation(const std::string& bytes)
{
    try {
        (void)formats::ReadSummaryInformation(bytes);
    } catch (const formats::VbaFormatError&) {
        return;
    }
    const formats::DocumentPropertyValues values = plainValues(bytes);
    std::string written;
    try {
        written = formats::WithSummaryInformation(bytes, values);
    } catch (const formats::VbaFormatError&) {
        return; // a code page the system does not know
    } catch (const Error&) {
        return; // a code page without these letters
    }
    // All three values have to come from the new ones, whatever properties the input held before.
    expect(formats::ReadSummaryInformation(written) == values, "the properties written do not read back");
}

// A core properties part: read, and written with three plain values that read back.
void coreProperties(const std::string& bytes)
{
    try {
        (void)formats::ReadCoreProperties(bytes);
    } catch (const formats::VbaFormatError&) {
        return;
    }
    const formats::DocumentPropertyValues values = plainValues(bytes);
    std::string written;
    try {
        written = formats::WithCoreProperties(bytes, values);
    } catch (const formats::VbaFormatError&) {
        return; // markup the reader did not need to look at is damaged (a second title, say)
    }
    expect(formats::ReadCoreProperties(written) == values, "the properties written do not read back");
}

} // namespace

// Built on the first call and never changed, so references to its entries stay valid while the
// process runs; the fuzzer's entry keeps one.
const std::vector<FuzzTarget>& FuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"compound-file", compoundFile},
        {"zip-archive", zipArchive},
        {"vba-decompression", vbaDecompression},
        {"dir-stream", dirStream},
        {"vba-project", vbaProject},
        {"code-page-text", codePageText},
        {"conditional-compilation", conditionalCompilation},
        {"vba-source", vbaSource},
        {"ini-file", iniFile},
        {"list-file", listFile},
        {"parameter-string", parameterString},
        {"resume-report", resumeReport},
        {"summary-information", summaryInformation},
        {"core-properties", coreProperties},
    };
    return targets;
}

// The match is exact. As the entry looks its target up on the first input, a misspelt name shows
// when the program runs, not when it is built.
const FuzzTarget& FuzzTargetNamed(const std::string& name)
{
    for (const FuzzTarget& target : FuzzTargets())
        if (name == target.name)
            return target;
    throw FuzzFailure("no fuzz target is named " + name);
}

} // namespace zarododi::fuzz
