/*
 * Checks how file names are matched against a mask and how a folder tree is walked to collect the
 * matching files. The fixture gives each test its own scratch folder; a test fills it with files,
 * calls collect and compares the paths after relative has cut off the root. Expected lists are
 * compared element by element, so they fix the order of the walk as well as its contents. The link
 * and permission tests are left out on Windows.
 */
#include "core/CollectFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

class CollectFilesTest : public ::testing::Test
{
protected:
    // The content is a placeholder, since the tests look only at names and places.
    void file(const std::string& relative) { scratch_.write(relative, "x"); }

    void folder(const std::string& relative) { scratch_.makeFolder(relative); }

    std::vector<std::string> collect(bool recurse, const std::string& mask = WorkbookMask)
    {
        return CollectFiles(root_, mask, recurse);
    }

    // Checks that each path begins with the root before cutting it off. EXPECT is used because
    // gtest's ASSERT macros need a function that returns void; after a failed check the loop goes
    // on, and substr throws if the entry is shorter than the root.
    std::vector<std::string> relative(const std::vector<std::string>& list)
    {
        std::vector<std::string> result;
        for (const auto& entry : list) {
            EXPECT_EQ(entry.compare(0, root_.size(), root_), 0) << entry;
            result.push_back(entry.substr(root_.size()));
        }
        return result;
    }

    // Declared before base_ and root_, which are initialised from it. root_ ends with a separator,
    // so tests append names to it directly and relative leaves none in front.
    test::ScratchFolder scratch_{"zarododi-collect"};
    const fs::path base_ = scratch_.root();
    const std::string root_ = scratch_.folder();
};

using Names = std::vector<std::string>;

} // namespace

TEST(MatchesMask, WorkbookMask)
{
    struct Case
    {
        const char* name;
        bool matches;
    };
    // The mask is not tied to the end of the name: "old.xls.bak" matches. Nothing needs to stand
    // before the dot, so ".xlsx" matches too, but the dot itself is required, which rules out
    // "xls" and "Book1xls".
    const Case cases[] = {
        {"Book1.xls", true}, {"Book1.XLSX", true}, {"Book1.xlsm", true}, {"old.xls.bak", true},
        {".xlsx", true},     {"a.b.Xls", true},    {"Book1.xlt", false}, {"xls", false},
        {"Book1xls", false}, {"Book1.xl", false},  {"", false},          {"ü.xls", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, WorkbookMask), c.matches) << c.name;
}

TEST(MatchesMask, WildcardsAndLetterCase)
{
    EXPECT_TRUE(MatchesMask("a.txt", "?.TXT"));
    EXPECT_FALSE(MatchesMask("ab.txt", "?.txt"));
    EXPECT_TRUE(MatchesMask("ä.txt", "?.txt")); // one character, two bytes
    // The star has to be extended after a false start: "ab" at the beginning fits, but "c" is not
    // "d", so the star must take "abc" before "abd" fits.
    EXPECT_TRUE(MatchesMask("abcabd", "*abd"));
    EXPECT_TRUE(MatchesMask("anything", "*"));
    EXPECT_TRUE(MatchesMask("", "*"));
    // The mask must cover the whole name; a matching beginning is not enough.
    EXPECT_FALSE(MatchesMask("abc", "ab"));
    EXPECT_TRUE(MatchesMask("a*b", "a*b"));
}

TEST_F(CollectFilesTest, WithoutSubfoldersListsOnlyTheRootsMatchingFiles)
{
    file("b.xls");
    file("A.XLSX");
    file("notes.txt");
    file("sub/c.xls");
    EXPECT_EQ(relative(collect(false)), (Names{"A.XLSX", "b.xls"}));
}

TEST_F(CollectFilesTest, DepthFirstInCaseInsensitiveNameOrder)
{
    // The names are chosen so that other orders fail. Upper-cased, "B" (66) comes before "_" (95),
    // so aB.xls precedes a_/; lower-cased, "b" (98) would come after it. Folders and files are
    // sorted together, so the contents of B/ appear between a_/ and b.xls.
    file("b.xls");
    file("A.xls");
    file("c/inner.xls");
    file("C.xlsx");
    file("B/x.xls");
    file("B/a/deep.xls");
    file("a_/u.xls");
    file("aB.xls");
    file(".hidden.xls");
    file("d.txt");
    // Letters compare upper-cased, as NTFS orders names: "AB" before "A_"; a name before its longer
    // continuations: "B" before "b.xls".
    Names expected{".hidden.xls", "A.xls", "aB.xls",      "a_/u.xls", "B/a/deep.xls",
                   "B/x.xls",     "b.xls", "c/inner.xls", "C.xlsx"};
    auto list = collect(true);
    EXPECT_EQ(relative(list), expected);
    EXPECT_EQ(list.front(), root_ + ".hidden.xls");
}

TEST_F(CollectFilesTest, FoldersBeginningWithADotAreNotEntered)
{
    // The rule concerns folders only: the test above expects the file .hidden.xls to be listed.
    file(".old/a.xls");
    file(".git/b.xls");
    file("keep/c.xls");
    EXPECT_EQ(relative(collect(true)), (Names{"keep/c.xls"}));
}

TEST_F(CollectFilesTest, EmptyTreesAndMissingRootGiveAnEmptyList)
{
    EXPECT_TRUE(collect(true).empty());
    // Nested folders without files must add no entries of their own.
    folder("x/y/z");
    EXPECT_TRUE(collect(true).empty());

    EXPECT_TRUE(CollectFiles(root_ + "missing/", WorkbookMask, true).empty());
    file("plain.xls");
    // Here the root names an existing file, with a slash after it. The result is an empty list,
    // not an exception.
    EXPECT_TRUE(CollectFiles(root_ + "plain.xls/", WorkbookMask, true).empty());
}

TEST_F(CollectFilesTest, RootIsUsedAsGiven)
{
    file("2020/Jan/a.xlsx");
    // The ".." must survive in the result: paths are built on the root's text, not on a normalised
    // form of it.
    auto dotted = root_ + "2020/../";
    EXPECT_EQ(CollectFiles(dotted, WorkbookMask, true), (Names{dotted + "2020/Jan/a.xlsx"}));
}

#ifndef _WIN32
TEST_F(CollectFilesTest, LinkBackToAParentIsNotEnteredAgain)
{
    file("a/x.xls");
    file("other/y.xls");
    // The links lead to the root, to the folder that holds them, and to a sibling. The first two
    // would make the walk endless. The third is entered, so y.xls is listed twice, once through
    // a/side and once through other; a check against every folder visited so far would lose one of
    // them.
    fs::create_directory_symlink(base_, base_ / "a" / "loop");
    fs::create_directory_symlink(base_ / "a", base_ / "a" / "self");
    fs::create_directory_symlink(base_ / "other", base_ / "a" / "side");
    // A link to a folder outside the current path is walked like a folder.
    EXPECT_EQ(relative(collect(true)), (Names{"a/side/y.xls", "a/x.xls", "other/y.xls"}));
}

TEST_F(CollectFilesTest, UnreadableFolderContributesNothing)
{
    // The superuser can read the folder whatever its permissions are, so the expected list would
    // not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    file("a.xls");
    file("locked/b.xls");
    file("z.xls");
    // Done after the files are written, because locked/b.xls could not be created afterwards.
    // z.xls sorts after the folder and shows that the walk continues past it.
    fs::permissions(base_ / "locked", fs::perms::none);
    EXPECT_EQ(relative(collect(true)), (Names{"a.xls", "z.xls"}));
}
#endif

TEST_F(CollectFilesTest, TheWalkGoesAsDeepAsTheTree)
{
    // Every level holds one workbook and the next folder, 300 levels deep.
    std::string path;
    // Level 1 writes into the root before path grows, so level 300 writes 299 folders down.
    for (int level = 1; level <= 300; ++level) {
        file(path + "f.xls");
        path += "d/";
    }
    auto list = relative(collect(true));
    // ASSERT stops the test here, because front and back below are undefined on an empty list.
    ASSERT_EQ(list.size(), 300u);
    std::string deepest;
    for (int i = 0; i < 299; ++i)
        deepest += "d/";
    // The folder "d" sorts before "f.xls", so the deepest workbook comes first and the root's last.
    EXPECT_EQ(list.front(), deepest + "f.xls");
    EXPECT_EQ(list.back(), "f.xls");
}
