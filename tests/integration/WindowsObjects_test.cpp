// The Windows objects macros create (Scripting.Dictionary), run in the real office: each case is a function of a
// macro library whose result, or the number and text of the error it raises, must be Excel's.
#include "integration/SharedOffice.h"
#include "integration/SourceAndTarget.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarododi::test {
namespace {

// The place in its array ties a case to its function and its cell: casesModule turns entry i into
// the function Case(i+1), and Cases writes that function's result to column A, row i+1. The third
// dictionary case is thus Case3 and cell A3. Inserting an entry shifts those after it, which
// matters where an expected text names its own function.
struct ObjectCase
{
    // Used only in the trace of a failed check, so it need not be unique and does not reach the
    // macro.
    const char* name;
    // The text goes unchanged into a function that already declares d, m and r and has a label
    // Failed. The module has Option Explicit, so a body must declare its other variables itself
    // and must not declare these three again. Once a statement raises an error the function
    // returns the error's text, and what r held by then is lost.
    std::string body;  // the statements of a function that sets r; d is a new Scripting.Dictionary
    // Compared with the text read back from the cell. A Boolean joined into a longer text reads
    // True or False, whereas a cell that holds a Boolean reads TRUE, as the check of "o Is
    // Nothing" below shows.
    const char* excel; // Excel's r, or "error N: text"
};

// Results as Excel 365 (Windows) gives them.
const ObjectCase DictionaryCases[] = {
    {"Add, Count, the default member and Item",
     "d.Add \"a\", 1: d.Add \"b\", 2\nr = d.Count & \",\" & d(\"a\") & \",\" & d.Item(\"b\")", "2,1,2"},
    {"binary compare by default: keys differing in case are two keys",
     "d.Add \"a\", 1: d.Add \"A\", 2\nr = d.Count & \",\" & d.Exists(\"A\") & \",\" & d(\"A\")", "2,True,2"},
    {"text compare",
     "d.CompareMode = vbTextCompare\nd.Add \"a\", 1\nr = d.Exists(\"A\") & \",\" & d(\"A\") & \",\" & d.CompareMode",
     "True,1,1"},
    {"numbers are keys by value, never the same key as a text",
     "d.Add 1, \"x\"\nr = d.Exists(1#) & \",\" & d.Exists(CLng(1)) & \",\" & d.Exists(\"1\") & \",\" & d(CByte(1))",
     "True,True,False,x"},
    {"reading a missing key adds it with Empty", "r = IsEmpty(d(\"z\")) & \",\" & d.Count & \",\" & d.Exists(\"z\")",
     "True,1,True"},
    {"assignment adds or replaces, keeping the order of the keys",
     "d(\"b\") = 1: d(\"a\") = 2\nd(\"b\") = 3\nr = Join(d.Keys, \",\") & \"|\" & Join(d.Items, \",\")", "b,a|3,2"},
    {"assignment to Item", "d.Item(\"k\") = 5\nd.Item(\"k\") = d.Item(\"k\") + 1\nr = d(\"k\") & \",\" & d.Count",
     "6,1"},
    {"an object item set and used through the default member",
     "Set d(\"o\") = CreateObject(\"Scripting.Dictionary\")\nd(\"o\").Add \"x\", 7\nr = TypeName(d(\"o\")) & "
     "d(\"o\").Item(\"x\")",
     "Dictionary7"},
    {"a Collection as an item", "Set d(\"c\") = New Collection\nd(\"c\").Add 7\nr = d(\"c\").Count & d(\"c\").Item(1)",
     "17"},
    {"assignments in a single-line If and after a colon",
     "If d.Exists(\"a\") Then d(\"a\") = 0 Else d(\"a\") = 1\nIf d.Exists(\"a\") Then d(\"a\") = d(\"a\") + 1 Else "
     "d(\"a\") = 9\n"
     "d(\"b\") = 5: d(\"c\") = 6 ' two\nr = Join(d.Items, \",\")",
     "2,5,6"},
    {"Key renames a key in its place",
     "d.Add \"a\", 1: d.Add \"b\", 2\nd.Key(\"a\") = \"c\"\nr = Join(d.Keys, \",\") & \",\" & d(\"c\") & \",\" & "
     "d.Exists(\"a\")",
     "c,b,1,False"},
    {"Keys and Items are 0-based arrays",
     "d.Add \"a\", 1: d.Add \"b\", 2\nr = LBound(d.Keys) & \",\" & UBound(d.Keys) & \",\" & d.Items()(1)", "0,1,2"},
    {"For Each goes over the keys",
     "Dim k As Variant\nd.Add \"a\", 1: d.Add 2, \"b\"\nFor Each k In d\n    r = r & k & \";\"\nNext", "a;2;"},
    {"Remove and RemoveAll",
     "d.Add \"a\", 1: d.Add \"b\", 2: d.Add \"c\", 3\nd.Remove \"b\"\nr = Join(d.Keys, \",\")\nd.RemoveAll\nr = r & "
     "\",\" & d.Count",
     "a,c,0"},
    {"TypeName", "r = TypeName(d)", "Dictionary"},
    {"Add of a key it holds", "d.Add \"a\", 1\nd.Add \"a\", 2",
     "error 457: This key is already associated with an element of this collection"},
    {"Add of a number it holds as another type", "d.Add 2, 1\nd.Add 2#, 2",
     "error 457: This key is already associated with an element of this collection"},
    {"Key to a key it holds", "d.Add \"a\", 1: d.Add \"b\", 2\nd.Key(\"a\") = \"b\"",
     "error 457: This key is already associated with an element of this collection"},
    {"Remove of a key it does not hold", "d.Add \"a\", 1\nd.Remove \"b\"",
     "error 32811: Method 'Remove' of object 'IDictionary' failed"},
    {"CompareMode once it holds keys", "d.Add \"a\", 1\nd.CompareMode = vbTextCompare",
     "error 5: Invalid procedure call or argument"},
    {"assignments in a With block",
     "With d\n    .Item(\"a\") = 1\n    .Item(\"a\") = .Item(\"a\") + 1\n    .Key(\"a\") = \"b\"\nEnd With\n"
     "r = Join(d.Keys, \",\") & d(\"b\")",
     "b2"},
    {"an item's item read and assigned, and an array item indexed",
     "Set d(\"in\") = CreateObject(\"Scripting.Dictionary\")\nd(\"in\")(\"x\") = 7\nd(\"in\")(\"x\") = "
     "d(\"in\")(\"x\") + 1\n"
     "d(\"arr\") = Array(4, 5)\nr = d(\"in\")(\"x\") & \",\" & d(\"in\").Count & \",\" & d(\"arr\")(1) & \",\" & "
     "d.Item(\"in\")(\"x\")",
     "8,1,5,8"},
    {"TypeName of a Collection, also as an item",
     "Set d(\"c\") = New Collection\nr = TypeName(d(\"c\")) & \",\" & VBA.TypeName(New Collection) & \",\" & "
     "TypeName(d) & \",\" & TypeName(Nothing) & \",\" & TypeName(d(\"none\"))",
     "Collection,Collection,Dictionary,Nothing,Empty"},
};

// Here d is a VBScript.RegExp, and m, declared by the wrapper, takes the matches. FirstIndex
// counts from 0: in a12b345 the match 12 starts at 1 and 345 at 4. The For Each case joins value
// and index of each match, so 1a2b3 gives 10, 22 and 34, together 102234.
const ObjectCase RegExpCases[] = {
    {"Test", "d.Pattern = \"^\\d+$\"\nr = d.Test(\"123\") & \",\" & d.Test(\"12a\")", "True,False"},
    {"Execute finds the first match unless Global",
     "d.Pattern = \"\\d+\"\nSet m = d.Execute(\"a12b345\")\nr = m.Count & \",\" & m(0).Value & \",\" & m(0).FirstIndex "
     "& "
     "\",\" & m(0).Length",
     "1,12,1,2"},
    {"Execute with Global finds every match",
     "d.Global = True\nd.Pattern = \"\\d+\"\nSet m = d.Execute(\"a12b345\")\nr = m.Count & \",\" & m.Item(1).Value & "
     "\",\" & m(1).FirstIndex",
     "2,345,4"},
    {"SubMatches",
     "d.Pattern = \"(\\w+)@(\\w+)\\.com\"\nSet m = d.Execute(\"x joe@site.com\")\n"
     "r = m(0).SubMatches.Count & \",\" & m(0).SubMatches(0) & \",\" & m(0).SubMatches.Item(1)",
     "2,joe,site"},
    {"a group that takes no part is Empty",
     "d.Pattern = \"(a)|(b)\"\nSet m = d.Execute(\"b\")\nr = IsEmpty(m(0).SubMatches(0)) & \",\" & m(0).SubMatches(1)",
     "True,b"},
    {"Replace replaces the first match unless Global",
     "d.Pattern = \"a\"\nr = d.Replace(\"banana\", \"o\")\nd.Global = True\nr = r & \",\" & d.Replace(\"banana\", "
     "\"o\")",
     "bonana,bonono"},
    {"Replace with groups",
     "d.Global = True\nd.Pattern = \"(\\w+) (\\w+)\"\nr = d.Replace(\"John Smith\", \"$2, $1 ($&)\")",
     "Smith, John (John Smith)"},
    {"IgnoreCase", "d.Pattern = \"abc\"\nr = d.Test(\"xABC\")\nd.IgnoreCase = True\nr = r & \",\" & d.Test(\"xABC\")",
     "False,True"},
    {"MultiLine",
     "d.Pattern = \"^b\"\nr = d.Test(\"a\" & vbLf & \"b\")\nd.MultiLine = True\n"
     "r = r & \",\" & d.Test(\"a\" & vbLf & \"b\")",
     "False,True"},
    {"For Each over the matches",
     "Dim x As Variant\nd.Global = True\nd.Pattern = \"\\d\"\n"
     "For Each x In d.Execute(\"1a2b3\")\n    r = r & x.Value & x.FirstIndex\nNext",
     "102234"},
    {"TypeName", "r = TypeName(d) & \",\" & TypeName(d.Execute(\"x\"))", "IRegExp2,IMatchCollection2"},
    {"a pattern VBScript cannot read", "d.Pattern = \"(\"\nr = d.Test(\"x\")",
     "error 5017: Application-defined or object-defined error"},
};

// home is a folder of the test's own.
const ObjectCase FileSystemCases[] = {
    {"the parts of a path",
     "Const p = \"C:\\dir\\file.tar.gz\"\nr = d.GetBaseName(p) & \"|\" & d.GetExtensionName(p) & \"|\" & "
     "d.GetFileName(p) & \"|\" & d.GetParentFolderName(p) & \"|\" & d.GetParentFolderName(\"C:\\dir\\\")",
     "file.tar|gz|file.tar.gz|C:\\dir|C:\\"},
    {"BuildPath", "r = d.BuildPath(\"C:\\dir\", \"f.txt\") & \"|\" & d.BuildPath(\"C:\\dir\\\", \"f.txt\")",
     "C:\\dir\\f.txt|C:\\dir\\f.txt"},
    {"a text file written and read line by line",
     "Dim t As Object\nSet t = d.CreateTextFile(home & \"/a.txt\", True)\nt.WriteLine \"one\"\nt.Write "
     "\"two\"\nt.Close\n"
     "Set t = d.OpenTextFile(home & \"/a.txt\")\n"
     "r = t.ReadLine & \"|\" & t.AtEndOfStream & \"|\" & t.ReadLine & \"|\" & t.AtEndOfStream & \"|\" & FileLen(home & "
     "\"/a.txt\")\nt.Close",
     "one|False|two|True|8"},
    {"appending, creating the file first",
     "Dim t As Object\nSet t = d.OpenTextFile(home & \"/b.txt\", 8, True)\nt.Write \"x\"\nt.Close\n"
     "Set t = d.OpenTextFile(home & \"/b.txt\", 8)\nt.Write \"y\"\nt.Close\nr = d.OpenTextFile(home & "
     "\"/b.txt\").ReadAll",
     "xy"},
    {"a Unicode text file",
     "Dim t As Object\nSet t = d.CreateTextFile(home & \"/u.txt\", True, True)\n"
     "t.Write \"\" & ChrW(233) & ChrW(8364)\nt.Close\nSet t = d.OpenTextFile(home & \"/u.txt\", 1, False, -1)\n"
     "r = AscW(Mid(t.ReadAll, 2)) & \"|\" & FileLen(home & \"/u.txt\")",
     "8364|6"},
    {"FileExists, FolderExists, CopyFile and DeleteFile",
     "d.CreateTextFile(home & \"/c.txt\").Close\nd.CopyFile home & \"/c.txt\", home & \"/d.txt\"\n"
     "r = d.FileExists(home & \"/d.txt\") & \"|\" & d.FolderExists(home) & \"|\" & d.FileExists(home)\n"
     "d.DeleteFile home & \"/d.txt\"\nr = r & \"|\" & d.FileExists(home & \"/d.txt\")",
     "True|True|False|False"},
    {"CreateFolder", "d.CreateFolder home & \"/sub\"\nr = \"made \" & d.FolderExists(home & \"/sub\")", "made True"},
    {"TypeName", "r = TypeName(d) & \"|\" & TypeName(d.CreateTextFile(home & \"/f.txt\"))",
     "FileSystemObject|TextStream"},
    {"CreateFolder of a folder that exists", "d.CreateFolder home", "error 58: File already exists"},
    {"OpenTextFile of a missing file", "d.OpenTextFile home & \"/missing.txt\"", "error 53: File not found"},
    {"DeleteFile of a missing file", "d.DeleteFile home & \"/missing.txt\"", "error 53: File not found"},
    {"CopyFile onto a file without overwrite",
     "d.CreateTextFile(home & \"/g.txt\").Close\nd.CopyFile home & \"/g.txt\", home & \"/g.txt\", False",
     "error 58: File already exists"},
    {"ReadLine past the end",
     "d.CreateTextFile(home & \"/e.txt\").Close\nr = d.OpenTextFile(home & \"/e.txt\").ReadLine",
     "error 62: Input past end of file"},
};

// File and Folder objects, their collections, and the operations on folders; home is a folder of the test's own,
// written with "\" where a macro written for Windows writes it.
const ObjectCase FileObjectCases[] = {
    {"a File's members",
     "Dim f As Object\nd.CreateTextFile(home & \"\\f1.txt\").Write \"hello\"\nSet f = d.GetFile(home & \"\\f1.txt\")\n"
     "r = f.Name & \"|\" & f.Size & \"|\" & (f.Path = home & \"/f1.txt\") & \"|\" & f.Type & \"|\" & TypeName(f) & "
     "\"|\" & (f.ParentFolder.Path = home) & \"|\" & VarType(f.DateLastModified) & \"|\" & "
     "(Abs(f.DateLastModified - Now) < 1 / 24) & \"|\" & f.Attributes & \"|\" & (f & \"\" = f.Path)",
     "f1.txt|5|True|Text Document|File|True|7|True|32|True"},
    {"a Folder's Files and SubFolders, in Windows' order",
     "Dim fo As Object, x As Variant\nd.CreateFolder home & \"/tree\"\nd.CreateTextFile(home & \"/tree/b.txt\").Close\n"
     "d.CreateTextFile(home & \"/tree/A.txt\").Close\nd.CreateFolder home & \"/tree/z\"\n"
     "d.CreateFolder home & \"/tree/Y\"\nSet fo = d.GetFolder(home & \"/tree\")\n"
     "r = fo.Files.Count & \",\" & fo.SubFolders.Count & \":\"\nFor Each x In fo.Files\n    r = r & x.Name & "
     "\";\"\nNext\n"
     "For Each x In fo.SubFolders\n    r = r & x.Name & \";\"\nNext\n"
     "r = r & fo.Files(\"b.txt\").Size & \",\" & fo.SubFolders.Item(\"y\").Name & \",\" & TypeName(fo.Files) & \",\" & "
     "TypeName(fo.SubFolders) & \",\" & TypeName(fo) & \",\" & fo.Name & \",\" & fo.Type",
     "2,2:A.txt;b.txt;Y;z;0,Y,Files,Folders,Folder,tree,File folder"},
    {"a Folder's size, and the root",
     "d.CreateFolder home & \"/sized\"\nd.CreateFolder home & \"/sized/in\"\n"
     "d.CreateTextFile(home & \"/sized/a.txt\").Write \"abc\"\nd.CreateTextFile(home & \"/sized/in/b.txt\").Write "
     "\"defg\"\n"
     "r = d.GetFolder(home & \"/sized\").Size & \",\" & d.GetFolder(home).IsRootFolder & \",\" & "
     "d.GetFolder(\"/\").IsRootFolder & \",\" & (d.GetFolder(\"/\").ParentFolder Is Nothing)",
     "7,False,True,True"},
    {"CopyFolder, MoveFile, DeleteFolder",
     "d.CreateFolder home & \"/m\"\nd.CreateTextFile(home & \"/m/a.txt\").Close\n"
     "d.CopyFolder home & \"\\m\", home & \"\\m2\"\nd.MoveFile home & \"/m2/a.txt\", home & \"/m2/b.txt\"\n"
     "r = d.FileExists(home & \"/m2/b.txt\") & \",\" & d.FileExists(home & \"/m2/a.txt\") & \",\" & "
     "d.FileExists(home & \"/m/a.txt\")\nd.DeleteFolder home & \"/m2\"\nr = r & \",\" & d.FolderExists(home & \"/m2\")",
     "True,False,True,False"},
    {"a File renamed, copied, moved, read and deleted",
     "Dim f As Object\nd.CreateTextFile(home & \"/n1.txt\").Write \"abc\"\nd.CreateFolder home & \"/into\"\n"
     "Set f = d.GetFile(home & \"/n1.txt\")\nf.Name = \"n2.txt\"\nf.Copy home & \"/n3.txt\"\nf.Move home & \"/into/\"\n"
     "r = f.Name & \",\" & d.FileExists(home & \"/n1.txt\") & \",\" & d.FileExists(home & \"/n3.txt\") & \",\" & "
     "(f.Path = home & \"/into/n2.txt\") & \",\" & f.OpenAsTextStream(1).ReadAll\nf.Delete\n"
     "r = r & \",\" & d.FileExists(home & \"/into/n2.txt\")",
     "n2.txt,False,True,True,abc,False"},
    {"BuildPath of the office's paths and of Windows paths, GetTempName, the temporary folder",
     "r = (d.BuildPath(home, \"x.txt\") = home & \"/x.txt\") & \",\" & d.BuildPath(\"C:\\dir\", \"x.txt\") & \",\" & "
     "(d.GetTempName Like \"rad?????.tmp\") & \",\" & TypeName(d.GetSpecialFolder(2))",
     "True,C:\\dir\\x.txt,True,Folder"},
    {"CreateFolder gives the Folder", "r = d.CreateFolder(home & \"/made\").Name", "made"},
    {"GetFile of a missing file", "d.GetFile home & \"/missing.txt\"", "error 53: File not found"},
    {"GetFile of a folder", "d.GetFile home", "error 53: File not found"},
    {"GetFolder of a missing folder", "d.GetFolder home & \"/missing\"", "error 76: Path not found"},
    {"Files of a name it does not hold", "r = d.GetFolder(home).Files(\"missing.txt\").Name",
     "error 53: File not found"},
    {"MoveFile onto a file that exists",
     "d.CreateTextFile(home & \"/p.txt\").Close\nd.CreateTextFile(home & \"/q.txt\").Close\n"
     "d.MoveFile home & \"/p.txt\", home & \"/q.txt\"",
     "error 58: File already exists"},
    {"CopyFile onto a folder", "d.CreateTextFile(home & \"/s.txt\").Close\nd.CopyFile home & \"/s.txt\", home",
     "error 70: Permission denied"},
    {"DeleteFolder of a missing folder", "d.DeleteFolder home & \"/missing\"", "error 76: Path not found"},
    {"CopyFolder onto a file, told not to overwrite",
     "d.CreateFolder home & \"/k\"\nd.CreateTextFile(home & \"/k/a.txt\").Close\nd.CopyFolder home & \"/k\", home & "
     "\"/k2\"\nd.CopyFolder home & \"/k\", home & \"/k2\", False",
     "error 58: File already exists"},
    {"a Windows drive's path exists on no drive here",
     "r = d.FileExists(\"C:\\x.txt\") & \",\" & d.FolderExists(\"D:\\\")", "False,False"},
    {"a Windows drive's path to write", "d.CreateTextFile \"C:\\x.txt\"",
     "error 76: Path not found: 'C:\\x.txt' is a path of a Windows drive or share, which this system does not have"},
    {"a member this system cannot give", "Dim x As Variant\nx = d.Drives",
     "error 438: Object doesn't support this property or method: FileSystemObject.Drives is not available to the "
     "LibreOffice engine: this system has no drives (module Cases, procedure Case18)"},
};

// Ways a macro gets a dictionary besides CreateObject, as functions of their own.
const char* EarlyBound = R"(
Function EarlyBoundNew() As Variant
    Dim e As New Scripting.Dictionary
    e("x") = 1
    e.Add "y", 2
    EarlyBoundNew = e.Count & TypeName(e)
End Function

Function EarlyBoundDeclared() As Variant
    Dim e As Scripting.Dictionary
    Set e = New Scripting.Dictionary
    e("x") = 1
    EarlyBoundDeclared = e("x") & e.Count
End Function

Private Sub Fill(ByVal target As Object)
    target.Item("k") = "filled"
End Sub

Private Sub FillNested(ByVal target As Object)
    target("j") = 3
    target("i")("x") = 7
End Sub

Function NestedThroughObject() As Variant
    Dim e As Object
    Set e = CreateObject("Scripting.Dictionary")
    Set e("i") = CreateObject("Scripting.Dictionary")
    FillNested e
    NestedThroughObject = e("j") & e("i")("x") & e.Count
End Function

Private Sub FillVariant(v As Variant)
    v("j") = 3
End Sub

Function HeldInVariant() As Variant
    Dim e, f As Variant
    Set e = CreateObject("Scripting.Dictionary")
    FillVariant e
    Set f = e
    f("k") = 4
    HeldInVariant = e("j") & e("k") & e.Count
End Function

Function PassedAsObject() As Variant
    Dim e As Object
    Set e = CreateObject("Scripting.Dictionary")
    Fill e
    PassedAsObject = e("k")
End Function
)";

// Writes the VBA source of a module with one function for each case, then extra, then the Sub
// Cases that calls the functions in order and puts their results in column A of the active sheet.
// progId chooses the class of d. extra must not be null: it is either empty or holds the five
// functions that are called for column B.
std::string casesModule(const ObjectCase* cases, std::size_t count, const std::string& progId, const char* extra)
{
    // home is a variable of the module because the case functions take no parameters; Cases sets
    // it before it calls the first one.
    std::string code = "Option Explicit\nDim home As String\n";
    for (std::size_t i = 0; i < count; ++i) {
        // Functions and rows count from 1 while the array counts from 0, so entry 0 becomes Case1
        // and is written to A1.
        const std::string n = std::to_string(i + 1);
        // The handler is set before CreateObject, so a class that cannot be created also comes
        // back as an error text instead of ending the run. Exit Function keeps a successful case
        // from running on into Failed. Because d, m and r are local, each case starts with a new
        // object and an empty r; files written below home do stay for the cases that follow.
        code += "Function Case" + n +
                "() As Variant\n    Dim d As Object, m As Object, r As Variant\n    On Error GoTo Failed\n"
                "    Set d = CreateObject(\"" +
                progId + "\")\n" + cases[i].body + "\n    Case" + n + " = r\n    Exit Function\nFailed:\n    Case" + n +
                " = \"error \" & Err.Number & \": \" & Err.Description\nEnd Function\n";
    }
    // This text comes after the first functions, so it may hold procedures only: VBA takes
    // declarations of the module only ahead of its first procedure.
    code += extra;
    // folder is optional because the dictionary and RegExp cases use no files; their runs pass no
    // argument, which leaves home empty.
    code += "Sub Cases(Optional ByVal folder As String)\n    home = folder\n";
    // CStr runs in Cases, outside the error handler of the case function. A case that leaves in r
    // something CStr cannot convert, such as an object without a default value, would therefore
    // stop the macro and take the results of all cases with it.
    for (std::size_t i = 0; i < count; ++i)
        code += "    ActiveSheet.Range(\"A" + std::to_string(i + 1) + "\").Value = CStr(Case" + std::to_string(i + 1) +
                "())\n";
    // Any text that is not empty adds these five calls, so an extra other than EarlyBound would
    // have to define the same functions. Their results go to column B, where they cannot collide
    // with the cases however many there are.
    if (*extra)
        code += "    ActiveSheet.Range(\"B1\").Value = EarlyBoundNew()\n"
                "    ActiveSheet.Range(\"B2\").Value = EarlyBoundDeclared()\n"
                "    ActiveSheet.Range(\"B3\").Value = PassedAsObject()\n"
                "    ActiveSheet.Range(\"B4\").Value = NestedThroughObject()\n"
                "    ActiveSheet.Range(\"B5\").Value = HeldInVariant()\n";
    code += "End Sub\n";
    return code;
}

// Adds nothing to its base; it gives the tests below a group name, and folder, source and target
// come from SourceAndTarget. GoogleTest makes a new fixture object for each test.
class WindowsObjects : public SourceAndTarget<>
{
};

// All cases run in one macro call and the checks come afterwards. An error that a case does not
// catch itself would make the whole run fail, whereas a wrong result fails only its own row.
TEST_F(WindowsObjects, ScriptingDictionaryGivesExcelsResultsAndErrors)
{
    // Taken from the array, so a new case needs no other change: module, rows and checks all
    // follow this count.
    const std::size_t count = std::size(DictionaryCases);
    const std::string library = folder.path("dictionary.xlsm");
    Office().createLibrary(library,
                           {{"Cases", casesModule(DictionaryCases, count, "Scripting.Dictionary", EarlyBound)}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Cases", "");
    for (std::size_t i = 0; i < count; ++i) {
        // Adds the case's name to a failure message, which would otherwise show just two texts. It
        // holds until the end of this pass of the loop.
        SCOPED_TRACE(DictionaryCases[i].name);
        // EXPECT lets the loop go on after a mismatch, so one run reports every case that differs.
        EXPECT_EQ(CellText(Office(), target, "Data", "A" + std::to_string(i + 1)), DictionaryCases[i].excel);
    }
    // "As New" makes the object at its first use. The default member adds x and Add adds y, so the
    // count is 2, followed by the type name.
    EXPECT_EQ(CellText(Office(), target, "Data", "B1"), "2Dictionary");
    // Two single digits side by side: the item x, which is 1, and the count, which is also 1.
    EXPECT_EQ(CellText(Office(), target, "Data", "B2"), "11");
    // ByVal copies the reference and not the dictionary, so the item that Fill sets is seen by the
    // caller.
    EXPECT_EQ(CellText(Office(), target, "Data", "B3"), "filled");
    // FillNested sets j to 3 and, in the dictionary held under i, x to 7. The outer dictionary
    // then holds i and j, which makes 3, 7 and a count of 2.
    EXPECT_EQ(CellText(Office(), target, "Data", "B4"), "372");
    // e and f are both Variants that refer to one dictionary. FillVariant sets j to 3 through its
    // parameter and f sets k to 4, and both are read back through e with a count of 2.
    EXPECT_EQ(CellText(Office(), target, "Data", "B5"), "342");
}

TEST_F(WindowsObjects, VbScriptRegExpGivesExcelsResultsAndErrors)
{
    const std::size_t count = std::size(RegExpCases);
    const std::string library = folder.path("regexp.xlsm");
    // The empty last argument leaves out the extra functions and their calls, so this run writes
    // nothing to column B.
    Office().createLibrary(library, {{"Cases", casesModule(RegExpCases, count, "VBScript.RegExp", "")}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Cases", "");
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(RegExpCases[i].name);
        // Row i + 1 holds the result of entry i, the same numbering that casesModule uses for its
        // functions.
        EXPECT_EQ(CellText(Office(), target, "Data", "A" + std::to_string(i + 1)), RegExpCases[i].excel);
    }
}

// TypeName names an object of a class module by its class, as Excel does, also when it comes out of a dictionary.
TEST_F(WindowsObjects, TypeNameNamesTheObjectsOfTheProjectsClasses)
{
    const std::string library = folder.path("classes.xlsm");
    // Counter must be marked as a class module, since otherwise New Counter would have no class to
    // create. Its module name is also the class name that TypeName has to return.
    Office().createLibrary(
        library,
        {{"Counter", "Option Explicit\nPublic Total As Long\n", VbaModuleSource::Kind::Class},
         {"Names", "Option Explicit\n"
                   "Sub Show()\n"
                   "    Dim d As Object, c As Counter\n"
                   "    Set d = CreateObject(\"Scripting.Dictionary\")\n"
                   "    Set c = New Counter\n"
                   "    Set d(\"k\") = c\n"
                   "    ActiveSheet.Range(\"A1\").Value = TypeName(c) & \",\" & TypeName(d(\"k\")) & \",\" & "
                   "TypeName(ActiveSheet) & \",\" & TypeName(Array(1)) & \",\" & TypeName(1.5)\n"
                   "End Sub\n"}},
        LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Show", "");
    // The first two entries ask for the same object, once through the typed variable and once
    // through the dictionary's item, and must agree. The others check that names which are no
    // class of the project stay right: Array(1) is an array of Variants and the literal 1.5 a
    // Double.
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "Counter,Counter,Worksheet,Variant(),Double");
}

// A class the engine does not provide fails the line that creates it, naming class, module and line; handled,
// it leaves the variable Nothing with Excel's error number.
TEST_F(WindowsObjects, AnotherWindowsClassIsRefusedNamingClassModuleAndLine)
{
    const std::string library = folder.path("shell.xlsm");
    // The same creation stands in two macros: Handled goes on after the error and reports what it
    // finds, while Launch has no handler and lets the error reach the caller. The text of the
    // module also fixes the line number expected below, so a line added above Launch changes that
    // number.
    Office().createLibrary(library,
                           {{"Launcher", "Option Explicit\n"
                                         "Sub Handled()\n"
                                         "    Dim o As Object\n"
                                         "    On Error Resume Next\n"
                                         "    Set o = CreateObject(\"WScript.Shell\")\n"
                                         "    ActiveSheet.Range(\"A1\").Value = Err.Number\n"
                                         "    ActiveSheet.Range(\"A2\").Value = o Is Nothing\n"
                                         "End Sub\n"
                                         "Sub Launch()\n"
                                         "    Dim o As Object: Set o = CreateObject(\"WScript.Shell\")\n"
                                         "End Sub\n"}},
                           LibraryFormat::Xlsm);
    // Under On Error Resume Next the failed Set is passed over, and Err.Number is read in the very
    // next statement, before anything else can change it. This run has to finish normally, as the
    // values are read from its target.
    RunMacroOnWorkbook(source, target, library, "Handled", "");
    EXPECT_EQ(CellText(Office(), target, "Data", "A1"), "429");
    // The macro writes a Boolean and not a text, so the cell reads TRUE in capitals.
    EXPECT_EQ(CellText(Office(), target, "Data", "A2"), "TRUE");
    try {
        RunMacroOnWorkbook(source, target, library, "Launch", "");
        // Reached only when Launch returns without an exception; without this line the test would
        // pass although nothing was refused.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "ActiveX component can't create object: the Windows class WScript.Shell is "
                                         "not available to the LibreOffice engine (module Launcher, line 10)");
    }
}

TEST_F(WindowsObjects, ScriptingFileSystemObjectGivesExcelsResultsAndErrors)
{
    // The cases share one folder and run in order, so a file made by one is still there for the
    // next. They stay independent by using different file names, and missing.txt must not be
    // created by any of them, as two cases rely on its absence.
    const std::size_t count = std::size(FileSystemCases);
    const std::string library = folder.path("files.xlsm");
    const std::string base = folder.path("files");
    // The folder must exist before the macro runs: the cases write straight into home, and one of
    // them expects CreateFolder on home to fail because it is already there.
    std::filesystem::create_directories(base);
    Office().createLibrary(library, {{"Cases", casesModule(FileSystemCases, count, "Scripting.FileSystemObject", "")}},
                           LibraryFormat::Xlsm);
    // The arguments are passed as text, so the path is put in quotes to arrive as one string.
    // Cases stores it in home.
    RunMacroOnWorkbook(source, target, library, "Cases", "\"" + base + "\"");
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(FileSystemCases[i].name);
        // The file lengths in the expected texts can be worked out. a.txt has "one", a line end of
        // two bytes and "two", which makes 8. u.txt has a two-byte mark and two characters of two
        // bytes each, which makes 6.
        EXPECT_EQ(CellText(Office(), target, "Data", "A" + std::to_string(i + 1)), FileSystemCases[i].excel);
    }
}

TEST_F(WindowsObjects, FileAndFolderObjectsGiveExcelsResultsAndErrors)
{
    // The last entry is the eighteenth, and its expected message names the procedure Case18. An
    // entry added or removed before it changes that name, so new cases are best put after it or
    // the text changed along with them.
    const std::size_t count = std::size(FileObjectCases);
    const std::string library = folder.path("fileobjects.xlsm");
    // The cases compare the Path of files and folders with text built from home, so a symbolic
    // link in the temporary path could make equal places look different. The weak form is needed
    // because the folder is created only in the next statement.
    const std::string base = std::filesystem::weakly_canonical(folder.path("objects")).string();
    std::filesystem::create_directories(base);
    // The module name matters here: the expected message of the last case contains "module Cases"
    // as well as the procedure's name.
    Office().createLibrary(library, {{"Cases", casesModule(FileObjectCases, count, "Scripting.FileSystemObject", "")}},
                           LibraryFormat::Xlsm);
    RunMacroOnWorkbook(source, target, library, "Cases", "\"" + base + "\"");
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(FileObjectCases[i].name);
        // Two results need some working out. The size of a folder includes its subfolders: 3 bytes
        // of "abc" and 4 of "defg" below it give 7. Files and subfolders are listed without regard
        // to case, so A.txt comes before b.txt and Y before z, and asking for "y" finds Y.
        EXPECT_EQ(CellText(Office(), target, "Data", "A" + std::to_string(i + 1)), FileObjectCases[i].excel);
    }
}

} // namespace
} // namespace zarododi::test
