// Files that are not workbooks by their nature, whatever their names: a FIFO would make the office wait for a
// writer for ever, a device may never end. They are refused at once, naming them.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace zarododi::test {
namespace {

TEST(OddFiles, AFifoOrADeviceNamedLikeAWorkbookIsRefusedAtOnce)
{
    TestFolder folder;
    const std::string library = folder.path("Marker.xlsm");
    Office().createLibrary(library, {{"Marker", "Sub Mark()\nEnd Sub\n"}}, LibraryFormat::Xlsm);
    const std::string fifo = folder.path("waiting.xlsx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = folder.path("zero.xls");
    std::filesystem::create_symlink("/dev/zero", device);
    for (const std::string& source : {fifo, device}) {
        const std::string target = folder.path("result-" + std::filesystem::path(source).filename().string());
        try {
            RunMacroOnWorkbook(source, target, library, "Mark", "");
            ADD_FAILURE() << source << " was processed";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("'" + source + "' is not a regular file"));
        }
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

} // namespace
} // namespace zarododi::test
