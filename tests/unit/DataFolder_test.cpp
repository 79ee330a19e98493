/*
 * Checks where the data folder lies for given values of HOME and XDG_DATA_HOME, and what creating
 * it leaves on disk. Each test changes the environment through ScopedVariable, whose destructor
 * undoes the change even when a test returns early, so later tests see the old values.
 */
#include "settings/DataFolder.h"

#include "SettingsTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace zarododi;
using zarododi::settingstest::ScratchFolder;
using zarododi::settingstest::WriteBytes;

namespace {

// Sets an environment variable (nullptr: unsets it) and puts the old value back at the end.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before the first set, because the text getenv points to may be
        // overwritten by setenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(old_ ? old_->c_str() : nullptr); }
    void set(const char* value)
    {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
    // tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(DataFolder, FollowsTheXdgDataHomeRules)
{
    struct Case
    {
        const char* dataHome; // nullptr: unset
        const char* folder;
    };
    // An empty or relative data home counts as unset, and a trailing slash is not doubled.
    const Case cases[] = {
        {"/x/data", "/x/data/Vovarev/"},
        {"/x/data/", "/x/data/Vovarev/"},
        {"", "/h/user/.local/share/Vovarev/"},
        {"relative/data", "/h/user/.local/share/Vovarev/"},
        {nullptr, "/h/user/.local/share/Vovarev/"},
    };
    ScopedVariable home("HOME", "/h/user");
    ScopedVariable dataHome("XDG_DATA_HOME", nullptr);
    for (const auto& c : cases) {
        dataHome.set(c.dataHome);
        EXPECT_EQ(GetDataFolder(), c.folder) << (c.dataHome ? c.dataHome : "(unset)");
        EXPECT_EQ(GetLibraryFolder(), std::string(c.folder) + "lib/");
    }
}

TEST(DataFolder, CreatingMakesTheParentsAndIgnoresFailures)
{
    ScratchFolder scratch; // the data home
    ScopedVariable dataHome("XDG_DATA_HOME", scratch.file("deep/er").c_str());
    CreateDataFolder();
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("deep/er/Vovarev")));
    // Creation stops at the data folder; the library folder is not made with it.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("deep/er/Vovarev/lib")));
    CreateDataFolder();

    // A plain file as data home makes it impossible to create a folder below it.
    WriteBytes(scratch.file("file"), "");
    dataHome.set(scratch.file("file").c_str());
    EXPECT_NO_THROW(CreateDataFolder());
}
