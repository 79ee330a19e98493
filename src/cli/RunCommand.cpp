#include "cli/Commands.h"

#include "batch/RunJob.h"
#include "cli/Engine.h"
#include "cli/RunProgress.h"
#include "core/PathRules.h"
#include "libraries/LibraryFiles.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"
#include "settings/Options.h"
#include "settings/ParameterFile.h"

#include <iostream>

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
    updateHistory(choices);

    EngineScope engine(line.has("process-per-workbook"));
    RunProgress progress(out, &out == &std::cout && isatty(STDOUT_FILENO));
    out << RunMessages::Started << '\n';
    out.flush();
    try {
        ExecuteRun(plan, progress);
    } catch (const RunFailure& failure) {
        progress.finish();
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
          {"process-per-workbook", "", "start a new office process for every workbook"}}},
        runRun};
    return command;
}

} // namespace zarododi::cli
