// Throughput of a folder run, on one set of workbooks, in four ways:
//   (a) the reference mode: a new office process for every workbook;
//   (b) a plain shell loop of one "soffice --headless --convert-to" per workbook, as a hand-written script does
//       it (a plain profile, set up by the first call and reused by the others): a floor for every
//       one-process-per-file approach, since it runs no macro at all;
//   (c) reuse mode with one worker: one office process reused across the workbooks;
//   (d) reuse mode with one worker per core.
// A macro fills and sums a few hundred cells of each workbook. Prints seconds per workbook and the ratios, and
// checks that (a), (c) and (d) wrote the same cell values. Asserts no time.
//
// It also shows how far this machine lets separate processes run side by side: how much faster one per core
// get through a fixed amount of work than one process alone, for pure computation and for work that faults
// memory pages in (as every office does, heavily while it starts). On virtual machines whose page tables go
// through the hypervisor the second figure stays far below the number of cores, and (c)/(d) with it.
//
//   zarododi_bench [WORKBOOKS]     (default 48)
#include "automation/AutomationFactory.h"
#include "automation/libreoffice/LibraryAuthoring.h"
#include "automation/libreoffice/LibreOfficeEngine.h"
#include "batch/RunExecution.h"
#include "engine/LibreOfficeOptions.h"
#include "support/OfficeWorkbooks.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

constexpr int Rows = 60;
constexpr int FilledColumns = 5; // B to F: 300 cells per workbook

const char* const BenchModule = "Sub Bench(label)\n"
                                "    Dim ws As Object, r As Long, c As Long, total As Double\n"
                                "    Set ws = ActiveWorkbook.Worksheets(1)\n"
                                "    For r = 1 To 60\n"
                                "        For c = 2 To 6\n"
                                "            ws.Cells(r, c).Value = ws.Cells(r, 1).Value * c + r\n"
                                "            total = total + ws.Cells(r, c).Value\n"
                                "        Next c\n"
                                "    Next r\n"
                                "    ws.Cells(1, 8).Value = total\n"
                                "    ws.Cells(2, 8).Value = label\n"
                                "End Sub\n";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string shellQuoted(const fs::path& path)
{
    std::string text = "'";
    for (char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// A plan of the input workbooks into a target folder of their own.
RunPlan planInto(const RunPlan& input, const fs::path& target)
{
    RunPlan plan = input;
    for (auto& item : plan.items)
        item.target = (target / fs::path(item.source).filename()).string();
    return plan;
}

// Runs the plan through the engine; jobs 0 is the reference mode, a new office process per workbook.
double timeRun(const RunPlan& plan, std::size_t jobs, const fs::path& profiles)
{
    // As the front ends set the engine up for this many workers, with the profiles in a folder of the bench's.
    lo::LibreOfficeEngineOptions options = LibreOfficeOptionsFor(EngineSettingsForWorkers(jobs));
    options.profileRoot = profiles.string();
    ScopedAutomationFactory engine(lo::MakeLibreOfficeFactory(options));
    RunSettings settings;
    settings.jobs = jobs;
    RunObserver quiet;
    const auto start = std::chrono::steady_clock::now();
    ExecuteRun(plan, quiet, {}, settings);
    return secondsSince(start);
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

int shell(const std::string& command)
{
    return std::system(command.c_str());
}

// The shell loop of (b): one soffice per workbook, converting it into the output folder.
double timeShellLoop(const fs::path& input, const fs::path& output, const fs::path& profile)
{
    fs::create_directories(output);
    const std::string script =
        "for f in " + shellQuoted(input) +
        "/*.xlsx; do soffice --headless -env:UserInstallation=" + shellQuoted("file://" + profile.string()) +
        " --convert-to xlsx --outdir " + shellQuoted(output) + " \"$f\" >/dev/null 2>&1 || exit 1; done";
    const auto start = std::chrono::steady_clock::now();
    if (shell("/bin/sh -c " + shellQuoted(script)) != 0)
        throw Error("the soffice loop failed");
    return secondsSince(start);
}

// Every sheet cell of the workbooks of a folder as text, by file name: one soffice turns them all into CSV.
std::map<std::string, std::string> cellsOf(const fs::path& folder, const fs::path& work)
{
    const fs::path csv = work / ("csv-" + folder.filename().string());
    fs::create_directories(csv);
    const std::string command =
        "soffice --headless -env:UserInstallation=" + shellQuoted("file://" + (work / "csv-profile").string()) +
        " --convert-to csv --outdir " + shellQuoted(csv) + " " + shellQuoted(folder) + "/*.xlsx >/dev/null 2>&1";
    if (shell("/bin/sh -c " + shellQuoted(command)) != 0)
        throw Error("the results of " + folder.string() + " could not be read");
    std::map<std::string, std::string> cells;
    for (const auto& entry : fs::directory_iterator(csv)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        cells[entry.path().stem().string()] = text.str();
    }
    return cells;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 48;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const fs::path root = fs::temp_directory_path() / ("zarododi-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "in");
    int status = 0;
    // Measured before any office thread exists in this process, so that the children fork cleanly.
    const double computeSpeedUp = parallelSpeedUp(cores, computeLoop);
    const double pageFaultSpeedUp = parallelSpeedUp(cores, pageFaultLoop);
    try {
        RunPlan input;
        input.libraryPath = (root / "Bench.xls").string();
        input.macro = "Bench";
        input.parameters = "\"done\"";
        input.folderMode = true;
        {
            lo::AuthoringOffice office(lo::LibreOfficeEngineOptions{(root / "setup").string()});
            office.createLibrary(input.libraryPath, {{"Module1", BenchModule}}, lo::LibraryFormat::Xls);
            for (int i = 0; i < count; ++i) {
                std::vector<test::CellValue> cells;
                for (int r = 1; r <= Rows; ++r)
                    cells.push_back({"", "A" + std::to_string(r), Variant(static_cast<std::int32_t>(i * 1000 + r))});
                char name[32];
                std::snprintf(name, sizeof name, "book%03d.xlsx", i);
                test::CreateWorkbook(office, (root / "in" / name).string(), cells);
                input.items.push_back({(root / "in" / name).string(), ""});
            }
        }
        std::printf("%d workbooks; the macro fills and sums %d cells of each; %u cores\n", count, Rows * FilledColumns,
                    cores);

        const double a = timeRun(planInto(input, root / "out-a"), 0, root / "profiles-a");
        const double b = timeShellLoop(root / "in", root / "out-b", root / "profile-b");
        const double c = timeRun(planInto(input, root / "out-c"), 1, root / "profiles-c");
        const double d = timeRun(planInto(input, root / "out-d"), cores, root / "profiles-d");
        const auto line = [&](const char* name, double seconds) {
            std::printf("%-58s %7.3f s/workbook  (%.1f s)\n", name, seconds / count, seconds);
        };
        line("(a) reference: a new office process per workbook", a);
        line("(b) shell loop: soffice --convert-to per workbook, no macro", b);
        line("(c) reuse mode, 1 worker (--jobs 1)", c);
        const std::string dName =
            "(d) reuse mode, " + std::to_string(cores) + " workers (--jobs " + std::to_string(cores) + ")";
        line(dName.c_str(), d);

        const auto cellsA = cellsOf(root / "out-a", root);
        const bool same = cellsA.size() == static_cast<std::size_t>(count) && cellsA == cellsOf(root / "out-c", root) &&
                          cellsA == cellsOf(root / "out-d", root);
        std::printf("cell values of (a), (c) and (d): %s\n", same ? "identical" : "DIFFERENT");
        if (!same)
            status = 2;
        std::printf("machine: %u processes side by side work %.1fx as fast as one when computing, %.1fx when faulting "
                    "pages in\n",
                    cores, computeSpeedUp, pageFaultSpeedUp);
        std::printf("ratios a/c=%.2f c/d=%.2f b/d=%.2f cores=%u\n", a / c, c / d, b / d, cores);
    } catch (const std::exception& e) {
        std::cerr << "bench: " << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
