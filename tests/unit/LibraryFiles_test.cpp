#include "libraries/LibraryFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

} // namespace

TEST(LibraryFiles, OffersTheFolderLibrariesByFileName)
{
    const test::ScratchFolder scratch("zarododi-library-files");
    const fs::path folder = scratch.root();
    fs::create_directories(folder / "sub");
    for (const char* name : {"Tools.xlsm", "RozirUzez.izi", "Old.XLS", "Spare.IZI", "readme.txt", "notes.izi.txt",
                             "sub/Nested.xls", "sub/Nested.izi"})
        std::ofstream(folder / name) << "x";

    std::vector<std::string> list{"stale entry"};
    ListLibraryFiles(folder.string() + "/", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Old.XLS", "RozirUzez.izi", "Spare.IZI", "Tools.xlsm"}));

    ListLibraryFiles((folder / "missing").string() + "/", list);
    EXPECT_TRUE(list.empty());
}
