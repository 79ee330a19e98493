/*
 * Checks, from paths alone, which workbook's source each result in a plan would overwrite, so that
 * a run can tell when one workbook's result lands on another's input.
 */
#include "batch/RunPlan.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zarododi;

TEST(SourcesReplacedByResults, NamesTheOtherWorkbookWhoseSourceEachResultReplaces)
{
    using Replaced = std::vector<std::optional<std::size_t>>;
    struct Case
    {
        const char* what;
        std::vector<WorkItem> items;
        // One entry for each item, in the same order: the index of the other item whose source is
        // replaced, or empty. In the chain, items 1 and 2 replace the sources of items 0 and 1,
        // giving empty, 0, 1.
        Replaced replaced;
    };
    const Case cases[] = {
        {"results into another folder", {{"/in/a.xls", "/out/a.xls"}, {"/in/b.xls", "/out/b.xls"}}, {{}, {}}},
        {"each saved over itself", {{"/in/a.xls", "/in/a.xls"}, {"/in/b.xls", "/in/b.xls"}}, {{}, {}}},
        {"a result on an earlier source", {{"/in/b.xls", "/out/b.xls"}, {"/in/a.xls", "/in/b.xls"}}, {{}, 0}},
        {"a result on a later source", {{"/in/a.xls", "/in/b.xls"}, {"/in/b.xls", "/out/b.xls"}}, {1, {}}},
        {"the source written another way",
         {{"/in/b.xls", "/out/b.xls"}, {"/in/a.xls", "/in/./sub/../b.xls"}, {"/in/c.xls", "/in//c.xls"}},
         {{}, 0, {}}},
        {"a chain of results",
         {{"/in/Out/Out/a.xls", "/in/Out/Out/Out/a.xls"},
          {"/in/Out/a.xls", "/in/Out/Out/a.xls"},
          {"/in/a.xls", "/in/Out/a.xls"}},
         {{}, 0, 1}},
        {"no workbooks", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SourcesReplacedByResults(c.items), c.replaced) << c.what;
}
