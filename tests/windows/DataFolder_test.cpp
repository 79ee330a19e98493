/*
 * Checks that the data folder and its lib subfolder are built on the roaming application data path
 * and end in a backslash, and that a failed lookup gives an empty string.
 */
#include "settings/DataFolder.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>

using namespace zarododi;

TEST(WindowsDataFolder, IsVovarevInTheRoamingApplicationData)
{
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), appData);
    EXPECT_EQ(GetDataFolder(), std::string(appData) + "\\Vovarev\\");
    EXPECT_EQ(GetLibraryFolder(), std::string(appData) + "\\Vovarev\\lib\\");
}

TEST(WindowsDataFolder, AFolderTheShellCannotGiveIsEmpty)
{
    EXPECT_EQ(GetSpecialFolderPath(0x7f), "");
}
