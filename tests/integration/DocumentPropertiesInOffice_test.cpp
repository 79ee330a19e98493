// Document properties written into workbook files as the office reads them, and the office's own read back: the
// files the office writes are those users bring, and the office is a second reader of what is written.
#include "integration/HandMadeZip.h"
#include "integration/SharedOffice.h"

#include "formats/CompoundFile.h"
#include "formats/DocumentPropertiesFile.h"
#include "formats/VbaProjectFile.h"
#include "formats/ZipArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace zarododi::test {
namespace {

using formats::DocumentPropertyValues;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Markup, quotes, a letter outside ASCII and a line break.
const DocumentPropertyValues Values{"Caf\xC3\xA9 & <Co>", "Ann \"A\" O'Neil", "Line one\nLine two"};

// Opens the file in an application of its own and copies the three properties into strings before
// Quit, because the workbook can't be asked once its application has ended.
DocumentPropertyValues officeProperties(const std::string& path)
{
    auto app = NewApplication();
    auto workbook = OpenWorkbook(*app, path);
    DocumentPropertyValues values{workbook->get("Title").toString(), workbook->get("Author").toString(),
                                  workbook->get("Comments").toString()};
    app->call("Quit");
    return values;
}

// Gives each module as name:source in the project's order, so comparing two results catches a
// renamed, reordered or edited module as well as a lost one. A file without a readable project
// fails at value() rather than giving an empty list.
std::vector<std::string> moduleSources(const std::string& path)
{
    const auto project = formats::ReadVbaProject(path);
    std::vector<std::string> sources;
    for (const formats::VbaProjectModule& module : project.value().modules)
        sources.push_back(module.name + ":" + module.source);
    return sources;
}

// The package again, stored, without its core properties part, their content type and their relationship.
std::string withoutCoreProperties(const std::string& bytes)
{
    const formats::ZipArchive zip(bytes);
    std::vector<HandMadeMember> members;
    for (const std::string& name : zip.names()) {
        std::string content = *zip.member(name);
        if (name == "docProps/core.xml")
            continue;
        // The part's declaration has to go with the part, or the package would still describe a
        // member it no longer holds. Since [^>]* can't run past a closing bracket, the match stays
        // within one element and the Override elements beside it are kept.
        if (name == "[Content_Types].xml")
            content = std::regex_replace(content, std::regex("<Override[^>]*docProps/core.xml[^>]*/>"), "");
        if (name == "_rels/.rels")
            content = std::regex_replace(content, std::regex("<Relationship[^>]*core-properties[^>]*/>"), "");
        members.push_back({name, content});
    }
    return HandMadeZipBytes(members);
}

// One parameter set of the suite. The text in what is used both for printing and as the test's
// name, so it has to be unique and hold only letters, digits and underscores.
struct OfficeCase
{
    const char* what;
    LibraryFormat format;
    bool withoutCore;
};

// GoogleTest finds this by the argument's type and prints the case's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const OfficeCase& c, std::ostream* out)
{
    *out << c.what;
}

class DocumentPropertiesInOffice : public ::testing::TestWithParam<OfficeCase>
{
};

// Writes the properties into a library with macros, then reads them back twice, once through the
// office and once through the project's own reader, so a mistake shared by writer and reader still
// shows up.
TEST_P(DocumentPropertiesInOffice, TheOfficeReadsWhatWasWrittenAndTheProjectStays)
{
    TestFolder folder;
    const bool xls = GetParam().format == LibraryFormat::Xls;
    const std::string path = folder.path(xls ? "library.xls" : "library.xlsm");
    WriteTestLibrary(path, GetParam().format);
    if (GetParam().withoutCore) {
        const std::string stripped = withoutCoreProperties(ReadBytes(path));
        const formats::ZipArchive zip(stripped);
        // These checks prove that the stripping took effect. If a pattern matched nothing, this
        // case would quietly repeat the plain xlsm one, with the properties part already there to
        // be replaced.
        ASSERT_THAT(zip.names(), Not(Contains("docProps/core.xml")));
        ASSERT_THAT(*zip.member("[Content_Types].xml"), Not(HasSubstr("core")));
        ASSERT_THAT(*zip.member("_rels/.rels"), Not(HasSubstr("core")));
        WriteBytes(path, stripped);
    }
    // Both are taken after any stripping and before the properties are written, so the later
    // comparisons show only what the writing changed.
    const auto modules = moduleSources(path);
    const std::string before = ReadBytes(path);

    WriteBytes(path, formats::WithDocumentProperties(before, Values));
    EXPECT_EQ(officeProperties(path), Values);
    EXPECT_EQ(formats::ReadDocumentProperties(ReadBytes(path)), Values);
    EXPECT_EQ(moduleSources(path), modules);
    // Only the xlsm is a zip package with members to look up. There the macro project's stored
    // entry is compared too, a stricter check than the module text alone; for xls the module
    // comparison above has to do.
    if (!xls) {
        EXPECT_EQ(StoredMembers(ReadBytes(path)).at("xl/vbaProject.bin").local,
                  StoredMembers(before).at("xl/vbaProject.bin").local);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentPropertiesInOffice,
                         ::testing::Values(OfficeCase{"xlsm", LibraryFormat::Xlsm, false},
                                           OfficeCase{"xlsm_without_core_properties", LibraryFormat::Xlsm, true},
                                           OfficeCase{"xls", LibraryFormat::Xls, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The opposite direction: the office writes the properties and the project's reader has to find
// the same values, in both the zip-based and the older binary format.
TEST(DocumentPropertiesFromOffice, WhatTheOfficeWritesIsRead)
{
    TestFolder folder;
    for (const char* name : {"book.xlsx", "book.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.path(name);
        CreateWorkbook(Office(), path, {{"", "A1", Variant("x")}});
        auto app = NewApplication();
        auto workbook = OpenWorkbook(*app, path);
        workbook->put("Title", Variant(Values.title));
        workbook->put("Author", Variant(Values.author));
        workbook->put("Comments", Variant(Values.comments));
        // Arguments go by position, so the list starts with eleven omitted ones and only places 0
        // and 7 are filled. Place 0 is the path the workbook was opened from, so the save replaces
        // that file.
        std::vector<Variant> saveAs(11, Variant::omitted());
        saveAs[0] = Variant(path);
        saveAs[7] = Variant(false);
        workbook->call("SaveAs", saveAs);
        // The office quits before the file is read, so the bytes checked are those it left on disk
        // when done.
        app->call("Quit");
        EXPECT_EQ(formats::ReadDocumentProperties(ReadBytes(path)), Values);
    }
}

} // namespace
} // namespace zarododi::test
