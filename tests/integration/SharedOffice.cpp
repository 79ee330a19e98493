#include "integration/SharedOffice.h"

#include "automation/MacroNames.h"
#include "automation/RunMacroOnWorkbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace zarododi::test {

namespace fs = std::filesystem;

namespace {

// The command line of a process, from its folder under /proc; empty once the process has gone (reading the file
// of a process that ends meanwhile fails, which the stream buffer raises).
std::string CommandLineOf(const fs::path& process)
{
    try {
        std::ifstream in(process / "cmdline", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

fs::path makeRoot()
{
    std::string pattern = (fs::temp_directory_path() / "zarododi-itest-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    return pattern;
}

fs::path& root()
{
    static fs::path path;
    return path;
}

std::unique_ptr<AuthoringOffice>& sharedOffice()
{
    static std::unique_ptr<AuthoringOffice> office;
    return office;
}

// Sets up the temporary area (also as home and XDG folders, so that nothing reaches the real home) and ends
// the shared office before the program exits.
class OfficeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A client process started by a test works in the area of the test program that started it.
        const char* shared = std::getenv("ZARODODI_ITEST_ROOT");
        ownRoot_ = !(shared && *shared);
        root() = ownRoot_ ? makeRoot() : fs::path(shared);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const fs::path folder = root() / "home" / name;
            fs::create_directories(folder);
            ::setenv(name, folder.c_str(), 1);
        }
        LibreOfficeEngineOptions options;
        options.profileRoot = (root() / "profiles").string();
        sharedOffice() = std::make_unique<AuthoringOffice>(options);
    }

    void TearDown() override
    {
        sharedOffice().reset();
        // Every office this binary started had its profile below the root; none may be left.
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string command = CommandLineOf(entry.path());
            if (command.find("soffice.bin") != std::string::npos && command.find(root().string()) != std::string::npos)
                ADD_FAILURE() << "office process left running: " << entry.path().filename().string();
        }
        std::error_code ec;
        if (ownRoot_)
            fs::remove_all(root(), ec);
    }

private:
    bool ownRoot_ = true;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

} // namespace

AuthoringOffice& Office()
{
    return *sharedOffice();
}

fs::path TemporaryRoot()
{
    return root();
}

TestFolder::TestFolder() : scratch_(root(), "t") {}

VbaModuleSource EngineModule(const std::string& fileName)
{
    return ReadModuleFile(std::string(ZARODODI_TEST_DATA) + "/engine/" + fileName);
}

void WriteTestLibrary(const std::string& path, LibraryFormat format)
{
    Office().createLibrary(
        path, {EngineModule("Module1.bas"), EngineModule("Module2.bas"), EngineModule("Counter.cls")}, format);
}

std::unique_ptr<OfficeSession> NewSession()
{
    return Office().office().start();
}

std::string RunMacroOnWorkbook(zarododi::Office& office, const std::string& source, const std::string& target,
                               const std::string& library, const std::string& macro, const std::string& parameters)
{
    return zarododi::RunMacroOnWorkbook(office, source, target, library, macro, ParseMacroArguments(parameters));
}

std::string RunMacroOnWorkbook(const std::string& source, const std::string& target, const std::string& library,
                               const std::string& macro, const std::string& parameters)
{
    return RunMacroOnWorkbook(Office().office(), source, target, library, macro, parameters);
}

void RunMacro(OfficeSession& session, WorkbookId library, const std::string& macro, const MacroArguments& arguments)
{
    const std::optional<MacroName> name = ParseMacroName(macro);
    if (!name)
        throw Error("'" + macro + "' is no macro name");
    session.runMacro(library, *name, arguments);
}

bool ProcessAlive(int pid)
{
    // A killed process shows as a zombie while its other threads are still on their way out; it is gone (and
    // can be reaped) once the zombie is down to one thread.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool zombie = false;
    int threads = 0;
    bool exists = false;
    while (std::getline(status, line)) {
        exists = true;
        if (line.rfind("State:", 0) == 0)
            zombie = line.find('Z') != std::string::npos;
        else if (line.rfind("Threads:", 0) == 0)
            threads = std::stoi(line.substr(8));
    }
    return exists && !(zombie && threads <= 1);
}

std::vector<int> OfficesUsing(const std::string& folder)
{
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string cmdline = CommandLineOf(entry.path());
        if (cmdline.find("soffice.bin") != std::string::npos && cmdline.find(folder) != std::string::npos &&
            ProcessAlive(std::stoi(name)))
            pids.push_back(std::stoi(name));
    }
    return pids;
}

std::string WithCrLf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

} // namespace zarododi::test
