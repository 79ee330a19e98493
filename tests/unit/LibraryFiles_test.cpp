#include "libraries/LibraryFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

long ProcessId()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

} // namespace

TEST(LibraryFiles, OffersTheFolderWorkbooksByFileName)
{
    auto folder = fs::temp_directory_path() / ("zarododi-library-files-" + std::to_string(ProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    for (const char* name : {"Tools.xlsm", "RozirUzez.izi", "Old.XLS", "readme.txt", "sub/Nested.xls"})
        std::ofstream(folder / name) << "x";

    std::vector<std::string> list{"stale entry"};
    ListLibraryFiles(folder.string() + "/", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Old.XLS", "Tools.xlsm"}));

    ListLibraryFiles((folder / "missing").string() + "/", list);
    EXPECT_TRUE(list.empty());
    fs::remove_all(folder);
}
