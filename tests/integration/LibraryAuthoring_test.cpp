// Library authoring and the workbook helpers of the LibreOffice engine.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace zarododi::test {
namespace {

// The result has \n line ends whatever the export had, and a newline at the end even where the
// text has none, as the last check shows. Attribute lines of the module go, those that name a
// procedure stay.
TEST(ModuleCodeFromExport, DropsTheModulesAttributesAndTheClassHeaderAndKeepsThoseOfProcedures)
{
    // A procedure's attributes are part of its code, as Excel keeps them when it imports the file.
    EXPECT_EQ(
        ModuleCodeFromExport("Attribute VB_Name = \"Module1\"\r\nSub A()\r\n"
                             "Attribute A.VB_Description = \"Does A\"\r\nAttribute A.VB_ProcData.VB_Invoke_Func = "
                             "\" \\n14\"\r\nEnd Sub\r\n"),
        "Sub A()\nAttribute A.VB_Description = \"Does A\"\nAttribute A.VB_ProcData.VB_Invoke_Func = \" \\n14\"\n"
        "End Sub\n");
    EXPECT_EQ(ModuleCodeFromExport("Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\nSub A()\r\nEnd Sub\r\n"),
              "Option Explicit\nSub A()\nEnd Sub\n");
    // The block from VERSION to END goes together with the attributes, and attribute in small
    // letters counts as well.
    EXPECT_EQ(ModuleCodeFromExport("VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1  'True\nEND\n"
                                   "Attribute VB_Name = \"Counter\"\nattribute VB_Exposed = False\n"
                                   "Private total As Long\n"),
              "Private total As Long\n");
    // Only whole "Attribute" words at the start of a line go; code that mentions attributes stays.
    EXPECT_EQ(ModuleCodeFromExport("Sub A()\n    Attributes = 1 ' Attribute\nEnd Sub"),
              "Sub A()\n    Attributes = 1 ' Attribute\nEnd Sub\n");
}

TEST(ReadModuleFile, NamesTheModuleByTheFileAndTellsClassesApart)
{
    const VbaModuleSource standard = EngineModule("Module2.bas");
    EXPECT_EQ(standard.name, "Module2");
    EXPECT_EQ(standard.kind, VbaModuleSource::Kind::Standard);
    EXPECT_THAT(standard.code, ::testing::StartsWith("' Macros that change"));
    const VbaModuleSource counter = EngineModule("Counter.cls");
    EXPECT_EQ(counter.name, "Counter");
    EXPECT_EQ(counter.kind, VbaModuleSource::Kind::Class);
    // Starts with the first declaration, so the header and attributes of the .cls file are gone
    // before the code reaches a library.
    EXPECT_THAT(counter.code, ::testing::StartsWith("Private total As Long\n"));
    // A missing file must raise an Error, not come back as an empty module that would be built
    // into a library unnoticed.
    EXPECT_THROW(EngineModule("NoSuchModule.bas"), Error);
}

TEST(ReadModuleFile, NamesTheModuleByItsVbNameAttributeAsExcelDoes)
{
    TestFolder folder;
    struct Case
    {
        const char* file;
        const char* text;
        const char* name;
    };
    // The attribute wins over the file name, so "Module1 (2).bas" gives Tools. In Later.bas the
    // attribute follows a line of code and therefore doesn't count: the name falls back to that of
    // the file, without its ending.
    const Case cases[] = {
        {"Module1 (2).bas", "Attribute VB_Name = \"Tools\"\r\nOption Explicit\r\n", "Tools"},
        {"Export.cls",
         "VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1  'True\nEND\nAttribute VB_Name = \"Counter\"\n"
         "Attribute VB_Exposed = False\n",
         "Counter"},
        {"NoAttribute.bas", "Option Explicit\nSub A()\nEnd Sub\n", "NoAttribute"},
        {"Later.bas", "Option Explicit\nAttribute VB_Name = \"NotAtTheTop\"\n", "Later"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.path(c.file);
        // The stream is a temporary, destroyed at the end of the statement, so the text is flushed
        // and the file closed before ReadModuleFile opens it. Binary mode keeps the \r\n of the
        // first case as written.
        std::ofstream(path, std::ios::binary) << c.text;
        EXPECT_EQ(ReadModuleFile(path).name, c.name) << c.file;
    }
}

TEST(AuthoringOffice, WorkbooksHoldTheGivenCellsInTheFormatOfTheirExtension)
{
    TestFolder folder;
    for (const char* extension : {"xls", "xlsx", "xlsm", "ods"}) {
        SCOPED_TRACE(extension);
        const std::string path = folder.path(std::string("cells.") + extension);
        // Naming a sheet in a cell is enough to have it made, and the sheets must come out in the
        // order in which their names first occur.
        CreateWorkbook(Office(), path,
                       {{"First", "A1", Variant("text")},
                        {"First", "B2", Variant(std::int32_t(42))},
                        {"Second", "C3", Variant(2.5)},
                        {"Second", "D4", Variant(true)}});
        EXPECT_EQ(SheetNames(Office(), path), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(CellContent(Office(), path, "First", "A1"), Variant("text"));
        // Written as a 32-bit integer but read back as a double, since a cell keeps its numbers in
        // floating point.
        EXPECT_EQ(CellContent(Office(), path, "First", "B2"), Variant(42.0));
        EXPECT_EQ(CellContent(Office(), path, "Second", "C3"), Variant(2.5));
        const bool xls = std::string(extension) == "xls"; // Excel 97 files keep a boolean as a number
        EXPECT_EQ(CellText(Office(), path, "Second", "D4"), xls ? "1" : "TRUE");
        EXPECT_EQ(CellContent(Office(), path, "Second", "D4"), xls ? Variant(1.0) : Variant(true));
        // An empty sheet name is accepted and an unwritten cell gives an empty Variant, whereas
        // the unknown sheet name below is an Error.
        EXPECT_EQ(CellContent(Office(), path, "", "Z9"), Variant());
        EXPECT_THROW(CellText(Office(), path, "Third", "A1"), Error);
    }
    const std::string head = [&] {
        std::ifstream in(folder.path("cells.xls"), std::ios::binary);
        // Filled with zeros first, so a file shorter than four bytes gives a mismatch below.
        std::string bytes(4, '\0');
        in.read(bytes.data(), 4);
        return bytes;
    }();
    // Checks the real format and not the ending: a zip-based workbook saved under the name
    // cells.xls would start with PK.
    EXPECT_EQ(head, "\xD0\xCF\x11\xE0");
}

TEST(AuthoringOffice, ALibraryHoldsItsModulesInOrder)
{
    TestFolder folder;
    const std::string library = folder.path("order.xlsm");
    Office().createLibrary(library,
                           {{"Module1", "Sub One()\nEnd Sub\n"},
                            {"Module2", "Sub Two()\nEnd Sub\n"},
                            {"Shapes", "Private n As Long\n", VbaModuleSource::Kind::Class}},
                           LibraryFormat::Xlsm);
    auto session = NewSession();
    std::vector<std::string> modules;
    // Modules of other types are passed over, so the class Shapes is missing from the expected
    // list although the library was given it.
    for (const LibraryModule& module : session->modules(session->openHidden(library)))
        if (module.type == StandardModuleType)
            modules.push_back(module.name);
    session->quit();
    EXPECT_EQ(modules, (std::vector<std::string>{"Module1", "Module2"}));
}

// Objects of a library's classes are made as in Excel: the office reads a class module it wrote back as a class
// only when the project declares it one.
TEST(AuthoringOffice, ObjectsOfALibrarysClassesCanBeMade)
{
    for (const LibraryFormat format : {LibraryFormat::Xlsm, LibraryFormat::Xls}) {
        // A new folder for each format, so that in.xlsx and out.xlsx of the first round can't
        // stand in for those of the second.
        TestFolder folder;
        const bool xls = format == LibraryFormat::Xls;
        const std::string library = folder.path(xls ? "Lib.xls" : "Lib.xlsm");
        Office().createLibrary(library,
                               {{"Module1", "Sub UseIt()\n    Dim c As Counter\n    Set c = New Counter\n    c.Add\n"
                                            "    c.Add\n    ActiveSheet.Range(\"B1\").Value = c.Count\nEnd Sub\n"},
                                {"Counter", "Public Count As Long\nPublic Sub Add()\n    Count = Count + 1\nEnd Sub\n",
                                 VbaModuleSource::Kind::Class}},
                               format);
        const std::string source = folder.path("in.xlsx");
        CreateWorkbook(Office(), source, {{"", "A1", Variant("a")}});
        // UseIt calls Add twice on one Counter, so B1 must hold 2. If the class module were read
        // back as a standard one, New Counter could not make the object.
        RunMacroOnWorkbook(source, folder.path("out.xlsx"), library, "UseIt", "");
        EXPECT_EQ(CellText(Office(), folder.path("out.xlsx"), "", "B1"), "2") << (xls ? "xls" : "xlsm");
    }
}

} // namespace
} // namespace zarododi::test
