// A result that does not fit on its disk fails its workbook in words and leaves no target: a full disk can leave
// the office's file cut short without the office saying so.
#include "integration/SharedOffice.h"

#include "automation/RunMacroOnWorkbook.h"
#include "core/Error.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/WorkbookStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/mount.h>
#include <unistd.h>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::HasSubstr;

// A small file system of its own, mounted while the object lives (root only).
class SmallDisk
{
public:
    SmallDisk(const fs::path& folder, const char* size) : folder_(folder)
    {
        fs::create_directories(folder_);
        // The geteuid test comes first, so without root no mount is tried. A refused mount throws
        // nothing and only leaves mounted_ false, which the test must ask for before it relies on
        // the size limit.
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount out of the tree even while a file on it is still open; a
        // plain unmount would fail as busy and leave the disk behind.
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

TEST(FullDisk, AResultThatDoesNotFitFailsInWordsAndLeavesNoTarget)
{
    TestFolder folder;
    const std::string library = folder.path("Marker.xlsm");
    Office().createLibrary(library,
                           {{"Marker", "Sub Mark()\n    ActiveSheet.Range(\"A1\").Value = \"marked\"\nEnd Sub\n"}},
                           LibraryFormat::Xlsm);
    std::vector<CellValue> cells;
    // The number differs in each row (7919, 15838, 23757 and so on) so that the zip compression of
    // the .xlsx cannot shrink the column to almost nothing.
    for (int row = 1; row <= 1500; ++row)
        cells.push_back(
            {"", "B" + std::to_string(row), Variant("text that does not repeat " + std::to_string(row * 7919))});
    CreateWorkbook(Office(), folder.path("large.xlsx"), cells);
    // This run has room, so it gives the loop its .xls source and shows that the macro and library
    // work before any disk is full.
    RunMacroOnWorkbook(folder.path("large.xlsx"), folder.path("large.xls"), library, "Mark", "");
    for (const char* extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        const std::string source = folder.path(std::string("large.") + extension);
        // Guards the premise: a source that fits in the 16 KiB of the disk below would prove
        // nothing.
        ASSERT_GT(fs::file_size(source), 16u * 1024);

        const fs::path disk = folder.folder() / (std::string("disk-") + extension);
        // Declared inside the loop, so each extension gets an empty disk, which is unmounted
        // before the next pass.
        const SmallDisk small(disk, "size=16k");
        if (!small.mounted())
            GTEST_SKIP() << "a file system of its own needs root";
        const std::string target = (disk / (std::string("result.") + extension)).string();
        try {
            RunMacroOnWorkbook(source, target, library, "Mark", "");
            // ADD_FAILURE records the failure without throwing, so the handler is not entered and
            // the checks for leftovers still run.
            ADD_FAILURE() << "the result was saved";
        } catch (const Error& e) {
            // Either wording is right: the write itself may report the full disk, or the file may
            // be found cut short afterwards.
            EXPECT_THAT(e.what(), AllOf(HasSubstr("could not be written to '" + target + "'"),
                                        AnyOf(HasSubstr("no space left on device"), HasSubstr("incomplete file"))));
        }
        EXPECT_FALSE(fs::exists(target));
        // The disk began empty, so any entry, a temporary file included, was left by the failed
        // run.
        for (const auto& entry : fs::directory_iterator(disk))
            ADD_FAILURE() << "left behind: " << entry.path();
    }
}

// What a full disk may leave when the office does not notice: the file cut short.
TEST(FullDisk, AFileCutShortIsNoWholeFile)
{
    TestFolder folder;
    for (const auto& [extension, filter] : {std::pair<std::string, std::string>{"xlsx", "Calc MS Excel 2007 XML"},
                                            std::pair<std::string, std::string>{"xls", lo::Excel97Filter}}) {
        const std::string path = folder.path("whole." + extension);
        CreateWorkbook(Office(), path, {{"", "A1", Variant("text")}});
        std::string bytes;
        ASSERT_FALSE(ReadWholeFile(path, bytes));
        // The complete file must be accepted first, otherwise a check that refuses everything
        // would pass the loop below.
        EXPECT_TRUE(lo::IsWholeFileOfFilter(bytes, filter)) << extension;
        // From nothing at all to one byte short. The file must be longer than 4096 bytes, as
        // substr stops at the end and would hand back the whole file.
        for (const std::size_t size : {std::size_t(0), std::size_t(4096), bytes.size() / 2, bytes.size() - 1})
            EXPECT_FALSE(lo::IsWholeFileOfFilter(bytes.substr(0, size), filter)) << extension << " " << size;
    }
}

} // namespace
} // namespace zarododi::test
