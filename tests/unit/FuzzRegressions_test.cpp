// The inputs that fuzzing found to break a reader (tests/data/fuzz-regressions/<target>/), fed again to their
// fuzz target: each must now give a result or the reader's own error, and keep the target's promises.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarododi::test {
namespace {

namespace fs = std::filesystem;

const fs::path RegressionFolder = fs::path(ZARODODI_TEST_DATA) / "fuzz-regressions";

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(FuzzRegressions, EveryKeptInputIsReadCleanlyByItsTarget)
{
    ASSERT_TRUE(fs::is_directory(RegressionFolder));
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(RegressionFolder)) {
        const std::string target = folder.path().filename().string();
        const fuzz::FuzzTarget* found = nullptr;
        EXPECT_NO_THROW(found = &fuzz::FuzzTargetNamed(target)) << "a folder names no fuzz target: " << target;
        if (!found)
            continue;
        for (const auto& input : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(target + "/" + input.path().filename().string());
            const std::string bytes = contentOf(input.path());
            try {
                found->run(bytes);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the reader failed: " << e.what();
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace zarododi::test
