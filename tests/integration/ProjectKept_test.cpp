// A workbook's VBA project comes out of a run as it went in: the office rewrites the text of some valid VBA when
// it loads a project (one-line procedures, Static procedures, lower-case keywords, attribute lines inside
// procedures...), and writes back what it holds; the result takes the source file's project instead.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "formats/CompoundFile.h"
#include "formats/VbaDecompression.h"
#include "formats/VbaDirStream.h"
#include "formats/VbaProjectFile.h"
#include "formats/VbaProjectTransfer.h"
#include "formats/ZipArchive.h"
#include "libraries/LibraryWorkbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>

namespace zarododi::test {
namespace {

// Valid VBA that the office's import rewrites, one construct a module so that a failure names it.
const std::vector<VbaModuleSource>& Constructs()
{
    // Built at the first call and kept to the end of the program, so the reference handed out
    // stays valid.
    static const std::vector<VbaModuleSource> modules = {
        {"OneLine", "Sub OneLine(): MsgBox \"x\": End Sub\nSub AfterOneLine()\nEnd Sub\n"},
        {"PublicStatic", "Public Static Sub PubStat()\n    Dim n As Long\n    n = n + 1\nEnd Sub\n"
                         "Sub AfterStatic()\nEnd Sub\n"},
        {"PrivateStatic", "Private Static Sub PrivStat()\n    Dim n As Long\nEnd Sub\nSub AfterPrivate()\nEnd Sub\n"},
        {"LowerCase", "sub lowercase()\n    dim x as long\n    x = 1\nend sub\n"},
        {"Numbered", "Sub Numbered()\n10  Dim x As Long\n20  x = 1\n30  If x = 2 Then GoTo 10\nEnd Sub\n"},
        {"Brackets", "Public Enum Kinds\n    [_First] = 1\n    Alpha = 1\n    [_Last] = 1\nEnd Enum\n"
                     "Sub UsesKinds()\n    Dim k As Kinds\n    k = Alpha\nEnd Sub\n"},
        {"MacBranch", "#If Mac Then\n    Private Declare PtrSafe Function popen Lib \"libc.dylib\" (ByVal command As "
                      "String, ByVal mode As String) As LongPtr\n#Else\n    Private Declare PtrSafe Function "
                      "GetTickCount Lib \"kernel32\" () As Long\n#End If\nSub Ticks()\nEnd Sub\n"},
        {"Described", "Sub Described()\nAttribute Described.VB_Description = \"Says what it does\"\n    Dim y As Long\n"
                      "End Sub\n"},
        {"Functions", "Function Square(x)\n    Square = x * x\nEnd Function\n"},
        {"Counter",
         "Private count_ As Long\nPublic Property Get Value() As Long\nAttribute Value.VB_UserMemId = 0\n"
         "    Value = count_\nEnd Property\n",
         VbaModuleSource::Kind::Class},
    };
    return modules;
}

std::string extensionOf(LibraryFormat format)
{
    // Serves for file names and for the names of the parameterized tests. A format other than Xls
    // gives "xlsm".
    return format == LibraryFormat::Xls ? "xls" : "xlsm";
}

std::string fileBytes(const std::string& path)
{
    // ReadWholeFile gives a true value on failure. The failure is recorded, but the caller goes on
    // with whatever bytes holds.
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// A file's project as stored: the compound file holding it and the storage it lies in.
std::pair<formats::CompoundFile, std::string> storedProject(const std::string& path)
{
    const std::string bytes = fileBytes(path);
    // An xlsm is a zip with the project as a compound file of its own, its streams at the root,
    // hence the empty prefix. An xls is itself a compound file and keeps the project in a storage,
    // whose name goes before each stream name.
    if (formats::ZipArchive::HasSignature(bytes))
        return {formats::CompoundFile(formats::ZipArchive(bytes).member("xl/vbaProject.bin").value_or("")), ""};
    return {formats::CompoundFile(bytes), "_VBA_PROJECT_CUR/"};
}

// Every stream of the project as stored: its identity, references, settings and compilation arguments
// (PROJECT), the module list (dir) and each module's stream (its text as stored, attribute lines included).
std::map<std::string, std::string> projectStreams(const std::string& path)
{
    // The reference keeps the returned pair alive to the end of the function, so file and prefix
    // can be used throughout.
    const auto& [file, prefix] = storedProject(path);
    // The file must hold a project, as the dir stream is used without a check for its absence. It
    // is stored compressed and has to be unpacked before its modules can be listed.
    const formats::DirContent dir =
        formats::ParseDirStream(formats::DecompressVbaContainer(*file.stream(prefix + "VBA/dir")));
    // The streams go into the map as stored, still compressed, so a comparison of two maps is one
    // of bytes. A missing stream becomes "(none)" and so differs from a present one.
    std::map<std::string, std::string> streams{{"PROJECT", file.stream(prefix + "PROJECT").value_or("(none)")},
                                               {"dir", *file.stream(prefix + "VBA/dir")}};
    // The key is the module's name, but the stream is found by streamName, since the two may
    // differ.
    for (const formats::ModuleEntry& module : dir.modules)
        streams[module.name] = file.stream(prefix + "VBA/" + module.streamName).value_or("(none)");
    return streams;
}

// A module's text as stored, with the attribute lines the VBA editor does not show.
std::string storedText(const std::string& path, const std::string& name)
{
    const auto& [file, prefix] = storedProject(path);
    const formats::DirContent dir =
        formats::ParseDirStream(formats::DecompressVbaContainer(*file.stream(prefix + "VBA/dir")));
    // A module's stream begins with data that is not its text; the compressed text starts at the
    // offset given in the dir stream, so that part is cut off before unpacking.
    for (const formats::ModuleEntry& module : dir.modules)
        if (module.name == name)
            return formats::DecompressVbaContainer(
                file.stream(prefix + "VBA/" + module.streamName)->substr(module.offset));
    // No module has this name. The text fits none of the substrings the tests look for, so their
    // checks fail with a readable value.
    return "(none)";
}

// Keeps the order in which the macros are listed, so comparing two results also compares that
// order.
std::vector<std::string> macroNames(const std::string& library)
{
    MacroEntryList list;
    ListLibraryMacros(Office().office(), library, list);
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry.name);
    return names;
}

// Compares twice: module by module, so that a failure names the module, and then stream by stream.
// A failed ASSERT leaves this function only, and the calling test goes on.
void ExpectSameModules(const std::string& source, const std::string& result)
{
    const auto before = formats::ReadVbaProject(source), after = formats::ReadVbaProject(result);
    ASSERT_TRUE(before && after) << result;
    // The loop indexes both lists with the same i, so their sizes must agree first.
    ASSERT_EQ(after->modules.size(), before->modules.size()) << result;
    for (std::size_t i = 0; i < before->modules.size(); ++i) {
        EXPECT_EQ(after->modules[i].name, before->modules[i].name) << result;
        EXPECT_EQ(after->modules[i].kind, before->modules[i].kind) << before->modules[i].name;
        EXPECT_EQ(after->modules[i].source, before->modules[i].source) << before->modules[i].name;
    }
    // Catches what the texts above may not show, such as a changed reference, project setting or
    // attribute line.
    EXPECT_EQ(projectStreams(result), projectStreams(source)) << result;
}

class SourceWorkbook : public ::testing::Test
{
protected:
    // A macro-enabled workbook holding the constructs, and a library whose macro writes a cell of it.
    void makeFiles(LibraryFormat format)
    {
        // The name matters beyond this fixture: the macro ChangeCode finds the workbook by
        // "source.xlsm" in its URL.
        source = folder.path("source." + extensionOf(format));
        Office().createLibrary(source, Constructs(), format);
        // Read by the formats code straight from the file, not through an office, which could
        // already have rewritten the text.
        const auto project = formats::ReadVbaProject(source);
        ASSERT_TRUE(project);
        // The fixture itself: the file holds the text as given (else the test would prove nothing).
        for (const VbaModuleSource& module : Constructs()) {
            const auto found = std::find_if(project->modules.begin(), project->modules.end(),
                                            [&](const auto& m) { return m.name == module.name; });
            ASSERT_NE(found, project->modules.end()) << module.name;
            // The constructs are written with LF and stored with CR LF, so they are converted
            // before comparing. A module given with attribute lines is not compared with its given
            // text here; for Described and Counter the stored text is looked at below.
            EXPECT_EQ(found->source, WithCrLf(module.code).find("Attribute") == std::string::npos
                                         ? WithCrLf(module.code)
                                         : found->source)
                << module.name;
        }
        EXPECT_THAT(storedText(source, "Described"), ::testing::HasSubstr("Attribute Described.VB_Description"));
        EXPECT_THAT(storedText(source, "Counter"), ::testing::HasSubstr("Attribute Value.VB_UserMemId = 0"));
        // The macro that runs lives in a file of its own, so that nothing has to be added to the
        // source's project to mark the cell.
        library = folder.path("Marker.xlsm");
        Office().createLibrary(library,
                               {{"Marker", "Sub Mark()\n    ActiveSheet.Range(\"B1\").Value = \"marked\"\nEnd Sub\n"}},
                               LibraryFormat::Xlsm);
    }

    TestFolder folder;
    std::string source, library;
};

using RunCase = std::tuple<LibraryFormat, LibraryFormat>; // the source's format, the result's

// Takes the pair of formats as its parameter. When they differ, the project also has to move
// between the two kinds of container, from a storage inside an xls to a zip member or back.
class ProjectThroughARun : public SourceWorkbook, public ::testing::WithParamInterface<RunCase>
{
};

TEST_P(ProjectThroughARun, EveryModuleKeepsItsTextAndTheCatalogueStays)
{
    const auto& [from, to] = GetParam();
    makeFiles(from);
    const std::string target = folder.path("result." + extensionOf(to));
    // The returned text is the note of the run; it is empty when the macro left the workbook's
    // code alone.
    EXPECT_EQ(RunMacroOnWorkbook(source, target, library, "Mark", ""), "");
    // Proves that the macro did run and that its result was saved; a mere copy of the source would
    // also pass the module checks.
    EXPECT_EQ(CellText(Office(), target, "", "B1"), "marked");
    ExpectSameModules(source, target);
    // The 10 constructs and 2 more streams make 12. Without this count, two maps that both lack a
    // module would still be equal.
    EXPECT_EQ(projectStreams(target).size(), Constructs().size() + 2); // PROJECT, dir and the modules
    EXPECT_EQ(macroNames(target), macroNames(source));
    // The office reads the project it is given: the result runs again, its own procedures listed as before.
    const std::string again = folder.path("again." + extensionOf(to));
    // The result is now the source, yet the comparison is with the first source, so a change made
    // in either run shows.
    RunMacroOnWorkbook(target, again, library, "Mark", "");
    ExpectSameModules(source, again);
}

// Two formats on each side give 4 pairs, and each pair runs every TEST_P of this suite, the one
// further down included.
INSTANTIATE_TEST_SUITE_P(Formats, ProjectThroughARun,
                         ::testing::Combine(::testing::Values(LibraryFormat::Xls, LibraryFormat::Xlsm),
                                            ::testing::Values(LibraryFormat::Xls, LibraryFormat::Xlsm)),
                         [](const auto& info) {
                             // Gives names such as "xls_to_xlsm". GoogleTest accepts just letters,
                             // digits and underscores here, so the extensions come without a dot.
                             return extensionOf(std::get<0>(info.param)) + "_to_" +
                                    extensionOf(std::get<1>(info.param));
                         });

// A sheet the macro adds gets a document module of the office's own lines: the workbook's code is not changed, and
// the result keeps the source's project (Excel makes the new sheet's module when it opens the workbook).
TEST_P(ProjectThroughARun, ASheetTheMacroAddsLeavesTheProjectAsStored)
{
    const auto& [from, to] = GetParam();
    makeFiles(from);
    const std::string adder = folder.path("Adder.xlsm");
    Office().createLibrary(adder, {{"Adder", "Sub AddSheet()\n    ActiveWorkbook.Worksheets.Add\nEnd Sub\n"}},
                           LibraryFormat::Xlsm);
    const std::string target = folder.path("added." + extensionOf(to));
    // The new sheet's module must not count as a change of code, so no note is expected.
    EXPECT_EQ(RunMacroOnWorkbook(source, target, adder, "AddSheet", ""), "");
    // The source's one sheet and the added one. Without a sheet really added, the unchanged
    // project would prove nothing.
    EXPECT_EQ(SheetNames(Office(), target).size(), 2u);
    ExpectSameModules(source, target);
}

TEST(SameCodeAsLoaded, OnlyEmptyDocumentModulesOfNewSheetsDoNotCount)
{
    // All that the office writes into the module of a sheet without code: the module type and the
    // VBA option, and no procedure.
    const std::string document = "Rem Attribute VBA_ModuleType=VBADocumentModule\nOption VBASupport 1\n";
    const std::map<std::string, std::string> loaded = {{"Module1", "Sub A()\nEnd Sub\n"}, {"Sheet1", document}};
    // Gives a copy of the loaded modules with one set to the text, or removed when there is no
    // text; loaded itself stays as it is for the next check.
    auto with = [&](const std::string& name, const std::optional<std::string>& text) {
        auto now = loaded;
        if (text)
            now[name] = *text;
        else
            now.erase(name);
        return now;
    };
    EXPECT_TRUE(lo::SameCodeAsLoaded(loaded, loaded));
    // A new name is accepted when its text is nothing but the document module's own lines.
    EXPECT_TRUE(lo::SameCodeAsLoaded(loaded, with("Sheet2", document)));
    EXPECT_FALSE(lo::SameCodeAsLoaded(loaded, with("Module1", "Sub B()\nEnd Sub\n")));
    // A module that has gone counts as a change, even one that held no procedures.
    EXPECT_FALSE(lo::SameCodeAsLoaded(loaded, with("Sheet1", std::nullopt)));
    // One procedure after the document module's lines is enough to make the new module count.
    EXPECT_FALSE(lo::SameCodeAsLoaded(loaded, with("Sheet2", document + "Sub Added()\nEnd Sub\n")));
    // This module has no procedure either, but it is an ordinary module and not one that comes
    // with a sheet, so it counts.
    EXPECT_FALSE(lo::SameCodeAsLoaded(loaded, with("Module2", "Rem Attribute VBA_ModuleType=VBAModule\n")));
}

// A macro that changes the workbook's own code gets its change saved, and the run says so.
TEST_F(SourceWorkbook, CodeTheMacroChangedIsSavedAsTheOfficeHoldsItWithANote)
{
    // Has to be Xlsm, as the macro below looks for a workbook called source.xlsm.
    makeFiles(LibraryFormat::Xlsm);
    const std::string changer = folder.path("Changer.xlsm");
    // The macro goes through all documents open in the office, its own library among them, so the
    // URL decides which one is changed. It replaces the module LowerCase with one that holds the
    // procedure Replaced.
    Office().createLibrary(changer,
                           {{"Changer", "Sub ChangeCode()\n"
                                        "    Dim documents As Object, document As Object, code As Object\n"
                                        "    Set documents = StarDesktop.getComponents().createEnumeration()\n"
                                        "    Do While documents.hasMoreElements()\n"
                                        "        Set document = documents.nextElement()\n"
                                        "        If InStr(document.getURL(), \"source.xlsm\") > 0 Then\n"
                                        "            Set code = document.BasicLibraries.getByName(\"VBAProject\")\n"
                                        "            Call code.replaceByName(\"LowerCase\", \"Sub Replaced()\" & "
                                        "Chr(10) & \"End Sub\" & Chr(10))\n"
                                        "        End If\n"
                                        "    Loop\n"
                                        "End Sub\n"}},
                           LibraryFormat::Xlsm);
    const std::string target = folder.path("changed.xlsm");
    EXPECT_THAT(RunMacroOnWorkbook(source, target, changer, "ChangeCode", ""),
                ::testing::HasSubstr("The macro changed the workbook's VBA code"));
    // The two checks belong together: the new procedure is in the saved file, and "lowercase", the
    // procedure of the replaced module, is gone. So the source's project was not put back over the
    // change.
    EXPECT_THAT(macroNames(target), ::testing::Contains("Replaced"));
    EXPECT_THAT(macroNames(target), ::testing::Not(::testing::Contains("lowercase")));
}

// A workbook whose file holds no code, given a module by the macro: the module is saved with the result, and the run
// says the code changed.
TEST(CodeAddedToAWorkbookWithoutCode, IsSavedWithANote)
{
    TestFolder folder;
    const std::string adder = folder.path("Adder.xlsm");
    // The text "plain." fits both plain.xlsx and plain.xls, so one macro serves both rounds of the
    // loop below. The library VBAProject is created just when it is missing, then loaded before
    // the module goes in. The module info marks Added as a normal module.
    Office().createLibrary(adder,
                           {{"Adder", "Sub AddCode()\n"
                                      "    Dim documents As Object, libraries As Object, code As Object\n"
                                      "    Dim info As Object\n"
                                      "    Set documents = StarDesktop.getComponents().createEnumeration()\n"
                                      "    Do While documents.hasMoreElements()\n"
                                      "        Set code = documents.nextElement()\n"
                                      "        If InStr(code.getURL(), \"plain.\") > 0 Then "
                                      "Set libraries = code.BasicLibraries\n"
                                      "    Loop\n"
                                      "    libraries.VBACompatibilityMode = True\n"
                                      "    libraries.ProjectName = \"VBAProject\"\n"
                                      "    If Not libraries.hasByName(\"VBAProject\") Then "
                                      "libraries.createLibrary(\"VBAProject\")\n"
                                      "    libraries.loadLibrary(\"VBAProject\")\n"
                                      "    Set code = libraries.getByName(\"VBAProject\")\n"
                                      "    Set info = CreateUnoStruct(\"com.sun.star.script.ModuleInfo\")\n"
                                      "    info.ModuleType = com.sun.star.script.ModuleType.NORMAL\n"
                                      "    code.insertByName(\"Added\", \"Sub AddedByMacro()\" & Chr(10) & "
                                      "\"End Sub\" & Chr(10))\n"
                                      "    code.insertModuleInfo(\"Added\", info)\n"
                                      "End Sub\n"}},
                           LibraryFormat::Xlsm);
    // An xlsx cannot hold macros, so its result has to be an xlsm; an xls can and keeps its
    // format.
    for (const auto& [source, target] : {std::pair<std::string, std::string>{"plain.xlsx", "added.xlsm"},
                                         std::pair<std::string, std::string>{"plain.xls", "added.xls"}}) {
        CreateWorkbook(Office(), folder.path(source), {{"Sheet1", "A1", Variant("x")}});
        // Makes sure that the file starts without a project; otherwise the test would be about
        // changed code, not added code.
        ASSERT_FALSE(formats::FileHoldsVbaProject(folder.path(source))) << source;
        EXPECT_THAT(RunMacroOnWorkbook(folder.path(source), folder.path(target), adder, "AddCode", ""),
                    ::testing::HasSubstr("The macro changed the workbook's VBA code"))
            << source;
        EXPECT_THAT(macroNames(folder.path(target)), ::testing::Contains("AddedByMacro")) << target;
    }
}

// Writing a library's properties changes them and nothing else of the file.
class PropertiesWritten : public SourceWorkbook, public ::testing::WithParamInterface<LibraryFormat>
{
};

TEST_P(PropertiesWritten, OnlyThePropertiesChange)
{
    makeFiles(GetParam());
    // Read before the write, which changes the file in place.
    const std::string before = fileBytes(source);
    const std::string unchanged = folder.path("unchanged." + extensionOf(GetParam()));
    // ExpectSameModules works on files, so the state before the write is needed as a file as well
    // as in memory.
    std::filesystem::copy_file(source, unchanged);
    // The dash is outside ASCII and the comments have a line break, so encoding and line ends must
    // survive writing and reading too.
    const LibraryProperties written{"Tools – Q3", "Ann Smith", "First line\r\nsecond line"};
    WriteLibraryProperties(Office().office(), written, source);
    LibraryProperties read;
    ReadLibraryProperties(Office().office(), read, source);
    EXPECT_EQ(read.Title, written.Title);
    EXPECT_EQ(read.Author, written.Author);
    EXPECT_EQ(read.Comments, written.Comments);
    ExpectSameModules(unchanged, source);
    const std::string after = fileBytes(source);
    if (GetParam() == LibraryFormat::Xlsm) {
        const formats::ZipArchive was(before), is(after);
        // The loop goes through the old names and would miss an added member; the equal count
        // rules that out.
        EXPECT_EQ(is.names().size(), was.names().size());
        for (const std::string& name : was.names()) {
            if (name != "docProps/core.xml") {
                EXPECT_EQ(is.member(name), was.member(name)) << name;
            }
        }
        // The new properties must really be in this part, which the loop left out.
        EXPECT_NE(is.member("docProps/core.xml"), was.member("docProps/core.xml"));
    } else {
        const formats::CompoundFile was(before), is(after);
        // The literal is split because a hex escape takes in all hex digits that follow: in one
        // piece, the D of Document would become part of the character's number.
        for (const std::string name : {"Workbook", "\x05"
                                                   "DocumentSummaryInformation"})
            EXPECT_EQ(is.stream(name), was.stream(name)) << name;
        // In an xls the title, author and comments are in this stream, so it has to differ while
        // the two streams above stay the same.
        EXPECT_NE(is.stream("\x05"
                            "SummaryInformation"),
                  was.stream("\x05"
                             "SummaryInformation"));
    }
    EXPECT_EQ(macroNames(source), macroNames(unchanged));
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertiesWritten, ::testing::Values(LibraryFormat::Xls, LibraryFormat::Xlsm),
                         [](const auto& info) { return extensionOf(info.param); });

} // namespace
} // namespace zarododi::test
