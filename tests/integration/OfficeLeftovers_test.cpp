// Offices leave nothing in the temporary folder or beside targets, also after one was killed.
#include "integration/SharedOffice.h"
#include "support/TestSupport.h"

#include "engines/libreoffice/LibreOfficeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    return names;
}

// TMPDIR points at a folder of the test while the object lives.
class ScopedTemporaryFolder
{
public:
    explicit ScopedTemporaryFolder(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old;
        fs::create_directories(folder);
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTemporaryFolder()
    {
        if (old_)
            setenv("TMPDIR", old_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

// Opens, runs, saves and quits on a new session of an engine of its own, as a command does.
void runOnce(zarododi::Office& office, const std::string& library, const std::string& source, const std::string& target)
{
    RunMacroOnWorkbook(office, source, target, library, "Stamp", "");
}

class OfficeLeftovers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = folder.path("lib.xlsm");
        WriteTestLibrary(library);
        source = folder.path("source.xlsx");
        CreateWorkbook(Office(), source, {{"Data", "A1", Variant("original")}});
    }

    TestFolder folder;
    std::string library;
    std::string source;
};

TEST_F(OfficeLeftovers, TheTemporaryFolderIsCleanAfterARun)
{
    const std::string temporary = folder.path("tmp");
    {
        ScopedTemporaryFolder tmp(temporary);
        // The default engine: profiles under the temporary folder, set up by a first short office start.
        runOnce(*MakeLibreOffice(), library, source, folder.path("out.xlsx"));
    }
    EXPECT_THAT(namesIn(temporary), IsEmpty());
    EXPECT_EQ(CellText(Office(), folder.path("out.xlsx"), "Data", "A1"), "stamped");
}

TEST_F(OfficeLeftovers, WhatAKilledOfficeLeftInItsTemporaryFolderGoesAtTheNextStart)
{
    LibreOfficeEngineOptions options;
    options.profileRoot = folder.path("profiles");
    const fs::path killed = fs::path(options.profileRoot) / "zarododi-profile-1-tmp" / "lu12345abcd.tmp";
    fs::create_directories(killed);
    std::ofstream(killed / "part") << "half written";
    runOnce(*MakeLibreOffice(options), library, source, folder.path("out.xlsx"));
    EXPECT_FALSE(fs::exists(killed.parent_path()));
}

pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST_F(OfficeLeftovers, StoresThatDiedLeaveNothingBesideTheNextTargets)
{
    const fs::path targets = folder.path("targets");
    fs::create_directories(targets);
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto leave = [&](const std::string& name, bool old) {
        std::ofstream(targets / name) << "partial";
        if (old)
            fs::last_write_time(targets / name, before);
    };
    const std::string deadSave = ".zarododi-save-" + std::to_string(endedProcess()) + "-Ab12Cd";
    const std::string liveSave = ".zarododi-save-" + std::to_string(::getppid()) + "-Ef34Gh"; // a live program's
    leave("lu1234abcd.tmp", true);  // an office killed while storing
    leave(deadSave, true);          // our own program killed while storing
    leave("lu5678efgh.tmp", false); // written since this run started: perhaps a store of another run
    leave(liveSave, true);
    leave("lu9999held.tmp", true);
    const int held = ::open((targets / "lu9999held.tmp").c_str(), O_RDONLY | O_CLOEXEC); // still being written
    leave("lucky.xlsx", true);                                                           // a user's file

    runOnce(Office().office(), library, source, (targets / "out.xlsx").string());
    ::close(held);

    EXPECT_THAT(namesIn(targets),
                UnorderedElementsAre("out.xlsx", "lu5678efgh.tmp", liveSave, "lu9999held.tmp", "lucky.xlsx"));
}

} // namespace
} // namespace zarododi::test
