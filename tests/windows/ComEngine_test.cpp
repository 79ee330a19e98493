// The commands (RunMacroOnWorkbook, ListLibraryMacros, the library properties) run through the COM engine against
// an "Excel.Application" of our own: the calls and argument forms Excel receives.

#include "engines/com/ExcelEngine.h"

#include "FakeExcel.h"
#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"
#include "libraries/LibraryWorkbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zarododi;
using namespace zarododi::fake;
using testing::ElementsAre;

namespace {

// Paths that exist only as keys of the fake's file tables. The library's file name, tools.xlsm,
// comes back as the prefix of the macro names.
const char* const Library = "C:\\libs\\tools.xlsm";
const char* const Source = "C:\\in\\sales.xlsx";
const char* const Target = "C:\\out\\sales.xlsx";

// Puts a bar between values: "12" and "missing" give "12|missing".
std::string joined(const std::vector<std::string>& values)
{
    std::string text;
    for (const auto& value : values)
        text += (text.empty() ? "" : "|") + value;
    return text;
}

// The calls that change what Excel does, in order, with the forms of their arguments; the property reads that
// reach its objects ("Application.Workbooks G") are left out.
std::vector<std::string> excelCalls(const FakeExcel& excel)
{
    std::vector<std::string> calls;
    for (const auto& text : excel.journal.callTexts()) {
        // "Object.Member KIND arguments...", KIND being G (get), P (put) or M (method).
        const auto start = text.find(' ');
        // Cuts out the word between the first two spaces. In "Application.Visible P BOOL=False"
        // these are at 19 and 21, which leaves one letter, P. "Application.Quit M" has no second
        // space; the length is then huge and substr stops at the end of the text, giving M.
        const std::string kind =
            start == std::string::npos ? "" : text.substr(start + 1, text.find(' ', start + 1) - start - 1);
        if (kind != "G")
            calls.push_back(text);
    }
    return calls;
}

// Gives each test a fake Excel with a library and a source workbook on file, and an Office that
// creates its instances from that fake. The order of the two members matters: excel must exist
// before office is made from its creator and must outlive it.
class ComEngineTest : public testing::Test
{
protected:
    ComEngineTest() : office(com::MakeExcel(excel.creator()))
    {
        FakeBook library;
        library.title = "Tools";
        // The listing test expects the procedures of the modules with type 1 and none from those
        // with type 2 or 100. The first module's text has six lines, counting the blank one
        // between its two procedures.
        library.modules = {
            {1, "Sub AddTotals(label)\r\n  ' sums\r\nEnd Sub\r\n\r\n"
                "Private Sub Helper()\r\nEnd Sub"},
            {2, "Sub InAClass()\r\nEnd Sub"},
            {100, "Sub OnASheet()\r\nEnd Sub"},
            {1, "Public Sub Fill(a, Optional b)\r\nEnd Sub"},
        };
        excel.files[Library] = library;
        excel.files[Source] = FakeBook{"Sales", "", "", {}};
        // The macro writes its arguments into the title of the workbook it works on.
        excel.macros["tools.xlsm!Fill"] = [](FakeBook& active, const std::vector<std::string>& arguments) {
            active.title = joined(arguments);
        };
    }
    // Runs while office is still alive, so the commands themselves must have released every Excel
    // object; destroying the Office cannot hide a leak.
    ~ComEngineTest() override { EXPECT_EQ(LiveObjects(), 0) << "a reference was not released"; }

    // Returns the text of the Error that stops the command. Target, library and the single
    // argument 1 stay fixed, so only the source and the macro decide where it fails.
    std::string runFailure(const std::string& source, const std::string& macro)
    {
        try {
            RunMacroOnWorkbook(*office, source, Target, Library, macro, ParseMacroArguments("1"));
        } catch (const Error& e) {
            return e.what();
        }
        return "(no failure)";
    }

    FakeExcel excel;
    std::unique_ptr<Office> office;
};

} // namespace

TEST_F(ComEngineTest, RunningAMacroSendsExcelTheCallsAndFormsItTakes)
{
    // The argument text splits into five: 12 becomes an integer, the quotes keep "a, b" together
    // with its comma, nothing between two commas becomes an omitted argument, 2.5 becomes a
    // double, and Größe needs no quotes to be a string.
    RunMacroOnWorkbook(*office, Source, Target, Library, "Fill", ParseMacroArguments("12,\"a, b\",,2.5,Größe"));

    ASSERT_EQ(excel.saved.count(Target), 1u);
    // The title is found under Target, so the macro worked on the source workbook, which was
    // opened after the library, and the save came after the macro.
    EXPECT_EQ(excel.saved[Target].title, "12|'a, b'|missing|2.5|'Größe'");
    // The list is complete and in order. SaveAs takes its arguments by position, so each optional
    // one left out before the False must hold its place as missing; the fake refuses named
    // arguments outside a put.
    EXPECT_THAT(excelCalls(excel),
                ElementsAre("Application.DisplayAlerts P BOOL=False", "Application.Visible P BOOL=False",
                            "Workbooks.Open M &BSTR='C:\\libs\\tools.xlsm'",
                            "Workbooks.Open M &BSTR='C:\\in\\sales.xlsx'",
                            "Application.Run M &BSTR='tools.xlsm!Fill' &VARIANT:I4=12 &BSTR='a, b' "
                            "&VARIANT:ERROR=missing &VARIANT:R8=2.5 &BSTR='Größe'",
                            "Workbook.SaveAs M &BSTR='C:\\out\\sales.xlsx' &VARIANT:ERROR=missing "
                            "&VARIANT:ERROR=missing &VARIANT:ERROR=missing &VARIANT:ERROR=missing "
                            "&VARIANT:ERROR=missing &VARIANT:ERROR=missing &VARIANT:BOOL=False "
                            "&VARIANT:ERROR=missing &VARIANT:ERROR=missing &VARIANT:ERROR=missing",
                            "Application.Quit M"));
    for (const auto& call : excel.journal.calls)
        EXPECT_EQ(call.locale, 0u) << call.text();
    // One instance serves the whole command, from opening the library to quitting.
    EXPECT_EQ(excel.created, 1);
}

TEST_F(ComEngineTest, AFailingStepPassesExcelsTextQuitsAndReleasesEverything)
{
    // Fails as a server exception with its own description. The full stop at its end is missing
    // from the expected text because the engine trims it.
    excel.macros["tools.xlsm!Broken"] = [](FakeBook&, const std::vector<std::string>&) {
        throw Failure{static_cast<HRESULT>(0x800A03EC), L"Application-defined or object-defined error.", true, false};
    };
    struct Case
    {
        std::string source;
        std::string macro;
        std::string text;
    };
    // The rows fail at different points: opening the source, finding the macro, and inside the
    // running macro. None of them gets as far as SaveAs, so nothing may have been saved at the
    // end.
    const Case cases[] = {
        {"C:\\in\\gone.xlsx", "Fill",
         "'C:\\in\\gone.xlsx' could not be found. Check the spelling of the file name, and verify that the file "
         "location is correct"},
        {Source, "Missing",
         "Cannot run the macro 'tools.xlsm!Missing'. The macro may not be available in this workbook or all macros "
         "may be disabled"},
        {Source, "Broken", "Application-defined or object-defined error"},
    };
    int quits = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(runFailure(c.source, c.macro), c.text);
        // The counter belongs to the fixture's Excel and keeps rising, so the rows expect 1, 2 and
        // 3: exactly one quit for each failed command.
        EXPECT_EQ(excel.quits, ++quits) << "the instance is asked to quit after " << c.text;
        // Checked after each row while office still exists, so a leak is reported with the step
        // that caused it.
        EXPECT_EQ(LiveObjects(), 0) << c.text;
    }
    EXPECT_TRUE(excel.saved.empty());
}

TEST_F(ComEngineTest, ListingALibraryReadsItsStandardModulesThroughItsProject)
{
    MacroEntryList list;
    ListLibraryMacros(*office, Library, list);

    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry.name);
    // Names come in module order and then in order of position, and the private procedure is
    // listed too. The class and sheet procedures are absent.
    EXPECT_THAT(names, ElementsAre("AddTotals", "Helper", "Fill"));
    // The code ends with the line break after End Sub; the blank line before the next procedure is
    // not part of it.
    EXPECT_EQ(list[0].code, "Sub AddTotals(label)\r\n  ' sums\r\nEnd Sub\r\n");
    // Lines takes the start line and the count, the count by reference.
    EXPECT_THAT(excel.journal.callTexts(), testing::Contains("CodeModule.Lines G &VARIANT:I4=1 &VARIANT:I4=6"));
    // Item 4 is the last of the four modules, so the listing goes on past the two that it leaves
    // out.
    EXPECT_THAT(excel.journal.callTexts(), testing::Contains("VBComponents.Item M &VARIANT:I4=4"));
    EXPECT_THAT(excel.journal.callTexts(), testing::Contains("Workbook.VBProject G"));
    EXPECT_EQ(excel.quits, 1);
}

TEST_F(ComEngineTest, LibraryPropertiesAreReadAndWrittenAsStringsByReference)
{
    LibraryProperties item;
    ReadLibraryProperties(*office, item, Library);
    EXPECT_EQ(item.Title, "Tools");

    // Only author and comments change. The title read before is written back with them and must
    // survive as "Tools".
    item.Author = "Ana Žužek";
    item.Comments = "first line\r\nsecond line";
    // Leaves only the calls of the write in the journal. The quit counter is not reset, hence the
    // 2 at the end: one quit for the read and one for the write.
    excel.journal.calls.clear();
    WriteLibraryProperties(*office, item, Library);

    ASSERT_EQ(excel.saved.count(Library), 1u);
    EXPECT_EQ(excel.saved[Library].title, "Tools");
    EXPECT_EQ(excel.saved[Library].author, "Ana Žužek");
    EXPECT_EQ(excel.saved[Library].comments, "first line\r\nsecond line");
    EXPECT_THAT(excel.journal.callTexts(), testing::Contains("Workbook.Author P &BSTR='Ana Žužek'"));
    EXPECT_EQ(excel.quits, 2);
}

// Both commands must let OfficeUnavailable through, with the general message in front and the
// ProgID at the end. A different exception type is not caught here and fails the test.
TEST_F(ComEngineTest, AnInstanceThatCannotBeCreatedIsReportedByTheCommands)
{
    const auto unregistered = com::MakeExcel(
        [](const std::string&) -> IDispatch* { return com::CreateComObject("Zarododi.NoSuchApplication"); });
    MacroEntryList list;
    LibraryProperties item;
    for (const auto& command :
         std::vector<std::function<void()>>{[&] { ListLibraryMacros(*unregistered, Library, list); },
                                            [&] { ReadLibraryProperties(*unregistered, item, Library); }}) {
        try {
            command();
            // Records the failure without leaving the loop, so the second command is still tried.
            ADD_FAILURE() << "a command without Excel succeeded";
        } catch (const OfficeUnavailable& e) {
            EXPECT_THAT(e.what(), testing::StartsWith(std::string(com::ExcelNotFoundMessage) + ": "));
            EXPECT_THAT(e.what(), testing::EndsWith(", ProgID: \"Zarododi.NoSuchApplication\""));
        }
    }
    EXPECT_TRUE(list.empty());
    // The unregistered Office has its own creator, so the fixture's Excel must stay untouched.
    EXPECT_EQ(excel.created, 0);
}

// Uses a session directly, without a command around it, so the test itself has to call quit.
TEST_F(ComEngineTest, AWorkbookIsSavedInTheFormatAskedAndClosedWithoutSaving)
{
    const auto session = office->start();
    const WorkbookId library = session->openHidden(Library);
    const WorkbookId source = session->openHidden(Source);
    session->saveAs(source, Target, SaveFormat::Xls);
    session->close(library);
    // The False is what closes the workbook without saving its changes.
    EXPECT_THAT(excel.journal.callTexts(), testing::Contains("Workbook.Close M &VARIANT:BOOL=False"));
    // A closed workbook is Excel's no more.
    const auto failureOf = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const Error& e) {
            return e.what();
        }
        return "(no failure)";
    };
    // The id outlives the workbook: using it after close must give an Error, not reach another
    // workbook that is still open.
    EXPECT_EQ(failureOf([&] { session->properties(library); }), "Object variable or With block variable not set");
    // The source is still open, so this failure comes from the compile check itself and not from a
    // closed workbook.
    EXPECT_EQ(failureOf([&] { session->compileCheck(source); }), com::ExcelCompileCheckMessage);
    session->quit();
    EXPECT_EQ(excel.formats[Target], 56);
    EXPECT_EQ(excel.quits, 1);
}
