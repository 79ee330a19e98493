// Throughput of a folder run, against what a capable user would do instead, on one set of workbooks:
//   (a) the reference mode: a new office process for every workbook;
//   (b) a plain shell loop of one "soffice --headless --convert-to" per workbook, as a hand-written script does
//       it (a plain profile, set up before the rounds, as the profile of the user who runs the script): a floor
//       for every one-process-per-file approach, since it runs no macro at all;
//   (c) reuse mode with one worker: one office process reused across the workbooks;
//   (d) reuse mode with one worker per core;
//   (e) a warm UNO client (zarododi_warm_uno_client, sharing no code with the program): one office with its own
//       profile, the library loaded once, then per workbook load, run the macro, store, close;
//   (f) one (e) per core side by side, each with its own office, on disjoint shares of the workbooks;
//   (g) as (c), with the workbooks' views shown for the save only, not before the macro: c/g is what the views a
//       macro needs (ActiveCell, Range.End, Activate...) cost;
//   (h) as (c), with every workbook's view shown before the macro and the save, as the engine did before it
//       showed views only where they change the result: h/c is what that saves.
// The contenders run in every round, in an order rotated from round to round, and each reports the median and
// the spread (least to greatest) of its times, so that a machine shared with other work moves the spread rather
// than the ratios. A macro fills and sums 300 cells of the first sheet of each workbook. After the rounds it
// checks, untimed, that (a), (c), (d), (e) and (f) wrote the same cell values. Asserts no time.
//
// The machine's own parallel factor for this work: one (e) per core, each on the same share of the workbooks
// (as many as a worker of (d) gets), side by side, against one (e) alone on that share. Two more figures show
// how separate processes run side by side here for pure computation and for work that faults memory pages in.
// That factor counts one office start per share on both sides; e/f, printed beside a/c, is what the warm clients
// themselves reach on the whole set, one start against eight, which is what c/d does too.
//
// The round trips to the office per workbook of (c) and (e) are counted on their connections. After the rounds it
// checks, untimed, that (a), (c) and (d) kept the sheet views of the sources (active sheet, panes, active cell,
// zoom, grid lines, first cell shown) and says for how many workbooks (e) lost them.
//
// With --long N, a last run of N generated workbooks in reuse mode with one worker per core gives the seconds per
// workbook of the first and of the last hundred, and the peak resident memory of the offices.
//
//   zarododi_bench [FOLDER] [--workbooks N] [--rounds N] [--contenders LETTERS] [--long N]
//
// FOLDER: the first N workbooks (.xls, .xlsx, .xlsm, subfolders included, in path order) that the program and
// the warm client both process, with the same cell values, in an untimed warm-up run; without it, N small
// generated workbooks (default 48).
#include "RoundStatistics.h"
#include "batch/RunExecution.h"
#include "engine/LibreOfficeOptions.h"
#include "engines/libreoffice/LibraryAuthoring.h"
#include "engines/libreoffice/LibreOfficeEngine.h"
#include "support/OfficeWorkbooks.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

constexpr int GeneratedRows = 60;
const char* const MacroArgument = "done";

const char* const BenchModule = "Sub Bench(label)\n"
                                "    Dim ws As Object, r As Long, c As Long, total As Double\n"
                                "    Set ws = ActiveWorkbook.Worksheets(1)\n"
                                "    For r = 1 To 60\n"
                                "        For c = 27 To 31\n"
                                "            ws.Cells(r, c).Value = r * c + Len(label)\n"
                                "            total = total + ws.Cells(r, c).Value\n"
                                "        Next c\n"
                                "    Next r\n"
                                "    ws.Cells(1, 33).Value = total\n"
                                "    ws.Cells(2, 33).Value = label\n"
                                "End Sub\n";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int shell(const std::string& command)
{
    return std::system(command.c_str());
}

void makeEmptyFolder(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
}

bool isWorkbook(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".xls" || extension == ".xlsx" || extension == ".xlsm";
}

std::vector<fs::path> workbooksIn(const fs::path& folder, bool subfolders)
{
    std::vector<fs::path> found;
    if (subfolders) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && isWorkbook(entry.path()))
                found.push_back(entry.path());
    } else {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && isWorkbook(entry.path()))
                found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A plan of the workbooks into a target folder, their file names kept.
RunPlan planFor(const std::vector<fs::path>& workbooks, const fs::path& library, const fs::path& target)
{
    RunPlan plan;
    plan.libraryPath = library.string();
    plan.macro = "Bench";
    plan.parameters = std::string("\"") + MacroArgument + "\"";
    plan.arguments = ParseMacroArguments(plan.parameters);
    plan.folderMode = true;
    for (const auto& workbook : workbooks)
        plan.items.push_back({workbook.string(), (target / workbook.filename()).string()});
    return plan;
}

// Runs the plan through the engine; jobs 0 is the reference mode, a new office process per workbook. Without
// viewsForMacros the workbooks' views are shown for the save only, not before the macro.
// Without viewsWhereNeeded every workbook's view is shown before the macro and the save.
void runProgram(const RunPlan& plan, std::size_t jobs, const fs::path& profiles, bool keepGoing = false,
                bool viewsForMacros = true, bool viewsWhereNeeded = true, RunObserver* observer = nullptr)
{
    // As the front ends set the engine up for this many workers, with the profiles in a folder of the bench's.
    lo::LibreOfficeEngineOptions options = LibreOfficeOptionsFor(EngineSettingsForWorkers(jobs));
    options.profileRoot = profiles.string();
    options.viewsForMacros = viewsForMacros;
    options.viewsWhereNeeded = viewsWhereNeeded;
    const std::unique_ptr<Office> office = lo::MakeLibreOffice(options);
    RunSettings settings;
    settings.jobs = jobs;
    settings.keepGoing = keepGoing;
    settings.timeoutSeconds = keepGoing ? 120 : 0; // the warm-up tries workbooks nobody has checked
    RunObserver quiet;
    ExecuteRun(plan, observer ? *observer : quiet, WorkbookRunner::OnOffice(*office), settings);
}

// Pure computation, a few tenths of a second of it.
void computeLoop()
{
    volatile std::uint64_t x = 1;
    for (long i = 0; i < 300'000'000; ++i)
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
}

// Memory faulted in page by page and handed back, 64 MiB in all.
void pageFaultLoop()
{
    constexpr std::size_t Size = 8 << 20;
    for (int round = 0; round < 8; ++round) {
        void* block = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        for (std::size_t offset = 0; offset < Size; offset += 4096)
            static_cast<volatile char*>(block)[offset] = 1;
        ::munmap(block, Size);
    }
}

// Wall time for `processes` child processes each doing the work once, side by side.
double timeProcesses(unsigned processes, void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (unsigned i = 0; i < processes; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            work();
            ::_exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    return secondsSince(start);
}

// How much faster `processes` processes side by side get through their work than one doing its share alone.
double parallelSpeedUp(unsigned processes, void (*work)())
{
    const double alone = timeProcesses(1, work);
    return processes * alone / timeProcesses(processes, work);
}

// Records in a profile that an office of this version has run on it, as a start with a window does (a
// headless start never does). Without it the office runs its graphics self tests at every start, about 3.5 s
// here: a user's own profile, which the office has shown a window on, does not pay them, nor should the script.
void recordOfficeVersionSeen(const fs::path& profile)
{
    const fs::path settings = profile / "user" / "registrymodifications.xcu";
    std::ifstream in(settings, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto end = text.rfind("</oor:items>");
    if (end == std::string::npos)
        throw Error("the office profile has no settings file: " + settings.string());
    // Any version at least the installed one counts as seen.
    text.insert(end, "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                     "oor:op=\"fuse\"><value>99.9</value></prop></item>\n");
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw Error("could not write " + settings.string());
}

std::string convertCommand(const fs::path& profile, const fs::path& outputFolder, const std::string& file)
{
    return "soffice --headless -env:UserInstallation=" + shellQuoted("file://" + profile.string()) +
           " --convert-to \"${f##*.}\" --outdir " + shellQuoted(outputFolder.string()) + " " + file +
           " >/dev/null 2>&1";
}

// The shell loop of (b): one soffice per workbook, converting it to its own format in the output folder.
void runShellLoop(const fs::path& input, const fs::path& output, const fs::path& profile)
{
    const std::string script = "for f in " + shellQuoted(input.string()) + "/*; do " +
                               convertCommand(profile, output, "\"$f\"") + " || exit 1; done";
    if (shell("/bin/sh -c " + shellQuoted(script)) != 0)
        throw Error("the soffice loop failed");
}

// The shell loop's profile, set up by one untimed conversion and marked as one a window was shown on: the
// profile of the user who runs the script.
void setUpShellLoopProfile(const fs::path& workbook, const fs::path& profile, const fs::path& scratch)
{
    const std::string script =
        "f=" + shellQuoted(workbook.string()) + "; " + convertCommand(profile, scratch, "\"$f\"");
    if (shell("/bin/sh -c " + shellQuoted(script)) != 0)
        throw Error("the soffice loop could not set up its profile");
    recordOfficeVersionSeen(profile);
}

// The warm UNO client, built next to this program.
fs::path warmClientProgram()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "zarododi_warm_uno_client";
}

// Starts a warm client on profiles/<profile>, writing its standard error into the log; returns its process id.
pid_t startWarmClient(std::size_t profile, const std::vector<fs::path>& workbooks, const fs::path& library,
                      const fs::path& target, const fs::path& profiles, const fs::path& log)
{
    const std::string program = warmClientProgram().string();
    std::vector<std::string> arguments = {program,          (profiles / std::to_string(profile)).string(),
                                          library.string(), "Module1.Bench",
                                          MacroArgument,    target.string()};
    for (const auto& workbook : workbooks)
        arguments.push_back(workbook.string());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    fs::create_directories(log.parent_path());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw Error("could not start " + program);
    return pid;
}

// Waits for a warm client; what it wrote when it failed, else nothing.
std::string warmClientFailure(pid_t pid, const fs::path& log)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().empty() ? "the warm client failed without a message\n" : text.str();
}

// Runs warm clients side by side, one per share of workbooks (none for an empty share), client n on
// profiles/<n> writing into targets[n]; waits for all. With mustSucceed a client that fails raises Error with
// what it wrote; otherwise the caller looks at which results exist.
void runWarmClients(const std::vector<std::vector<fs::path>>& shares, const fs::path& library,
                    const std::vector<fs::path>& targets, const fs::path& profiles, const fs::path& logs,
                    bool mustSucceed)
{
    std::vector<std::pair<pid_t, fs::path>> clients;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (shares[i].empty())
            continue;
        const fs::path log = logs / ("client-" + std::to_string(i) + ".txt");
        clients.emplace_back(startWarmClient(i, shares[i], library, targets[i], profiles, log), log);
    }
    std::string failures;
    for (const auto& [pid, log] : clients)
        failures += warmClientFailure(pid, log);
    if (mustSucceed && !failures.empty())
        throw Error("the warm client failed:\n" + failures);
}

// Sets up the warm clients' profiles 0..count-1 (started side by side, those that failed once more one at a
// time): an office on a new profile does first-start work that a user's script pays only once.
void setUpWarmClientProfiles(std::size_t count, const fs::path& library, const fs::path& profiles, const fs::path& logs)
{
    std::vector<pid_t> clients;
    for (std::size_t i = 0; i < count; ++i)
        clients.push_back(startWarmClient(i, {}, library, logs, profiles, logs / ("set-up-" + std::to_string(i))));
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path log = logs / ("set-up-" + std::to_string(i));
        if (warmClientFailure(clients[i], log).empty())
            continue;
        const std::string failure = warmClientFailure(startWarmClient(i, {}, library, logs, profiles, log), log);
        if (!failure.empty())
            throw Error("the warm client could not set up its profile:\n" + failure);
    }
    for (std::size_t i = 0; i < count; ++i)
        recordOfficeVersionSeen(profiles / std::to_string(i));
}

// The workbooks dealt out to `count` shares in turn.
std::vector<std::vector<fs::path>> sharesOf(const std::vector<fs::path>& workbooks, std::size_t count)
{
    std::vector<std::vector<fs::path>> shares(count);
    for (std::size_t i = 0; i < workbooks.size(); ++i)
        shares[i % count].push_back(workbooks[i]);
    return shares;
}

// The file names of the workbooks whose cell values differ between two folders of results.
std::set<std::string> workbooksThatDiffer(const fs::path& first, const fs::path& second)
{
    const std::string command = shellQuoted(BENCH_SOURCE_FOLDER "/same_cell_values.py") +
                                " --names first=" + shellQuoted(first.string()) +
                                " second=" + shellQuoted(second.string());
    FILE* names = ::popen(command.c_str(), "r");
    if (!names)
        throw Error("could not compare the results of the warm-up");
    std::set<std::string> differing;
    char line[4096];
    while (std::fgets(line, sizeof line, names)) {
        std::string name = line;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        differing.insert(name);
    }
    if (::pclose(names) != 0)
        throw Error("could not compare the results of the warm-up");
    return differing;
}

// The resident memory of this process's office processes (its children named soffice.bin), in MiB: all together
// and the largest one.
std::pair<double, double> officeMemoryMiB()
{
    double total = 0, largest = 0;
    const std::string parent = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line, name, parentPid;
        double kib = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("PPid:", 0) == 0)
                parentPid = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("VmRSS:", 0) == 0)
                kib = std::atof(line.c_str() + 6);
        }
        if (name == "soffice.bin" && parentPid == parent) {
            total += kib / 1024;
            largest = std::max(largest, kib / 1024);
        }
    }
    return {total, largest};
}

// When each workbook of a run ended, and the offices' peak memory, sampled while the run waits for its workers.
class LongRunObserver : public RunObserver
{
public:
    void workbookEnded(std::size_t, const WorkItem&, const WorkbookOutcome&) override
    {
        std::lock_guard lock(mutex_);
        ends_.push_back(secondsSince(start_));
    }
    void idle() override
    {
        const auto [total, largest] = officeMemoryMiB();
        peakTotal_ = std::max(peakTotal_, total);
        peakLargest_ = std::max(peakLargest_, largest);
    }
    std::vector<double> ends() const
    {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    double peakTotal() const { return peakTotal_; }
    double peakLargest() const { return peakLargest_; }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::vector<double> ends_;
    double peakTotal_ = 0, peakLargest_ = 0;
};

// The round trips of the warm client whose standard error went into the log (its last line).
double warmClientRoundTrips(const fs::path& log)
{
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (line.rfind("round trips: ", 0) == 0)
            last = line.substr(13);
    return std::atof(last.c_str());
}

struct Contender
{
    std::string key;
    std::string name;
    std::size_t workbooks = 0; // how many workbooks one run processes
    std::function<void(const fs::path& output)> run;
    std::vector<double> times;
};

std::string ratioText(const std::vector<Contender>& contenders, const std::string& over, const std::string& under)
{
    double top = 0, bottom = 0;
    for (const auto& contender : contenders) {
        if (contender.key == over)
            top = benchrounds::SpreadOf(contender.times).median / contender.workbooks;
        if (contender.key == under)
            bottom = benchrounds::SpreadOf(contender.times).median / contender.workbooks;
    }
    if (top <= 0 || bottom <= 0)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", top / bottom);
    return text;
}

struct BenchOptions
{
    fs::path folder;
    std::size_t workbooks = 48;
    std::size_t rounds = 5;
    std::string contenders = "abcdefg";
    std::size_t longRun = 0; // generated workbooks of the last run; 0: none
};

BenchOptions parseOptions(int argc, char** argv)
{
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Error(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--workbooks")
            options.workbooks = std::max(1, std::atoi(value().c_str()));
        else if (argument == "--rounds")
            options.rounds = std::max(1, std::atoi(value().c_str()));
        else if (argument == "--contenders")
            options.contenders = value();
        else if (argument == "--long")
            options.longRun = static_cast<std::size_t>(std::max(0, std::atoi(value().c_str())));
        else if (!argument.empty() && argument[0] != '-' && options.folder.empty())
            options.folder = argument;
        else
            throw Error(
                "usage: zarododi_bench [FOLDER] [--workbooks N] [--rounds N] [--contenders LETTERS] [--long N]");
    }
    return options;
}

// The input workbooks: copies of the folder's workbooks, named by their position so that names never collide,
// or generated ones with numbers in column A.
std::vector<fs::path> candidateWorkbooks(const BenchOptions& options, const fs::path& into, lo::AuthoringOffice& office)
{
    fs::create_directories(into);
    std::vector<fs::path> candidates;
    char prefix[32];
    if (!options.folder.empty()) {
        std::size_t index = 0;
        for (const auto& workbook : workbooksIn(options.folder, true)) {
            std::snprintf(prefix, sizeof prefix, "%03zu-", index++);
            candidates.push_back(into / (prefix + workbook.filename().string()));
            fs::copy_file(workbook, candidates.back());
        }
        return candidates;
    }
    for (std::size_t i = 0; i < options.workbooks; ++i) {
        std::vector<test::CellValue> cells;
        for (int r = 1; r <= GeneratedRows; ++r)
            cells.push_back({"", "A" + std::to_string(r), Variant(static_cast<std::int32_t>(i * 1000 + r))});
        std::snprintf(prefix, sizeof prefix, "%03zu-", i);
        candidates.push_back(into / (std::string(prefix) + "book.xlsx"));
        test::CreateWorkbook(office, candidates.back().string(), cells);
    }
    return candidates;
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const fs::path root = fs::temp_directory_path() / ("zarododi-bench-" + std::to_string(getpid()));
    int status = 0;
    try {
        const BenchOptions options = parseOptions(argc, argv);
        fs::create_directories(root);
        // Measured before any office thread exists in this process, so that the children fork cleanly.
        const double computeSpeedUp = parallelSpeedUp(cores, computeLoop);
        const double pageFaultSpeedUp = parallelSpeedUp(cores, pageFaultLoop);

        const fs::path library = root / "Bench.xls";
        std::vector<fs::path> candidates, longRunWorkbooks;
        {
            lo::AuthoringOffice office(lo::LibreOfficeEngineOptions{(root / "setup").string()});
            office.createLibrary(library.string(), {{"Module1", BenchModule}}, lo::LibraryFormat::Xls);
            candidates = candidateWorkbooks(options, root / "candidates", office);
            if (options.longRun) {
                BenchOptions generated;
                generated.workbooks = std::min<std::size_t>(options.longRun, 20);
                const auto models = candidateWorkbooks(generated, root / "long-models", office);
                fs::create_directories(root / "long");
                char name[32];
                for (std::size_t i = 0; i < options.longRun; ++i) {
                    std::snprintf(name, sizeof name, "%04zu-book.xlsx", i);
                    longRunWorkbooks.push_back(root / "long" / name);
                    fs::copy_file(models[i % models.size()], longRunWorkbooks.back());
                }
            }
        }

        // Warm-up, untimed: the program and the warm clients once over the candidates. It fills the file cache,
        // sets up the warm clients' profiles (kept across runs, as a user's script keeps its profile), and shows
        // which workbooks both process.
        try {
            runProgram(planFor(candidates, library, root / "warm-up" / "program"), cores, root / "profiles-warm-up",
                       true);
        } catch (const RunFailure&) {
            // The workbooks the program refuses are left out below.
        }
        const fs::path clientProfiles = root / "client-profiles";
        std::vector<fs::path> clientTargets;
        for (unsigned i = 0; i < cores; ++i)
            clientTargets.push_back(root / "warm-up" / "client");
        setUpWarmClientProfiles(cores, library, clientProfiles, root / "logs");
        runWarmClients(sharesOf(candidates, cores), library, clientTargets, clientProfiles, root / "logs", false);
        const fs::path input = root / "in";
        fs::create_directories(input);
        const auto differing = workbooksThatDiffer(root / "warm-up" / "program", root / "warm-up" / "client");
        std::vector<fs::path> workbooks;
        std::size_t refusedByProgram = 0, refusedByClient = 0, different = 0;
        for (const auto& candidate : candidates) {
            if (workbooks.size() == options.workbooks)
                break;
            const auto name = candidate.filename();
            if (!fs::exists(root / "warm-up" / "program" / name))
                ++refusedByProgram;
            else if (!fs::exists(root / "warm-up" / "client" / name))
                ++refusedByClient;
            else if (differing.count(name.string()))
                ++different;
            else {
                workbooks.push_back(input / name);
                fs::copy_file(candidate, workbooks.back());
            }
        }
        if (workbooks.empty())
            throw Error("no workbook that both the program and the warm client process alike");
        const std::size_t count = workbooks.size();
        std::printf("%zu workbooks%s%s; the macro fills and sums 300 cells of the first sheet of each; %u cores; %zu "
                    "rounds\n",
                    count, options.folder.empty() ? "" : " from ", options.folder.string().c_str(), cores,
                    options.rounds);
        if (refusedByProgram + refusedByClient + different)
            std::printf("left out before them: %zu the program refused, %zu the warm client failed on, %zu whose cell "
                        "values came out different from the two\n",
                        refusedByProgram, refusedByClient, different);
        std::fflush(stdout);

        const auto shares = sharesOf(workbooks, cores);
        // Each of (m<cores>) gets its own copies of the first share: an office locks a workbook it opens.
        std::vector<std::vector<fs::path>> sameShare(cores);
        for (unsigned i = 0; i < cores; ++i) {
            const fs::path copies = root / "share-copies" / std::to_string(i);
            fs::create_directories(copies);
            for (const auto& workbook : shares[0]) {
                sameShare[i].push_back(copies / workbook.filename());
                fs::copy_file(workbook, sameShare[i].back());
            }
        }
        const std::string coresText = std::to_string(cores);
        std::vector<Contender> contenders;
        const auto add = [&](std::string key, std::string name, std::size_t workbookCount,
                             std::function<void(const fs::path&)> run) {
            contenders.push_back({std::move(key), std::move(name), workbookCount, std::move(run), {}});
        };
        const auto wanted = [&](char key) { return options.contenders.find(key) != std::string::npos; };
        const auto targetsIn = [&](const fs::path& output, bool separate) {
            std::vector<fs::path> targets;
            for (unsigned i = 0; i < cores; ++i)
                targets.push_back(separate ? output / std::to_string(i) : output);
            return targets;
        };
        if (wanted('a'))
            add("a", "(a) reference: a new office process per workbook", count, [&](const fs::path& output) {
                runProgram(planFor(workbooks, library, output), 0, root / "profiles-a");
            });
        if (wanted('b')) {
            setUpShellLoopProfile(workbooks.front(), root / "profile-b", root / "b-setup");
            add("b", "(b) shell loop: soffice --convert-to per workbook, no macro", count,
                [&](const fs::path& output) { runShellLoop(input, output, root / "profile-b"); });
        }
        double roundTripsC = 0, roundTripsE = 0, roundTripsH = 0; // per workbook, of the last round
        if (wanted('c'))
            add("c", "(c) reuse mode, 1 worker (--jobs 1)", count, [&](const fs::path& output) {
                const auto before = lo::OfficeRoundTrips();
                runProgram(planFor(workbooks, library, output), 1, root / "profiles-c");
                roundTripsC = static_cast<double>(lo::OfficeRoundTrips() - before) / static_cast<double>(count);
            });
        if (wanted('h'))
            add("h", "(h) as (c), views shown everywhere", count, [&](const fs::path& output) {
                const auto before = lo::OfficeRoundTrips();
                runProgram(planFor(workbooks, library, output), 1, root / "profiles-h", false, true, false);
                roundTripsH = static_cast<double>(lo::OfficeRoundTrips() - before) / static_cast<double>(count);
            });
        if (wanted('g'))
            add("g", "(g) as (c), views shown for the save only", count, [&](const fs::path& output) {
                runProgram(planFor(workbooks, library, output), 1, root / "profiles-g", false, false);
            });
        if (wanted('d'))
            add("d", "(d) reuse mode, " + coresText + " workers (--jobs " + coresText + ")", count,
                [&](const fs::path& output) {
                    runProgram(planFor(workbooks, library, output), cores, root / "profiles-d");
                });
        if (wanted('e'))
            add("e", "(e) warm UNO client, library loaded once", count, [&](const fs::path& output) {
                runWarmClients({workbooks}, library, {output}, clientProfiles, root / "logs", true);
                roundTripsE = warmClientRoundTrips(root / "logs" / "client-0.txt") / static_cast<double>(count);
            });
        if (wanted('f'))
            add("f", "(f) " + coresText + " warm UNO clients side by side, a share each", count,
                [&](const fs::path& output) {
                    runWarmClients(shares, library, targetsIn(output, false), clientProfiles, root / "logs", true);
                });
        add("m1", "(m1) one warm client on " + std::to_string(shares[0].size()) + " workbooks", shares[0].size(),
            [&](const fs::path& output) {
                runWarmClients({shares[0]}, library, {output}, clientProfiles, root / "logs", true);
            });
        add("m" + coresText, "(m" + coresText + ") " + coresText + " of (m1) side by side", cores * shares[0].size(),
            [&](const fs::path& output) {
                runWarmClients(sameShare, library, targetsIn(output, true), clientProfiles, root / "logs", true);
            });

        for (std::size_t round = 0; round < options.rounds; ++round) {
            for (std::size_t index : benchrounds::RotatedOrder(contenders.size(), round)) {
                Contender& contender = contenders[index];
                const fs::path output = root / "out" / contender.key;
                makeEmptyFolder(output);
                const auto start = std::chrono::steady_clock::now();
                contender.run(output);
                contender.times.push_back(secondsSince(start));
            }
            std::fprintf(stderr, "round %zu of %zu done\n", round + 1, options.rounds);
        }

        std::printf("%-58s %s\n", "", "s/workbook: median (least-greatest)");
        for (const auto& contender : contenders) {
            const auto spread = benchrounds::SpreadOf(contender.times);
            const double per = static_cast<double>(contender.workbooks);
            std::printf("%-58s %7.3f (%.3f-%.3f)\n", contender.name.c_str(), spread.median / per, spread.min / per,
                        spread.max / per);
        }

        // The cell values of every contender that ran the macro, against the first of them.
        std::string compared;
        for (const auto& contender : contenders)
            if (contender.key.size() == 1 && contender.key != "b")
                compared += " " + contender.key + "=" + shellQuoted((root / "out" / contender.key).string());
        if (!compared.empty()) {
            std::printf("cell values of the results:\n");
            std::fflush(stdout);
            if (shell(shellQuoted(BENCH_SOURCE_FOLDER "/same_cell_values.py") + compared) != 0)
                status = 2;
        }

        // The sheet views of the results against their sources: the program keeps them; the warm client stores a
        // hidden workbook, which loses them.
        std::string keeping, losing;
        for (const auto& contender : contenders) {
            const std::string folder = shellQuoted((root / "out" / contender.key).string());
            if (contender.key == "a" || contender.key == "c" || contender.key == "d" || contender.key == "g" ||
                contender.key == "h")
                keeping += " " + contender.key + "=" + folder;
            else if (contender.key == "e")
                losing += " " + contender.key + "=" + folder;
        }
        const std::string views =
            shellQuoted(BENCH_SOURCE_FOLDER "/sheet_views.py") + " " + shellQuoted(input.string());
        if (!keeping.empty()) {
            std::printf("sheet views of the results against their sources:\n");
            std::fflush(stdout);
            if (shell(views + keeping) != 0)
                status = 2;
        }
        if (!losing.empty()) {
            std::printf("(e) lost the sheet views of ");
            std::fflush(stdout);
            shell(views + " --count" + losing);
        }
        if (roundTripsC > 0 || roundTripsE > 0)
            std::printf("round trips to the office per workbook: (c) %.1f, (e) %.1f, (h) %.1f\n", roundTripsC,
                        roundTripsE, roundTripsH);

        const auto oneAlone = benchrounds::SpreadOf(contenders[contenders.size() - 2].times).median;
        const auto sideBySide = benchrounds::SpreadOf(contenders.back().times).median;
        const double machine = cores * oneAlone / sideBySide;
        std::printf("machine: %u processes side by side work %.1fx as fast as one when computing, %.1fx when faulting "
                    "pages in, %.1fx as warm clients (m1 against m%u)\n",
                    cores, computeSpeedUp, pageFaultSpeedUp, machine, cores);
        std::printf("a/c=%s e/f=%s c/g=%s h/c=%s\n", ratioText(contenders, "a", "c").c_str(),
                    ratioText(contenders, "e", "f").c_str(), ratioText(contenders, "c", "g").c_str(),
                    ratioText(contenders, "h", "c").c_str());
        std::printf("ratios c/e=%s d/f=%s c/d=%s machine=%.2f b/d=%s cores=%u\n",
                    ratioText(contenders, "c", "e").c_str(), ratioText(contenders, "d", "f").c_str(),
                    ratioText(contenders, "c", "d").c_str(), machine, ratioText(contenders, "b", "d").c_str(), cores);

        if (!longRunWorkbooks.empty()) {
            std::fflush(stdout);
            LongRunObserver observer;
            runProgram(planFor(longRunWorkbooks, library, root / "long-out"), cores, root / "profiles-long", false,
                       true, true, &observer);
            const auto ends = observer.ends();
            const std::size_t n = ends.size(), hundred = std::min<std::size_t>(100, n);
            const double first = ends[hundred - 1] / static_cast<double>(hundred);
            const double last =
                (ends[n - 1] - (n > hundred ? ends[n - hundred - 1] : 0.0)) / static_cast<double>(hundred);
            std::printf("%zu generated workbooks, --jobs %u: s/workbook first hundred %.3f, last hundred %.3f; "
                        "offices' peak resident memory %.0f MiB together, %.0f MiB the largest\n",
                        n, cores, first, last, observer.peakTotal(), observer.peakLargest());
        }
    } catch (const std::exception& e) {
        std::cerr << "bench: " << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
