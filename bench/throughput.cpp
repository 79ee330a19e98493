// Throughput of a folder run: workbooks per second and time per workbook, with one office process per workbook
// (the reference behaviour) and with one office process reused for the whole run. Prints figures; asserts nothing.
//
//   zarododi_bench [WORKBOOKS]     (default 20)
#include "automation/AutomationFactory.h"
#include "automation/libreoffice/LibraryAuthoring.h"
#include "automation/libreoffice/LibreOfficeEngine.h"
#include "batch/RunJob.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

using namespace zarododi;
namespace fs = std::filesystem;

namespace {

const char* const BenchModule = "Sub Bench(label)\n"
                                "    Dim ws As Object, r As Long\n"
                                "    Set ws = ActiveWorkbook.Worksheets(1)\n"
                                "    For r = 1 To 50\n"
                                "        ws.Cells(r, 2).Value = ws.Cells(r, 1).Value * 2\n"
                                "    Next r\n"
                                "    ws.Cells(1, 3).Value = label\n"
                                "End Sub\n";

long peakRssKiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

void runOnce(const char* name, const RunPlan& plan, bool reuseProcess, const fs::path& profiles)
{
    LibreOfficeEngineOptions options;
    options.reuseProcess = reuseProcess;
    options.profileRoot = (profiles / name).string();
    ScopedAutomationFactory engine(MakeLibreOfficeFactory(options));
    RunObserver quiet;
    const auto start = std::chrono::steady_clock::now();
    ExecuteRun(plan, quiet);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-22s %5zu workbooks  %8.2f s  %8.1f ms/workbook  %6.2f workbooks/s\n", name, plan.items.size(),
                seconds, seconds * 1000 / plan.items.size(), plan.items.size() / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const fs::path root = fs::temp_directory_path() / ("zarododi-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "in");
    try {
        RunPlan plan;
        plan.libraryPath = (root / "Bench.xls").string();
        plan.macro = "Bench";
        plan.parameters = "\"done\"";
        plan.folderMode = true;
        {
            LibreOfficeSession session(LibreOfficeEngineOptions{(root / "setup").string()});
            session.createLibrary(plan.libraryPath, {{"Module1", BenchModule}}, LibraryFormat::Xls);
            std::vector<CellValue> cells;
            for (int r = 1; r <= 50; ++r)
                cells.push_back({"", "A" + std::to_string(r), Variant(static_cast<std::int32_t>(r))});
            for (int i = 0; i < count; ++i) {
                const std::string name = "book" + std::to_string(i) + (i % 2 ? ".xls" : ".xlsx");
                session.createWorkbook((root / "in" / name).string(), cells);
                plan.items.push_back({(root / "in" / name).string(), (root / "out" / name).string()});
            }
        }
        std::cout << "Folder run of " << count << " workbooks (50 cells each), macro writes 51 cells\n";
        runOnce("process per workbook", plan, false, root / "profiles");
        runOnce("one reused process", plan, true, root / "profiles");
        std::printf("peak RSS: this process %ld KiB, office processes (largest) %ld KiB\n", peakRssKiB(RUSAGE_SELF),
                    peakRssKiB(RUSAGE_CHILDREN));
    } catch (const std::exception& e) {
        std::cerr << "bench: " << e.what() << '\n';
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
