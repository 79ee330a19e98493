// Reading a workbook file's own VBA project: order, kinds, text and compilation arguments, also on damaged files.
#include "integration/HandMadeVbaProject.h"
#include "integration/SharedOffice.h"

#include "automation/ModuleTypes.h"
#include "core/Error.h"
#include "engines/libreoffice/ProjectModules.h"
#include "formats/VbaProjectFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

namespace zarododi::test {
namespace {

using formats::CompilationArguments;
using formats::VbaModuleKind;
using ::testing::HasSubstr;

// A text the office compresses into several chunks.
std::string longModuleText()
{
    // Each pass adds at least 63 bytes, so the text passes 25,000 bytes. A compressed chunk covers
    // at most 4096 bytes of text, which makes this seven chunks or more. The numbers differ from
    // procedure to procedure, so a chunk lost or repeated changes the result.
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "Sub Procedure" + std::to_string(i) + "()\n    ActiveSheet.Range(\"A" + std::to_string(i + 1) +
                "\").Value = " + std::to_string(i * 7) + "\nEnd Sub\n";
    return text;
}

// Modules in an order that is neither alphabetical nor reversed, with a class, lines the office is known to
// rewrite on load, and text outside ASCII (stored in the project's code page; the office writes only the
// Latin-1 letters of Windows-1252 correctly, so the text keeps to those).
const std::vector<VbaModuleSource>& libraryModules()
{
    // Built on first use and then shared, so the suite's set-up and the tests that compare against
    // it see the same list. A module without a kind is expected back as a standard one. The
    // non-ASCII letters are written here as UTF-8 bytes, the form in which the reader has to
    // return them.
    static const std::vector<VbaModuleSource> modules = {
        {"Zeta", "Sub Stamp()\n    ActiveSheet.Range(\"A1\").Value = \"zeta\"\nEnd Sub\n"},
        {"Alpha", "Sub A(): End Sub\nPublic Static Sub X()\n    Dim n As Long\nEnd Sub\nSub Y()\nEnd Sub\n"},
        {"Counter", "Private total As Long\n", VbaModuleSource::Kind::Class},
        {"Mid", "Sub M()\n    MsgBox \"\xC3\xA9t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich\"\nEnd Sub\n"},
        {"Long", longModuleText()}};
    return modules;
}

// Changes a few bytes of the file at random, many times: each reading gives a project or an Error naming the
// file; any other exception, a crash or an endless loop fails.
void ExpectProjectOrErrorAfterChanges(const std::string& bytes)
{
    // The fixed seed makes each run try the same changes, so a failure can be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 400; ++round) {
        // Every round starts from the unchanged bytes; otherwise the damage would pile up and
        // later rounds would test little but a ruined header.
        std::string mutated = bytes;
        // Runs from 1 to 8 and starts over: round 0 changes one byte, round 7 eight, round 8 one
        // again.
        const int changes = 1 + round % 8;
        // The bytes must not be empty, as the position is taken modulo their size. A position may
        // be drawn twice, or get the value it already had, so a round can change fewer bytes than
        // it counts.
        for (int c = 0; c < changes; ++c)
            mutated[random() % mutated.size()] = static_cast<char>(random() & 0xFF);
        // Only Error is caught. Another exception leaves the function and fails the calling test,
        // while an empty result passes like a project does.
        try {
            (void)formats::ParseVbaProject(mutated, "changed.bin");
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("'changed.bin'"));
        }
    }
}

// One library of each format, written once for the suite.
class VbaProjectFile : public ::testing::TestWithParam<LibraryFormat>
{
protected:
    // Runs once before the first test of the suite and writes both formats, because the static
    // members are shared by the tests of both parameters.
    static void SetUpTestSuite()
    {
        folder_ = new TestFolder;
        for (LibraryFormat format : {LibraryFormat::Xlsm, LibraryFormat::Xls}) {
            const std::string path = folder_->path(format == LibraryFormat::Xls ? "lib.xls" : "lib.xlsm");
            Office().createLibrary(path, libraryModules(), format);
            files_[format] = path;
        }
    }
    // Runs after the last test of the suite, so the folder stays in place for each test that reads
    // a library from it.
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    // Needs a running parameterized test for GetParam. The lookup would add an empty path for a
    // format that was not written, so a format added to the instantiation below must be added to
    // the set-up loop too.
    static std::string library() { return files_[GetParam()]; }

    // Owned by the suite from set-up to tear-down and null outside that span.
    static inline TestFolder* folder_ = nullptr;
    static inline std::map<LibraryFormat, std::string> files_;
};

TEST_P(VbaProjectFile, GivesTheModulesInTheProjectsOrderWithKindAndEditorText)
{
    const auto project = formats::ReadVbaProject(library());
    // An assertion that ends the test, since the lines below read through the optional.
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->name, "VBAProject");
    EXPECT_TRUE(project->compilationArguments.empty());
    // Has to stop the test on a difference: the loop indexes both lists by the same number.
    // Comparing index by index is also what checks the order.
    ASSERT_EQ(project->modules.size(), libraryModules().size());
    for (std::size_t i = 0; i < libraryModules().size(); ++i) {
        const VbaModuleSource& written = libraryModules()[i];
        SCOPED_TRACE(written.name);
        EXPECT_EQ(project->modules[i].name, written.name);
        EXPECT_EQ(project->modules[i].kind,
                  written.kind == VbaModuleSource::Kind::Class ? VbaModuleKind::Class : VbaModuleKind::Standard);
        // Exactly the text given, without the Attribute lines stored with it, the non-ASCII letters back in UTF-8.
        EXPECT_EQ(project->modules[i].source, WithCrLf(written.code));
    }
}

TEST_P(VbaProjectFile, ATruncatedFileGivesTheWholeProjectOrAnErrorNamingIt)
{
    // The uncut bytes are parsed first to give the modules that a cut file is measured against.
    const std::string bytes = ReadBytes(library());
    const auto whole = formats::ParseVbaProject(bytes, "whole");
    ASSERT_TRUE(whole.has_value());
    // The step grows with the length: 1 up to length 15, 2 from length 16, 11 at length 160. Cuts
    // in the headers are thus tried almost byte by byte, and a long file still needs few rounds.
    // The full length is never reached.
    for (std::size_t length = 0; length < bytes.size(); length += 1 + length / 16) {
        SCOPED_TRACE(length);
        try {
            const auto project = formats::ParseVbaProject(bytes.substr(0, length), "cut.bin");
            // No project is accepted as well: a short enough piece can no longer be recognized as
            // a file that holds one.
            if (project) {
                // What is read must be what the file holds, never a part taken for the whole.
                ASSERT_EQ(project->modules.size(), whole->modules.size());
                for (std::size_t i = 0; i < whole->modules.size(); ++i)
                    EXPECT_EQ(project->modules[i].source, whole->modules[i].source);
            }
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("'cut.bin'"));
        }
    }
}

TEST_P(VbaProjectFile, ChangedBytesGiveAProjectOrAnErrorNeverACrash)
{
    // The changes fall anywhere in the workbook file, so the container around the project is
    // damaged as often as its size makes likely, not just the project's own streams.
    ExpectProjectOrErrorAfterChanges(ReadBytes(library()));
}

// The second argument names each run by its format instead of by its index. The names may hold
// only letters, digits and underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Formats, VbaProjectFile, ::testing::Values(LibraryFormat::Xlsm, LibraryFormat::Xls),
                         [](const auto& info) { return info.param == LibraryFormat::Xls ? "xls" : "xlsm"; });

TEST(VbaProjectFileWithout, FilesWithoutAProjectHaveNoneAndMissingOnesAreAnError)
{
    TestFolder folder;
    // Two real workbooks without macros, then two files that are no workbook at all in spite of
    // their extensions. All four are an ordinary "no project", not an error.
    CreateWorkbook(Office(), folder.path("plain.xlsx"), {{"", "A1", Variant("x")}});
    CreateWorkbook(Office(), folder.path("plain.xls"), {{"", "A1", Variant("x")}});
    WriteBytes(folder.path("text.xls"), "a,b\n1,2\n");
    WriteBytes(folder.path("empty.xlsm"), "");
    for (const char* name : {"plain.xlsx", "plain.xls", "text.xls", "empty.xlsm"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(formats::ReadVbaProject(folder.path(name)).has_value());
        // The arguments have their own reading function, which must answer with an empty list here
        // too rather than throw.
        EXPECT_TRUE(formats::ReadCompilationArguments(folder.path(name)).empty());
    }
    try {
        // The file was never created. Unlike a file without a project, one that cannot be read
        // must throw, or a wrong path would pass for a workbook without macros.
        formats::ReadVbaProject(folder.path("missing.xlsm"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(folder.path("missing.xlsm")));
    }
}

// A project Excel could have written: code page 1251, compilation arguments, every kind of module, a cache
// before a module's text, a text longer than one compressed chunk, records this reader does not know.
HandMadeProject excelLikeProject()
{
    HandMadeProject project;
    project.codePage = 1251;
    project.constants = "DEBUG = 1 : Level = -2";
    // The keys before the blank line give the kinds: Document, Module, Class and BaseClass, which
    // is a form. The part after the slash is not in the document module's name. Class=Main under
    // [Workspace] is bait: a reader that went on past the section heading would turn Main into a
    // class.
    project.projectText = "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\n"
                          "Document=ThisWorkbook/&H00000000\r\n"
                          "Module=Main\r\n"
                          "Class=Shape\r\n"
                          "BaseClass=Form1\r\n"
                          "Module=Long\r\n"
                          "Name=\"HandMade\"\r\n"
                          "\r\n"
                          "[Workspace]\r\n"
                          "Class=Main\r\n";
    // The 300 procedures make 6190 bytes, and this Attribute line adds 28, so the stored text
    // needs two chunks.
    std::string longText = "Attribute VB_Name = \"Long\"\r\n";
    for (int i = 0; i < 300; ++i)
        longText += "Sub P" + std::to_string(i) + "()\r\nEnd Sub\r\n";
    // The flag is true for the two modules listed as Module= and false for the other three. Main's
    // 300 filler bytes stand ahead of its compressed text, so a reader that starts at the
    // beginning of the stream fails on them.
    project.modules = {
        {"ThisWorkbook", "Attribute VB_Name = \"ThisWorkbook\"\r\nAttribute VB_Base = \"0{00020819-0000}\"\r\n", false},
        {"Main",
         "Attribute VB_Name = \"Main\"\r\nSub Greet()\r\nAttribute Greet.VB_Description = \"Says hello\"\r\n"
         "    MsgBox \"\xCF\xF0\xE8\xE2\xE5\xF2\"\r\nEnd Sub\r\n",
         true, std::string(300, '\x7F')},
        {"Shape", "Attribute VB_Name = \"Shape\"\r\nPrivate n As Long\r\n", false},
        {"Form1", "Attribute VB_Name = \"Form1\"\r\nPrivate Sub UserForm_Click()\r\nEnd Sub\r\n", false},
        {"Long", longText, true},
    };
    // The reader has to pass over unknown ids by their length. One that stopped at them or refused
    // the project would not return the five modules expected below.
    project.unknownRecords = {{0x004A, std::string(4, '\x02')}, {0x00FE, "not a record this reader knows"}};
    return project;
}

TEST(HandMadeVbaProject, ArgumentsCodePageKindsAndTextComeFromTheFile)
{
    TestFolder folder;
    const std::string path = folder.path("hand made.xls");
    WriteBytes(path, HandMadeWorkbookBytes(excelLikeProject()));
    // The blanks around names, values and the colon go, and the values stay text, the minus sign
    // included.
    EXPECT_EQ(formats::ReadCompilationArguments(path), (CompilationArguments{{"DEBUG", "1"}, {"Level", "-2"}}));
    const auto project = formats::ReadVbaProject(path);
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->name, "HandMade");
    // The text of Main depends on this number: its six letters are single bytes in the file and
    // come out as two UTF-8 bytes each, CF for instance as D0 9F.
    EXPECT_EQ(project->codePage, 1251u);
    // Collected into pairs so that a single comparison covers names, kinds, order and count.
    std::vector<std::pair<std::string, VbaModuleKind>> modules;
    for (const auto& module : project->modules)
        modules.emplace_back(module.name, module.kind);
    EXPECT_EQ(modules, (std::vector<std::pair<std::string, VbaModuleKind>>{{"ThisWorkbook", VbaModuleKind::Document},
                                                                           {"Main", VbaModuleKind::Standard},
                                                                           {"Shape", VbaModuleKind::Class},
                                                                           {"Form1", VbaModuleKind::Form},
                                                                           {"Long", VbaModuleKind::Standard}}));
    // Stops the test before modules 0, 1 and 4 are indexed, since the comparison above only
    // records a failure.
    ASSERT_EQ(project->modules.size(), 5u);
    // This module holds nothing but Attribute lines, so an empty text remains; the module itself
    // is still listed.
    EXPECT_EQ(project->modules[0].source, "");
    // Attribute lines go, also those inside a procedure; the text is converted from the project's code page.
    EXPECT_EQ(project->modules[1].source,
              "Sub Greet()\r\n    MsgBox \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"\r\nEnd Sub\r\n");
    // Without its Attribute line the text is 6190 bytes. The size shows that more than one chunk
    // was read, the start that the Attribute line went, the end that the last chunk is complete.
    const std::string& longSource = project->modules[4].source;
    EXPECT_GT(longSource.size(), 4096u);
    EXPECT_THAT(longSource, ::testing::StartsWith("Sub P0()\r\nEnd Sub\r\n"));
    EXPECT_THAT(longSource, ::testing::EndsWith("Sub P299()\r\nEnd Sub\r\n"));
}

TEST(HandMadeVbaProject, DamagedProjectsAreErrorsNamingTheFileAndWhat)
{
    const HandMadeProject good = excelLikeProject();
    // Each damaged file differs from the good project in one place, so the reason in the message
    // can be traced to that place.
    HandMadeProject unknownCodePage = good;
    unknownCodePage.codePage = 1;
    // The dir stream lists Ghost while the workbook is later built from the good project, which
    // has no stream of that name.
    const std::string dirWithMissingModule = [&] {
        HandMadeProject listed = good;
        listed.modules.push_back({"Ghost", "Sub G()\r\nEnd Sub\r\n"});
        return CompressLiterally(DirRecords(listed));
    }();
    // The records are cut before they are compressed. The compression itself stays valid, so the
    // reader gets as far as the record that runs over the end.
    std::string overlong = DirRecords(good);
    overlong.resize(overlong.size() - 2); // the final record claims bytes that are not there
    // Byte 0 is the container's signature, and bytes 1 and 2 are the first chunk's header, low
    // byte first. Its bits 12 to 14 hold the chunk signature, so 0x40 in byte 2 flips bit 14 and
    // turns 0b011 into 0b111.
    std::string badCompression = CompressLiterally(DirRecords(good));
    badCompression[2] = static_cast<char>(badCompression[2] ^ 0x40); // a chunk signature that is not 0b011

    struct Case
    {
        std::string what;
        std::string bytes;
        std::string reason;
    };
    // The second argument, where given, takes the place of the dir stream made from the project.
    // The last case fails on its first byte, which is 'p' and not the container signature 1.
    const std::vector<Case> cases = {
        {"unknown code page", HandMadeWorkbookBytes(unknownCodePage), "code page 1"},
        {"module without stream", HandMadeWorkbookBytes(good, dirWithMissingModule), "module Ghost is missing"},
        {"record beyond the end", HandMadeWorkbookBytes(good, CompressLiterally(overlong)), "ends early"},
        {"damaged compression", HandMadeWorkbookBytes(good, badCompression), "compressed data is damaged"},
        {"dir stream not compressed", HandMadeWorkbookBytes(good, "plain text"), "compressed data is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)formats::ParseVbaProject(c.bytes, "damaged.xls");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("'damaged.xls'"));
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
    }
}

TEST(HandMadeVbaProject, ChangedBytesGiveAProjectOrAnErrorNeverACrash)
{
    // Covers what the office-written libraries above lack: compilation arguments, unknown records,
    // and document and form modules. It needs no office.
    ExpectProjectOrErrorAfterChanges(HandMadeWorkbookBytes(excelLikeProject()));
}

TEST(CompilationArguments, AreNameValuePairsSeparatedByColons)
{
    // A part without an equals sign or without a name is dropped and the parts around it still
    // count: "junk : C = 3 : = 4" leaves only C. A trailing colon adds nothing. The order of the
    // pairs is compared too.
    const std::vector<std::pair<std::string, CompilationArguments>> cases = {
        {"", {}},
        {"DEBUG = 1 : X = 0", {{"DEBUG", "1"}, {"X", "0"}}},
        {"Flag=-1", {{"Flag", "-1"}}},
        {"  A = 1:B=2  :  ", {{"A", "1"}, {"B", "2"}}},
        {"junk : C = 3 : = 4", {{"C", "3"}}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formats::ParseCompilationArguments(text), expected);
    }
}

// Which module Application.Run calls, from the project's modules and the text the office loaded.
TEST(ModuleToRun, TheFirstStandardModuleInProjectOrderThatDeclaresTheProcedure)
{
    // The text as the file has it. Stamp is declared in three modules, but Sheet1 is a document
    // module and must be passed over although it comes first.
    const std::vector<lo::ProjectModule> modules = {
        {"Sheet1", DocumentModuleType, "Sub Stamp()\r\nEnd Sub\r\n"},
        {"Zeta", StandardModuleType, "Sub Stamp()\r\nEnd Sub\r\n"},
        {"Alpha", StandardModuleType, "Sub Stamp()\r\nEnd Sub\r\nSub A(): End Sub\r\n"},
        {"Shapes", ClassModuleType, "Sub Only()\r\nEnd Sub\r\n"},
    };
    // The text as the office holds it, keyed by lower-case name. Alpha's A has become a Rem line
    // here, so the file declares it and the loaded code does not. Sheet1 has no entry at all.
    const std::map<std::string, std::string> loaded = {
        {"zeta", "Sub Stamp()\nEnd Sub\n"},
        {"alpha", "Sub Stamp()\nEnd Sub\nRem Sub A(): End Sub\n"},
        {"shapes", "Sub Only()\nEnd Sub\n"},
    };
    // Finds a module by any letter case and returns no value for one that was not loaded, which is
    // a different answer from an empty text.
    const lo::LoadedSource loadedSource = [&](const std::string& name) -> std::optional<std::string> {
        std::string key = name;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto found = loaded.find(key);
        return found == loaded.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    struct Case
    {
        std::string module, procedure, expected;
    };
    // With no module named, Stamp goes to Zeta, the first standard module that has it. A named
    // module is not searched beyond: Zeta with A gives nothing, although Alpha declares A. Class
    // and document modules give nothing either, even when named. Procedure and module names match
    // in any letter case.
    for (const Case& c : std::vector<Case>{{"", "Stamp", "Zeta"},
                                           {"", "stamp", "Zeta"},
                                           {"alpha", "Stamp", "Alpha"},
                                           {"", "Only", ""},
                                           {"Sheet1", "Stamp", ""},
                                           {"", "Nothing", ""},
                                           {"Zeta", "A", ""}}) {
        SCOPED_TRACE(c.module + "." + c.procedure);
        EXPECT_EQ(lo::ModuleToRun(modules, c.module, c.procedure, loadedSource), c.expected);
    }
    // Listed from the file but not in the office's loaded text: an error that names macro and module.
    try {
        // Alpha is chosen by the file's text, and only then is the loaded text found to lack A. An
        // empty result here would hide that the macro exists.
        lo::ModuleToRun(modules, "", "A", loadedSource);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "The macro 'A' of module 'Alpha' cannot be run because the office could not load its code");
    }
    // Here the module as a whole is absent from the loaded text, not just one procedure, and that
    // must throw as well.
    const std::vector<lo::ProjectModule> notLoaded = {{"Gone", StandardModuleType, "Sub G()\r\nEnd Sub\r\n"}};
    EXPECT_THROW(lo::ModuleToRun(notLoaded, "", "G", loadedSource), Error);
}

} // namespace
} // namespace zarododi::test
