/*
 * Checks how CheckLibrary joins an engine's compile results with the modules and macros of a
 * library. It uses two engine sessions, first for the compile check and then for the macro list,
 * and the fake engine's log and counters show that each one is ended. A failure in the first
 * session must keep the second from starting.
 */
#include "libraries/LibraryCheck.h"

#include "unit/FakeEngine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zarododi;
using namespace zarododi::fake;

TEST(CheckLibrary, AnEngineThatCannotTellWhatCompilesFailsWithItsTextAndEndsTheSession)
{
    FakeEngine engine;
    FakeWorkbook library;
    library.modules = {{"Module1", 1, "Sub First()\r\nEnd Sub\r\n"}};
    engine.addFile("/lib/L.xlsm", library);

    // Nothing is set in engine.compiled for this path, and the engine's text must come through
    // unchanged.
    EXPECT_EQ(test::ErrorText([&] { CheckLibrary(engine, "/lib/L.xlsm"); }), FakeCannotTellWhatCompiles);
    EXPECT_EQ(engine.log.back(), "quit");
    EXPECT_EQ(engine.sessionsStarted, 1) << "no listing is started after the failure";
    EXPECT_EQ(engine.sessionsRunning, 0);
}

TEST(CheckLibrary, JoinsTheEnginesCompileCheckToEachModuleByNameWithTheNotesInLineOrder)
{
    FakeEngine engine;
    FakeWorkbook library;
    library.modules = {{"Module1", 1, "Sub First()\r\n    Set d = CreateObject(\"Scripting.Dictionary\")\r\nEnd Sub"},
                       {"Broken", 1, "Sub Second()\r\n    x = (\r\nEnd Sub"},
                       {"Sheet1", 100, ""}};
    engine.addFile("/lib/L.xlsm", library);
    // The engine names modules in its own letter case and order, and gives its notes in an order of its own.
    engine.compiled["/lib/L.xlsm"] = {{"broken", false, 2, {}},
                                      {"MODULE1", true, 0, {{3, "resolved #If"}, {1, "rewrote a line"}}}};

    const LibraryCheck check = CheckLibrary(engine, "/lib/L.xlsm");

    ASSERT_EQ(check.modules.size(), 3u);
    EXPECT_EQ(check.modules[0].name, "Module1");
    EXPECT_TRUE(check.modules[0].compiles);
    std::vector<std::pair<int, std::string>> notes;
    for (const ModuleNote& note : check.modules[0].notes)
        notes.emplace_back(note.line, note.text.substr(0, 14));
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], (std::pair<int, std::string>{1, "rewrote a line"}));
    EXPECT_EQ(notes[1].first, 2) << "the engine difference of the CreateObject line";
    EXPECT_EQ(notes[2], (std::pair<int, std::string>{3, "resolved #If"}));
    EXPECT_FALSE(check.modules[1].compiles);
    EXPECT_EQ(check.modules[1].errorLine, 2);
    EXPECT_TRUE(check.modules[2].compiles) << "a module the engine does not name is taken as compiling";
    EXPECT_FALSE(check.allCompile());
    // Macros are listed from modules that do not compile as well: "Second" stands in Broken.
    EXPECT_EQ(check.macros, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(engine.sessionsStarted, 2) << "the check, then the catalogue";
    EXPECT_EQ(engine.sessionsRunning, 0);
}
