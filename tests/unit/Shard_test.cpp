// Shares of a run: parsing K/N, and the N shares of a list together hold each workbook exactly once.
#include "batch/RunExecution.h"
#include "batch/Shard.h"
#include "job/PrepareRun.h"
#include "unit/SettingsTestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace zarododi;

// Both numbers have to be plain digits with K from 1 to N. Signs are refused too, although common
// number readers such as strtoul accept them.
TEST(Shard, ParsesKOfNAndRefusesTheRest)
{
    const std::pair<const char*, std::optional<std::pair<std::size_t, std::size_t>>> cases[] = {
        {"1/1", std::pair{1, 1}}, {"2/3", std::pair{2, 3}}, {"3/3", std::pair{3, 3}}, {"10/12", std::pair{10, 12}},
        {"0/3", std::nullopt},    {"4/3", std::nullopt},    {"1/0", std::nullopt},    {"3", std::nullopt},
        {"/3", std::nullopt},     {"1/", std::nullopt},     {"-1/3", std::nullopt},   {"1 /3", std::nullopt},
        {"1/3/4", std::nullopt},  {"a/b", std::nullopt},    {"", std::nullopt},       {"+1/3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto shard = ParseShard(text);
        // Stops the test on a mismatch, because the checks below read the expected pair, which is
        // absent in the refused rows.
        ASSERT_EQ(shard.has_value(), expected.has_value()) << text;
        if (shard) {
            EXPECT_EQ(shard->number, expected->first) << text;
            EXPECT_EQ(shard->count, expected->second) << text;
            // Writing the share out again has to give the text it was parsed from.
            EXPECT_EQ(ShardText(*shard), text);
        }
    }
}

// Shares are dealt out in turn and numbered from 1, so share 2 of 4 takes the indexes 1, 5 and 9.
// Joining source and target shows that each item stays whole.
TEST(Shard, EveryPositionFallsInItsShareOnly)
{
    std::vector<WorkItem> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({"s" + std::to_string(i), "t" + std::to_string(i)});
    auto share = items;
    KeepShard(share, {2, 4});
    std::vector<std::string> sources;
    for (const auto& item : share)
        sources.push_back(item.source + ">" + item.target);
    EXPECT_EQ(sources, (std::vector<std::string>{"s1>t1", "s5>t5", "s9>t9"}));
}

// The shares of a real folder's run, each run with the fake engine's runner: every workbook of the whole run
// is processed once, by exactly one share, for several N, and a share's order is the whole run's order.
TEST(Shard, TheSharesOfATreeRunEveryWorkbookExactlyOnce)
{
    settingstest::ScratchFolder scratch;
    const std::string library = scratch.file("Lib.xlsm");
    settingstest::WriteBytes(library, "library");
    for (const char* name : {"a.xls", "B.xlsx", "c.xls", "sub/d.xls", "sub/E.xlsx", "sub/deeper/f.xls", "g.xlsx",
                             "h.xls", "other/i.xlsx", "other/j.xls", "k.xlsm"}) {
        std::filesystem::create_directories(std::filesystem::path(scratch.file(name)).parent_path());
        settingstest::WriteBytes(scratch.file(name), "");
    }
    RunChoices choices;
    choices.library = library;
    choices.macro = "M";
    choices.source = scratch.file("");
    choices.target = scratch.file("out");
    choices.includeSubfolders = true;
    const RunPlan whole = PrepareRun(choices, scratch.folder());
    // Ten is the number of .xls and .xlsx names written above. The test stops here if the count
    // differs, because the comparisons below rest on this list.
    ASSERT_EQ(whole.items.size(), 10u);

    // Ten shares get one workbook each; with thirteen, the last three get none and still have to
    // run without trouble.
    for (std::size_t count : {1u, 2u, 3u, 4u, 10u, 13u}) {
        std::map<std::string, int> processed;
        for (std::size_t number = 1; number <= count; ++number) {
            // The plan is made anew for every share, as separate runs would do it. The shares fit
            // together only if PrepareRun gives the same order each time.
            RunPlan share = PrepareRun(choices, scratch.folder());
            KeepShard(share.items, {number, count});
            std::vector<std::string> order;
            RunObserver quiet;
            ExecuteRun(share, quiet, [&](const std::string& source, const std::string& target, auto&&...) {
                ++processed[source + " -> " + target];
                order.push_back(source);
            });
            // Neighbours in a share lie exactly N apart in the whole list: share 1 of 4 has
            // positions 0, 4 and 8. The positions are unsigned, so a step backwards wraps to a
            // huge number and fails too.
            for (std::size_t i = 1; i < order.size(); ++i) {
                auto position = [&](const std::string& source) {
                    for (std::size_t p = 0; p < whole.items.size(); ++p)
                        if (whole.items[p].source == source)
                            return p;
                    return whole.items.size();
                };
                EXPECT_EQ(position(order[i]) - position(order[i - 1]), count) << number << "/" << count;
            }
        }
        // Equal sizes rule out extra pairs, and the loop below then rules out missing or repeated
        // ones.
        ASSERT_EQ(processed.size(), whole.items.size()) << "N = " << count;
        for (const auto& item : whole.items)
            EXPECT_EQ(processed[item.source + " -> " + item.target], 1) << item.source << ", N = " << count;
    }
}
