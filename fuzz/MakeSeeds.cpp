// Writes the first inputs of every fuzz target, made from the project's fixtures:
//   zarododi-fuzz-seeds PROJECT_FOLDER CORPUS_FOLDER
// CORPUS_FOLDER/<target>/ gets the workbooks of examples/, a hand-made VBA project of the modules of tests/data in
// both containers, the streams and parts inside them, and texts of each kind the other readers take.
#include "batch/ReportRecords.h"
#include "formats/CompoundFile.h"
#include "formats/CoreProperties.h"
#include "formats/SummaryInformation.h"
#include "formats/VbaDecompression.h"
#include "formats/ZipArchive.h"
#include "integration/HandMadeVbaProject.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using namespace zarododi;

namespace {

// Set once by main before the first seed is written; seed reads it for every path it builds.
fs::path corpus;
// Counts the calls of seed, not the distinct files, and also supplies the number in the names of
// the parameter-string seeds.
int written = 0;

// Reads in binary mode, so CRLF line ends and NUL bytes reach the seeds unchanged. A path that
// cannot be opened gives an empty string, not an exception.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the target's folder on first use. A name given twice for one target replaces the earlier
// file, yet still adds to written.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(corpus / target);
    std::ofstream(corpus / target / name, std::ios::binary) << bytes;
    ++written;
}

// The extension includes its dot and must match exactly, so ".xls" does not pick up .xlsx files.
// Directory iteration has no defined order; sorting keeps the module order, and with it the
// hand-made project, the same from run to run.
std::vector<fs::path> filesUnder(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The order of the steps matters: the loop over the modules fills handMade, and the dir stream,
// the .xls and each .xlsm are then built from it.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: zarododi-fuzz-seeds PROJECT_FOLDER CORPUS_FOLDER\n";
        return 2;
    }
    const fs::path project = argv[1];
    corpus = argv[2];

    std::vector<fs::path> modules = filesUnder(project / "tests/data", ".bas");
    for (const auto& file : filesUnder(project / "tests/data", ".cls"))
        modules.push_back(file);
    modules.push_back(project / "examples/library/Totals.bas");

    // Module texts: for the lexer, the directives, the code pages and the compression.
    test::HandMadeProject handMade;
    handMade.constants = "DEBUG = 1 : Level = -2";
    handMade.projectText = "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\nModule=Module1\r\nClass=Counter\r\n";
    for (const auto& path : modules) {
        const std::string text = contentOf(path);
        const std::string name = path.filename().string();
        seed("vba-source", name, text);
        seed("conditional-compilation", name, "DEBUG = 1 : Level = -2\n" + text);
        // The length 2 is needed: built from the literal alone, the string would end at the first
        // NUL and the two-byte prefix would vanish.
        seed("code-page-text", name, std::string("\0\0", 2) + text);
        seed("vba-decompression", name, formats::CompressVbaContainer(text));
        // The flag is true for a .bas module and false for a .cls one.
        handMade.modules.push_back({path.stem().string(), text, path.extension() == ".bas"});
    }
    seed("conditional-compilation", "directives.bas",
         "DEBUG = 1\n#Const Inner = DEBUG + 1\n#If Win64 And Inner > 1 Then\nA\n#ElseIf Mac Then\nB\n#Else\nC\n#End "
         "If\n");
    seed("code-page-text", "japanese.txt", std::string("\x03\0", 2) + "\x82\xa0\x82\xa2\x82\xa4 Sub X()");

    // The hand-made project in a compound file, and in a zip workbook of examples/ as xl/vbaProject.bin.
    const std::string dir = test::DirRecords(handMade);
    seed("dir-stream", "dir", dir);
    // The same stream goes out twice, plain for the dir reader above and compressed here for the
    // decompressor.
    seed("vba-decompression", "dir", formats::CompressVbaContainer(dir));
    const std::string xls = test::HandMadeWorkbookBytes(handMade);
    seed("compound-file", "hand-made.xls", xls);
    seed("vba-project", "hand-made.xls", xls);

    for (const auto& path : filesUnder(project / "examples/workbooks", ".xls")) {
        const std::string bytes = contentOf(path);
        seed("compound-file", path.filename().string(), bytes);
        // The stream's name starts with the control character 5, written as three octal digits so
        // that the escape ends before the S. A workbook without that stream gives a compound-file
        // seed only.
        if (auto summary = formats::CompoundFile(bytes).stream("\005SummaryInformation"))
            seed("summary-information", path.filename().string(), *summary);
    }
    for (const auto& path : filesUnder(project / "examples/workbooks", ".xlsx")) {
        const std::string bytes = contentOf(path);
        seed("zip-archive", path.filename().string(), bytes);
        const formats::ZipArchive zip(bytes);
        if (auto core = zip.member("docProps/core.xml"))
            seed("core-properties", path.filename().string(), *core);
        // The project file of an .xlsm holds the project at its top: the hand-made one moved up.
        const formats::CompoundFile handMadeFile(xls);
        // Starts from a compound file holding one small placeholder stream and adds what lies
        // under _VBA_PROJECT_CUR in the hand-made .xls.
        const std::string projectBin = formats::CompoundFile(test::HandMadeCompoundFile({{"Placeholder", "x"}}))
                                           .withStorageFrom("", handMadeFile, "_VBA_PROJECT_CUR");
        const std::string xlsm = zip.withMembers({}, {{"xl/vbaProject.bin", projectBin}});
        seed("zip-archive", path.stem().string() + ".xlsm", xlsm);
        seed("vba-project", path.stem().string() + ".xlsm", xlsm);
        // These bytes come from the hand-made project alone, not from the workbook of this pass,
        // so each pass writes the same name again and one file remains.
        seed("compound-file", "vbaProject.bin", projectBin);
    }

    seed("summary-information", "new", formats::NewSummaryInformation({"Title", "Author", "Comments"}));
    seed("core-properties", "new.xml", formats::NewCoreProperties({"Title", "Author", "Comments"}));

    // Settings, lists, parameter strings and reports.
    seed("ini-file", "demo.zez", "General\nMacro\nAddTotals\n" + contentOf(project / "examples/demo.zez"));
    // As in the seed before, three lines (here Options, Workers and 4) precede the settings text.
    // That text opens with a UTF-8 byte order mark and mixes in a comment line and a second
    // section.
    seed("ini-file", "options.dat",
         "Options\nWorkers\n4\n\xEF\xBB\xBF[Options]\r\nWorkers = $10\r\n; note\r\n[Window]\r\nX=1\r\n");
    seed("list-file", "history.lst", "Grand total\r\n\"quoted\",2\r\nlast\n");
    // The strings reach the separate branches of ParseMacroArguments: "a,b",1,2.5e3,,-7 gives the
    // text a,b, the integer 1, the double 2500, an omitted argument and the integer -7. In the
    // last string 0x10 is no number token and stays text, while 1e400 exceeds a double and becomes
    // infinity.
    for (const char* parameters : {"Grand total", "\"a,b\",1,2.5e3,,-7", "\"say \"\"hi\"\"\", 0x10, .5, 1e400"})
        seed("parameter-string", "p" + std::to_string(written), parameters);

    ReportRunRecord run{"2026-12-17T17:49:58Z",
                        "RozirUzez.izi",
                        "AddTotals",
                        "Grand total, 2",
                        "examples/workbooks",
                        "out/demo",
                        true,
                        true,
                        true,
                        false,
                        "2/4"};
    ReportWorkbookRecord done{"2026-12-17T17:50:01Z",
                              "a.xlsx",
                              "out/a.xlsx",
                              WorkbookStatus::Done,
                              "",
                              1.25,
                              TargetStamp{1234, "2026-12-17T17:50:01.123456789Z"}};
    // The comma, the quotes and the line break make both formats quote or escape these fields, and
    // the empty optional covers a record without a target stamp.
    ReportWorkbookRecord failed{"2026-12-17T17:50:02Z",   "b,\"c\".xls", "out/b.xls", WorkbookStatus::Failed,
                                "Line 3:\nbad \"thing\"", 0.5,           std::nullopt};
    for (const ReportFormat format : {ReportFormat::Csv, ReportFormat::JsonLines}) {
        // Only CSV starts with a header line; the run record and the two workbook records then
        // follow in the same order in both formats.
        std::string text = format == ReportFormat::Csv ? CsvHeaderLine() : std::string();
        text += FormatRecord(format, run) + FormatRecord(format, done) + FormatRecord(format, failed);
        seed("resume-report", format == ReportFormat::Csv ? "report.csv" : "report.jsonl", text);
    }
    std::cout << "Wrote " << written << " seeds to " << corpus.string() << "\n";
    return 0;
}
