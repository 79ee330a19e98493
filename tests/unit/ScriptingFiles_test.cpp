// The plain parts of Scripting.FileSystemObject: path parts, wildcards, the file and folder operations with the
// error numbers Excel raises, and the facts File and Folder give. Operations run in a scratch folder.
#include "engines/libreoffice/windowsobjects/FileFacts.h"
#include "engines/libreoffice/windowsobjects/FileOperations.h"
#include "engines/libreoffice/windowsobjects/FilePathParts.h"
#include "engines/libreoffice/windowsobjects/ScriptingErrors.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using namespace zarododi::windowsobjects;

// One row of the path table: a path as a macro could pass it, and the four parts expected from it.
// An empty string means the path has no such part.
struct PathCase
{
    const char* path;
    const char* fileName;
    const char* parent;
    const char* baseName;
    const char* extension;
};

// As Scripting.FileSystemObject gives them on Windows.
const PathCase PathCases[] = {
    {"C:\\dir\\file.tar.gz", "file.tar.gz", "C:\\dir", "file.tar", "gz"},
    {"C:\\dir\\", "dir", "C:\\", "dir", ""},
    {"C:\\", "", "", "", ""},
    {"/home/u/report.xlsx", "report.xlsx", "/home/u", "report", "xlsx"},
    {"/home/u/lib\\out.txt", "out.txt", "/home/u/lib", "out", "txt"},
    {"/top", "top", "/", "top", ""},
    {"/", "", "", "", ""},
    {"name", "name", "", "name", ""},
    {".hidden", ".hidden", "", "", "hidden"},
    {"\\\\server\\share\\a.csv", "a.csv", "\\\\server\\share", "a", "csv"},
};

// Every row goes through all four functions, because they have to agree on where the last name
// starts. A trailing separator does not count: "C:\dir\" has the name "dir" and the parent "C:\".
// A root has no parts at all. The last dot splits the name even when it comes first, so ".hidden"
// has an empty base name and the extension "hidden", where std::filesystem would give the stem
// ".hidden" and no extension.
TEST(ScriptingPaths, PartsOfAPathAsWindowsTakesThemApart)
{
    for (const PathCase& c : PathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePart(c.path), c.fileName);
        EXPECT_EQ(ParentFolderPart(c.path), c.parent);
        EXPECT_EQ(BaseNamePart(c.path), c.baseName);
        EXPECT_EQ(ExtensionPart(c.path), c.extension);
    }
}

// The first path decides the separator. A leading slash wins over a later backslash, so
// "/home/u\lib" is joined with "/", while "dir\sub" has only a backslash and is joined with that.
// An empty first path adds no separator, since "/f.txt" would name a file in the root.
TEST(ScriptingPaths, BuildPathJoinsWithTheSeparatorOfThePathsKind)
{
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"C:\\dir", "f.txt"}, "C:\\dir\\f.txt"},   // Excel's result
        {{"C:\\dir\\", "f.txt"}, "C:\\dir\\f.txt"}, // one separator
        {{"C:", "f.txt"}, "C:f.txt"},               // a drive alone, as Windows joins it
        {{"C:\\dir", "\\f.txt"}, "C:\\dir\\f.txt"}, // the name's leading separator dropped
        {{"dir\\sub", "f.txt"}, "dir\\sub\\f.txt"}, // written the Windows way
        {{"/home/u", "f.txt"}, "/home/u/f.txt"},    // the office's own paths
        {{"/home/u/", "f.txt"}, "/home/u/f.txt"},
        {{"/home/u\\lib", "f.txt"}, "/home/u\\lib/f.txt"},
        {{"dir", "f.txt"}, "dir/f.txt"}, // a plain name names a file here
        {{"", "f.txt"}, "f.txt"},
    };
    for (const auto& [arguments, joined] : cases) {
        // The first operand has to be a std::string, as two plain character pointers cannot be
        // added.
        SCOPED_TRACE(std::string(arguments.first) + " + " + arguments.second);
        EXPECT_EQ(JoinPath(arguments.first, arguments.second), joined);
    }
}

TEST(ScriptingPaths, LocalPathsTakeBackslashesAsSeparatorsAndRefuseWindowsDrives)
{
    EXPECT_EQ(LocalPath("/tmp/a\\b\\c.txt"), fs::path("/tmp/a/b/c.txt"));
    // An fs::path with a trailing slash has an extra empty last element and compares unequal to
    // one without it, so this shows that the separator is really removed.
    EXPECT_EQ(LocalPath("/tmp/a/"), fs::path("/tmp/a"));
    // The three forms to refuse: a drive with backslashes, a lower case drive with a forward
    // slash, and a network share.
    for (const char* windows : {"C:\\Temp\\x.txt", "d:/data", "\\\\server\\share\\x"}) {
        SCOPED_TRACE(windows);
        try {
            LocalPath(windows);
            // Reached only when LocalPath returns. Both checks sit in the catch block, so without
            // this line an accepted Windows path would pass unnoticed.
            ADD_FAILURE() << "taken";
        } catch (const ScriptingFailure& failure) {
            EXPECT_EQ(failure.number, 76);
            // The message has to quote the path exactly as the macro wrote it, before any
            // separators are changed.
            EXPECT_NE(failure.description.find(windows), std::string::npos) << failure.description;
        }
    }
}

// The pattern has to cover the whole name, so "data.csv.bak" fails against "data*.csv", and "?"
// stands for exactly one character. Letter case is ignored. "*.*" also takes a name without a dot,
// which a plain reading of the pattern would refuse.
TEST(ScriptingPaths, WildcardsMatchAsWindowsMatchesThem)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"report.xlsx", "*.xlsx", true},
        {"Report.XLSX", "*.xlsx", true},
        {"report.xls", "*.xlsx", false},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"noextension", "*.*", true},
        {"data-2024.csv", "data*.csv", true},
        {"data.csv.bak", "data*.csv", false},
        {"x", "*", true},
    };
    for (const auto& [name, pattern, matches] : cases) {
        SCOPED_TRACE(std::string(name) + " ~ " + pattern);
        EXPECT_EQ(MatchesWildcards(name, pattern), matches);
    }
    EXPECT_TRUE(HasWildcards("/tmp/*.txt"));
    // Only the last part of a path may hold wildcards; a star in a folder's name does not count.
    EXPECT_FALSE(HasWildcards("/tmp*/a.txt"));
}

std::string readAll(const fs::path& path)
{
    // A file that cannot be opened gives an empty string and no error, so comparing with text that
    // is not empty also proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int failureOf(const std::function<void()>& operation)
{
    // Gives the number of the ScriptingFailure, or 0 when the operation returns normally. The
    // operation comes as a function so that it runs inside this try block. Exceptions of other
    // types pass through and fail the test.
    try {
        operation();
    } catch (const ScriptingFailure& failure) {
        return failure.number;
    }
    return 0;
}

// Googletest builds a new fixture object for each test, so each test has a ScratchFolder object of
// its own.
class ScriptingFileOperations : public ::testing::Test
{
protected:
    // Gives text and not an fs::path, because callers pass on wildcards and trailing separators,
    // as in at("*.csv") or at("none/"), and the operations give these a meaning.
    std::string at(const std::string& relative) const { return scratch.file(relative); }
    ScratchFolder scratch{"zarododi-fso"};
};

// All rows run in order on the same few files, so each operation has to fail without changing
// anything, or the rows after it would start from a different state.
TEST_F(ScriptingFileOperations, FailuresRaiseTheNumbersScriptingRaises)
{
    scratch.write("a.txt", "A");
    scratch.write("b.txt", "B");
    scratch.write("in/c.txt", "C");
    scratch.makeFolder("folder");
    scratch.makeFolder("other");
    const bool overwrite = true, keep = false;
    // Each lambda has a type of its own; std::function lets them share one array. They capture the
    // test's locals by reference, which holds because they run before the test returns.
    struct Case
    {
        const char* name;
        std::function<void()> operation;
        int number;
    };
    // A missing source gives 53 for files and 76 for folders, and wildcards that match nothing
    // count as a missing source. A missing target folder gives 76. An existing target gives 58,
    // except that copying a file onto a folder gives 70, as does putting a folder into itself.
    const Case cases[] = {
        {"CopyFile of a missing file", [&] { CopyFiles(at("missing.txt"), at("x.txt"), overwrite); }, 53},
        {"CopyFile of a folder", [&] { CopyFiles(at("folder"), at("x.txt"), overwrite); }, 53},
        {"CopyFile onto a file, told not to overwrite", [&] { CopyFiles(at("a.txt"), at("b.txt"), keep); }, 58},
        {"CopyFile onto a folder", [&] { CopyFiles(at("a.txt"), at("folder"), overwrite); }, 70},
        {"CopyFile into a missing folder", [&] { CopyFiles(at("a.txt"), at("none/"), overwrite); }, 76},
        {"CopyFile to a path in a missing folder", [&] { CopyFiles(at("a.txt"), at("none/x.txt"), overwrite); }, 76},
        {"CopyFile of wildcards matching nothing", [&] { CopyFiles(at("*.csv"), at("folder/"), overwrite); }, 53},
        {"MoveFile of a missing file", [&] { MoveFiles(at("missing.txt"), at("x.txt")); }, 53},
        {"MoveFile onto a file", [&] { MoveFiles(at("a.txt"), at("b.txt")); }, 58},
        {"MoveFile onto a folder", [&] { MoveFiles(at("a.txt"), at("folder")); }, 58},
        {"MoveFile to a missing folder", [&] { MoveFiles(at("a.txt"), at("none/x.txt")); }, 76},
        {"DeleteFile of a missing file", [&] { DeleteFiles(at("missing.txt"), false); }, 53},
        {"DeleteFile of a folder", [&] { DeleteFiles(at("folder"), false); }, 53},
        {"CopyFolder of a missing folder", [&] { CopyFolders(at("none"), at("x"), overwrite); }, 76},
        {"CopyFolder onto a file", [&] { CopyFolders(at("in"), at("a.txt"), overwrite); }, 58},
        {"CopyFolder into itself", [&] { CopyFolders(at("in"), at("in/deeper"), overwrite); }, 70},
        {"CopyFolder into a missing folder", [&] { CopyFolders(at("in"), at("none/x"), overwrite); }, 76},
        {"MoveFolder of a missing folder", [&] { MoveFolders(at("none"), at("x")); }, 76},
        {"MoveFolder onto a folder", [&] { MoveFolders(at("in"), at("other")); }, 58},
        {"MoveFolder into itself", [&] { MoveFolders(at("in"), at("in/deeper")); }, 70},
        {"DeleteFolder of a missing folder", [&] { DeleteFolders(at("none"), false); }, 76},
        {"DeleteFolder of wildcards matching nothing", [&] { DeleteFolders(at("zz*"), false); }, 76},
        {"CreateFolder of a folder that exists", [&] { MakeFolder(at("folder")); }, 58},
        {"CreateFolder of a file's path", [&] { MakeFolder(at("a.txt")); }, 58},
        {"CreateFolder in a missing folder", [&] { MakeFolder(at("none/x")); }, 76},
        {"a Windows drive", [&] { CopyFiles("C:\\a.txt", at("x.txt"), overwrite); }, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.operation), c.number);
    }
    // nothing was lost or changed on the way
    EXPECT_EQ(readAll(at("a.txt")), "A");
    EXPECT_EQ(readAll(at("b.txt")), "B");
    EXPECT_EQ(readAll(at("in/c.txt")), "C");
    // This is the target of the rows whose source cannot be used. If it existed, an operation
    // would have created its target before checking its source.
    EXPECT_FALSE(fs::exists(at("x.txt")));
    EXPECT_FALSE(fs::exists(at("in/deeper")));
}

// The steps build on each other: a.txt is copied twice before it is moved away, and the folder
// "into" fills up along the way.
TEST_F(ScriptingFileOperations, CopyAndMoveFilesAsWindowsDoes)
{
    scratch.write("a.txt", "A");
    scratch.write("b.txt", "old");
    scratch.write("r1.csv", "1");
    scratch.write("R2.CSV", "2");
    scratch.makeFolder("into");
    CopyFiles(at("a.txt"), at("b.txt"), true); // overwrite is the default
    EXPECT_EQ(readAll(at("b.txt")), "A");
    CopyFiles(at("a.txt"), at("into") + "\\", false); // a trailing separator copies into the folder
    EXPECT_EQ(readAll(at("into/a.txt")), "A");
    // The target has no trailing separator here; the wildcards in the source are enough to make it
    // a folder.
    CopyFiles(at("*.csv"), at("into"), false); // wildcards copy into the folder, letter case ignored
    EXPECT_EQ(readAll(at("into/r1.csv")), "1");
    EXPECT_EQ(readAll(at("into/R2.CSV")), "2");
    MoveFiles(at("a.txt"), at("moved.txt"));
    EXPECT_FALSE(fs::exists(at("a.txt")));
    EXPECT_EQ(readAll(at("moved.txt")), "A");
    // The pattern matches both r1.csv and R2.CSV, so the failure comes from the target and not
    // from an empty match.
    EXPECT_EQ(failureOf([&] { MoveFiles(at("r?.csv"), at("into/sub/")); }), 76); // no folder to move into
    EXPECT_TRUE(fs::exists(at("r1.csv")));
    fs::create_directory(at("into/sub"));
    MoveFiles(at("*.csv"), at("into/sub/"));
    EXPECT_EQ(readAll(at("into/sub/r1.csv")), "1");
    EXPECT_FALSE(fs::exists(at("R2.CSV")));
}

TEST_F(ScriptingFileOperations, DeleteKeepsReadOnlyFilesUnlessForced)
{
    scratch.write("keep/ro.txt", "R");
    scratch.write("keep/rw.txt", "W");
    // Without the owner's write permission the file counts as read-only. POSIX systems ask for
    // write permission on the folder, not on the file, when a file is deleted, so the refusal
    // below has to come from a check in the operation itself.
    fs::permissions(at("keep/ro.txt"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(failureOf([&] { DeleteFiles(at("keep/ro.txt"), false); }), 70);
    EXPECT_EQ(failureOf([&] { DeleteFolders(at("keep"), false); }), 70);
    // The whole folder has to be checked before the first file goes, or rw.txt could be lost
    // although the call fails.
    EXPECT_TRUE(fs::exists(at("keep/rw.txt"))) << "a folder refused is left whole";
    DeleteFiles(at("keep/*.txt"), true);
    EXPECT_TRUE(fs::is_empty(at("keep")));
    // No force is needed now, as the read-only file is already gone.
    DeleteFolders(at("keep"), false);
    EXPECT_FALSE(fs::exists(at("keep")));
}

TEST_F(ScriptingFileOperations, CopyFolderCopiesEverythingAndMergesIntoAFolderThatExists)
{
    scratch.write("src/a.txt", "A");
    scratch.write("src/deep/b.txt", "B");
    // The link points to the root of the file system, so a copy or a delete that followed it would
    // run over the whole machine.
    fs::create_symlink("/", at("src/outside"));
    CopyFolders(at("src"), at("copy"), true);
    EXPECT_EQ(readAll(at("copy/a.txt")), "A");
    EXPECT_EQ(readAll(at("copy/deep/b.txt")), "B");
    EXPECT_TRUE(fs::is_symlink(at("copy/outside"))) << "a link is copied as a link, never followed";
    scratch.write("src/a.txt", "A2");
    // Merging into an existing folder is allowed, but a file already there, here a.txt, stops the
    // copy when overwriting is off.
    EXPECT_EQ(failureOf([&] { CopyFolders(at("src"), at("copy"), false); }), 58);
    EXPECT_EQ(readAll(at("copy/a.txt")), "A");
    CopyFolders(at("src"), at("copy"), true);
    EXPECT_EQ(readAll(at("copy/a.txt")), "A2");
    scratch.makeFolder("parent");
    // "s*" matches only src, since the other folders are named copy and parent.
    CopyFolders(at("s*"), at("parent"), true); // wildcards copy into the folder
    EXPECT_EQ(readAll(at("parent/src/deep/b.txt")), "B");
    // The trailing separator moves the folder into parent under its own name. Without it the
    // target would be the existing folder parent, which is refused with 58.
    MoveFolders(at("copy"), at("parent/"));
    EXPECT_EQ(readAll(at("parent/copy/deep/b.txt")), "B");
    EXPECT_FALSE(fs::exists(at("copy")));
    DeleteFolders(at("parent"), false);
    EXPECT_FALSE(fs::exists(at("parent")));
    EXPECT_TRUE(fs::exists("/etc")) << "deleting a folder with a link inside leaves what it points to";
}

TEST_F(ScriptingFileOperations, FolderEntriesInWindowsOrderWithSizesAndTypes)
{
    // The sizes are 5, 1, 0 and 3 bytes. Their sum of 9 is reached only if FolderSize also goes
    // down into Sub.
    scratch.write("b.txt", "12345");
    scratch.write("A.csv", "1");
    scratch.write("c", "");
    scratch.write("Sub/inner.xlsx", "123");
    scratch.makeFolder("another");
    std::vector<std::string> files, folders;
    for (const fs::path& entry : FolderEntries(scratch.root(), EntryKind::Files))
        files.push_back(entry.filename().string());
    for (const fs::path& entry : FolderEntries(scratch.root(), EntryKind::Folders))
        folders.push_back(entry.filename().string());
    // inner.xlsx is absent because only direct entries are listed.
    EXPECT_EQ(files, (std::vector<std::string>{"A.csv", "b.txt", "c"}));
    // This list shows that letter case is ignored in the order: by character codes "Sub" would
    // come before "another".
    EXPECT_EQ(folders, (std::vector<std::string>{"another", "Sub"}));
    EXPECT_EQ(FileSize(at("b.txt")), 5u);
    EXPECT_EQ(FolderSize(scratch.root()), 9u);
    EXPECT_EQ(failureOf([&] { FileSize(at("none")); }), 53);
    EXPECT_EQ(failureOf([&] { FolderEntries(at("none"), EntryKind::Files); }), 76);
    // The type comes from the name alone, as x.XLSM and data.dat are never written. An unknown
    // extension is put in upper case before "File".
    EXPECT_EQ(TypeNameOf("b.txt", EntryKind::Files), "Text Document");
    EXPECT_EQ(TypeNameOf("x.XLSM", EntryKind::Files), "Microsoft Excel Macro-Enabled Worksheet");
    EXPECT_EQ(TypeNameOf("data.dat", EntryKind::Files), "DAT File");
    EXPECT_EQ(TypeNameOf("c", EntryKind::Files), "File");
    EXPECT_EQ(TypeNameOf("Sub", EntryKind::Folders), "File folder");
    // Attributes are bits that add up: 32 for archive, 16 for a folder and 1 for read-only, so the
    // same file gives 33 once its write permission is gone.
    EXPECT_EQ(AttributesOf(at("b.txt"), EntryKind::Files), 32);
    EXPECT_EQ(AttributesOf(at("Sub"), EntryKind::Folders), 16);
    fs::permissions(at("b.txt"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(AttributesOf(at("b.txt"), EntryKind::Files), 33);
}

TEST(ScriptingDates, MomentsBecomeVbaDatesInLocalTime)
{
    const char* zone = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set at all.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed variable again.
    tzset();
    // VBA counts days from 1899-12-30, and 1970-01-01 is day 25569. The next value adds 1700000000
    // / 86400 = 19675.9259 days to it.
    EXPECT_DOUBLE_EQ(VbaDateOf(0), 25569.0);                     // 1970-01-01 00:00
    EXPECT_DOUBLE_EQ(VbaDateOf(1700000000), 45244.925925925927); // 2023-11-14 22:13:20
    // POSIX zone strings give what has to be added to local time to reach UTC, so the minus sign
    // means ahead of UTC.
    setenv("TZ", "UTC-2", 1);                                    // two hours east of Greenwich
    tzset();
    EXPECT_DOUBLE_EQ(VbaDateOf(0), 25569.0 + 2.0 / 24);
    // The environment belongs to the whole process, so tests that run later would otherwise see
    // the changed zone.
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace zarododi::test
