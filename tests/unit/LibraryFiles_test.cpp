/*
 * Checks which files of a folder are offered as libraries, and in what order.
 */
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
    // The extension counts in any letter case and only at the end, so "notes.izi.txt" is left out,
    // as are files in subfolders.
    for (const char* name : {"Tools.xlsm", "RozirUzez.izi", "Old.XLS", "Spare.IZI", "readme.txt", "notes.izi.txt",
                             "sub/Nested.xls", "sub/Nested.izi"})
        std::ofstream(folder / name) << "x";

    // Directory iteration has no fixed order, so the names must come back sorted.
    EXPECT_EQ(ListLibraryFiles(folder.string() + "/"),
              (std::vector<std::string>{"Old.XLS", "RozirUzez.izi", "Spare.IZI", "Tools.xlsm"}));
    EXPECT_TRUE(ListLibraryFiles((folder / "missing").string() + "/").empty());
}
