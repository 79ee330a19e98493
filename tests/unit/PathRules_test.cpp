/*
 * Checks the text rules for paths: splitting off the file name, finding a library, adding a
 * closing delimiter and comparing without regard to case. The paths are plain strings and need not
 * exist.
 */
#include "core/PathRules.h"

#include <gtest/gtest.h>

using namespace zarododi;

TEST(PathRules, DirectoryAndFileNameSplitAtTheLastDelimiter)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* name;
    };
    // The directory keeps its closing delimiter, so directory and name joined give the path again.
    const Case cases[] = {
        {"/home/u/lib/RozirUzez.izi", "/home/u/lib/", "RozirUzez.izi"},
        {"RozirUzez.izi", "", "RozirUzez.izi"},
        {"/data/", "/data/", ""},
        {"my lib.xlsm", "", "my lib.xlsm"},
        {"a/b c/d.xls", "a/b c/", "d.xls"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    }
}

TEST(PathRules, LibraryReferenceWithoutDirectoryIsLookedUpInTheLibraryFolder)
{
    EXPECT_EQ(ResolveLibraryReference("RozirUzez.izi", "/d/Vovarev/lib/"), "/d/Vovarev/lib/RozirUzez.izi");
    EXPECT_EQ(ResolveLibraryReference("/libs/My.xls", "/d/Vovarev/lib/"), "/libs/My.xls");
    // A relative directory such as "sub/" is enough to keep the library folder out.
    EXPECT_EQ(ResolveLibraryReference("sub/My.xls", "/d/Vovarev/lib/"), "sub/My.xls");
}

TEST(PathRules, TrailingDelimiterIsAddedOnce)
{
    EXPECT_EQ(WithTrailingDelimiter("/in"), std::string("/in") + PathDelimiter);
    EXPECT_EQ(WithTrailingDelimiter("/out/"), "/out/");
    // A closing backslash counts as a delimiter, so no second one is added.
    EXPECT_EQ(WithTrailingDelimiter("D:\\Out\\"), "D:\\Out\\");
}

TEST(PathRules, CaseInsensitiveComparison)
{
    EXPECT_TRUE(SameTextIgnoringCase("Abc", "aBC"));
    EXPECT_FALSE(SameTextIgnoringCase("Abc", "Abd"));
    EXPECT_FALSE(SameTextIgnoringCase("Abc", "Abcd"));
}
