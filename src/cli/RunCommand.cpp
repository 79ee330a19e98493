#include "cli/Commands.h"

#include "batch/RunJob.h"
#include "cli/RunProgress.h"
#include "core/PathRules.h"
#include "engine/EngineScope.h"
#include "libraries/LibraryFiles.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"
#include "settings/Options.h"
#include "settings/ParameterFile.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <unistd.h>

namespace zarododi::cli {

namespace {

// A flag given as --NAME or --no-NAME; the last one given wins.
void applySwitch(const CommandLine& line, const std::string& name, bool& value)
{
    for (const auto& arg : line.flagsInOrder()) {
        if (arg == name)
            value = true;
        else if (arg == "no-" + name)
            value = false;
    }
}

// The choices of a run: the window's start-up state, then the parameter file, then the options.
RunChoices readChoices(const CommandLine& line)
{
    RunChoices choices;
    choices.library = DefaultLibraryName;
    const Options options = LoadOptions(GetDataFolder());
    choices.enableXls = options.enableXls;
    choices.enableXlsx = options.enableXlsx;

    if (line.positionalCount() > 0) {
        const std::string& file = line.positional(0);
        if (!FileExists(file))
            throw ValidationError("Parameter file not found: " + file, RunField::Source);
        const ParameterSettings settings = LoadParametersFromFile(file);
        for (auto [text, value] : {std::pair{&choices.library, &settings.library},
                                   {&choices.macro, &settings.macro},
                                   {&choices.parameters, &settings.parameters},
                                   {&choices.source, &settings.source},
                                   {&choices.target, &settings.target}}) {
            if (!value->empty())
                *text = *value;
        }
        // As in the window, a library named like one of the library folder's workbooks in other letter case
        // is that workbook.
        std::vector<std::string> libraries;
        ListLibraryFiles(GetLibraryFolder(), libraries);
        for (const auto& name : libraries)
            if (SameTextIgnoringCase(name, choices.library))
                choices.library = name;
        choices.includeSubfolders = settings.includeSubfolders;
        choices.enableXls = settings.enableXls;
        choices.enableXlsx = settings.enableXlsx;
    }

    for (auto [name, text] : {std::pair{"library", &choices.library},
                              {"macro", &choices.macro},
                              {"parameters", &choices.parameters},
                              {"source", &choices.source},
                              {"target", &choices.target}}) {
        if (auto value = line.value(name))
            *text = *value;
    }
    choices.folderMode = !line.has("file-mode");
    applySwitch(line, "subfolders", choices.includeSubfolders);
    applySwitch(line, "xls", choices.enableXls);
    applySwitch(line, "xlsx", choices.enableXlsx);
    return choices;
}

// The value of a numeric option, or the fallback when it is not given.
double numberOption(const CommandLine& line, const std::string& name, double fallback, bool whole)
{
    const auto text = line.value(name);
    if (!text)
        return fallback;
    std::size_t used = 0;
    double value = -1;
    try {
        value = std::stod(*text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text->size() || !(value >= 0 && value <= 1e9) ||
        (whole && value != static_cast<double>(static_cast<long>(value))))
        throw UsageError("--" + name + " needs " + (whole ? "a whole number" : "a number") + " of 0 or more, not '" +
                         *text + "'");
    return value;
}

std::size_t countOption(const CommandLine& line, const std::string& name, std::size_t fallback)
{
    return static_cast<std::size_t>(numberOption(line, name, static_cast<double>(fallback), true));
}

// The run puts the parameter string, the source and the target at the top of their history lists.
void updateHistory(const RunChoices& choices)
{
    const std::string dataFolder = GetDataFolder();
    CreateDataFolder();
    HistoryLists lists;
    LoadHistoryLists(dataFolder, choices.folderMode, lists);
    AddItemToComboBoxes(
        {{choices.parameters, lists.parameters}, {choices.source, lists.sources}, {choices.target, lists.targets}});
    SaveHistoryLists(dataFolder, choices.folderMode, lists);
}

int runRun(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    const RunChoices choices = readChoices(line);
    const RunPlan plan = PrepareRun(choices, GetLibraryFolder());
    if (line.has("dry-run")) {
        for (const auto& item : plan.items)
            out << item.source << " -> " << item.target << '\n';
        return ExitSuccess;
    }
    // The history is a convenience: a data folder that cannot be written must not stop the job.
    try {
        updateHistory(choices);
    } catch (const Error& e) {
        err << "Warning: the history lists were not saved: " << e.what() << '\n';
    }

    RunSettings settings;
    settings.jobs = countOption(line, "jobs", 0);
    settings.keepGoing = line.has("keep-going");
    settings.timeoutSeconds = numberOption(line, "timeout", 0, false);
    EngineSettings engineSettings = EngineSettingsForWorkers(settings.jobs);
    engineSettings.instancesPerProcess = countOption(line, "recycle-after", DefaultWorkbooksPerProcess);
    engineSettings.memoryLimitMiB = countOption(line, "memory-limit", DefaultProcessMemoryLimitMiB);

    EngineScope engine(engineSettings);
    RunProgress progress(out, &out == &std::cout && isatty(STDOUT_FILENO));
    out << RunMessages::Started << '\n';
    out.flush();
    try {
        ExecuteRun(plan, progress, {}, settings);
    } catch (const RunFailure& failure) {
        progress.finish();
        if (settings.keepGoing) {
            err << failure.failures().size() << " of " << plan.items.size() << " workbooks failed:\n";
            for (const auto& failed : failure.failures())
                err << failed.item.source << ": " << failed.message << '\n';
            return ExitRunFailure;
        }
        err << failure.what() << "\nFailed on: " << failure.item().source << '\n'
            << failure.done() << " of " << plan.items.size() << " workbooks were processed before the failure.\n";
        return ExitRunFailure;
    }
    progress.finish();
    out << RunMessages::Finished << '\n';
    return ExitSuccess;
}

} // namespace

const Command& RunCommand()
{
    static const Command command{
        {"run",
         "apply a macro to a workbook or to the workbooks of a folder",
         "Applies a library macro to every workbook of the source folder (or, with --file-mode, to the\n"
         "source workbook) and saves the results under the target. Values come from PARAMFILE first,\n"
         "then from the options. LIBRARY without a folder names a file in the library folder\n"
         "(default \"RozirUzez.izi\"). Without PARAMFILE the format options are those of the window.",
         {{"PARAMFILE", "a parameter file (.zez)", true}},
         {{"library", "LIBRARY", "the macro library"},
          {"macro", "NAME", "the macro to run"},
          {"parameters", "STRING", "the macro's arguments, e.g. 1,2.5,\"a,b\""},
          {"source", "PATH", "the source folder (or workbook with --file-mode)"},
          {"target", "PATH", "the target folder (or file with --file-mode)"},
          {"file-mode", "", "process one workbook: SOURCE is a workbook, TARGET a file"},
          {"subfolders", "", "include the workbooks of sub-folders"},
          {"no-subfolders", "", "only the workbooks directly in the source folder"},
          {"xls", "", "process .xls workbooks"},
          {"no-xls", "", "leave out .xls workbooks"},
          {"xlsx", "", "process .xlsx workbooks"},
          {"no-xlsx", "", "leave out .xlsx workbooks"},
          {"dry-run", "", "print 'source -> target' for each workbook and run nothing"},
          {"jobs", "N", "run N workbooks at a time on reused office processes (default 0: a new office each)"},
          {"keep-going", "", "go on after a failed workbook and list the failures at the end"},
          {"timeout", "SECONDS", "a workbook that takes longer fails and its office is ended (default: no limit)"},
          {"recycle-after", "N", "with --jobs: replace an office process after N workbooks (default 100, 0: never)"},
          {"memory-limit", "MIB",
           "with --jobs: replace an office process that uses more memory (default 1024, "
           "0: no limit)"}}},
        runRun};
    return command;
}

} // namespace zarododi::cli
