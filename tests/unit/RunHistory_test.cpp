#include "job/RunHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zarododi;

using Entries = std::vector<std::string>;

TEST(AddRunToHistory, PutsTheParametersSourceAndTargetEachAtTheTopOfItsOwnList)
{
    HistoryLists lists{{"1,2"}, {"/in", "/other"}, {"/out"}};
    RunChoices choices;
    choices.parameters = "3";
    choices.source = "/OTHER";
    choices.target = ""; // an empty text leaves its list alone
    choices.library = "Lib.xlsm";
    choices.macro = "M";

    AddRunToHistory(lists, choices);

    EXPECT_EQ(lists.parameters, (Entries{"3", "1,2"}));
    EXPECT_EQ(lists.sources, (Entries{"/OTHER", "/in"}));
    EXPECT_EQ(lists.targets, (Entries{"/out"}));

    // Another run with the source as its target: each list takes its own text, not another's.
    choices.parameters = "";
    choices.source = "/new";
    choices.target = "/new";
    AddRunToHistory(lists, choices);
    EXPECT_EQ(lists.parameters, (Entries{"3", "1,2"}));
    EXPECT_EQ(lists.sources, (Entries{"/new", "/OTHER", "/in"}));
    EXPECT_EQ(lists.targets, (Entries{"/new", "/out"}));
}
