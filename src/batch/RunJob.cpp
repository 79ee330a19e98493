#include "batch/RunJob.h"

#include "automation/RunMacroOnWorkbook.h"
#include "batch/ParallelRun.h"
#include "core/CollectFiles.h"
#include "core/PathRules.h"
#include "settings/DataFolder.h"
#include "settings/HistoryLists.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace zarododi {

namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The list is complete before the first workbook, so a result must never be taken up by the run. With the
// target folder inside the source folder (or the other way round) a result can land on a workbook that is
// still waiting in the list; it would then be lost unprocessed and the result processed a second time in its
// place. Such a workbook moves in front of the one whose result would replace it; a workbook saved over
// itself (target folder = source folder) stays where it is. Nested folders cannot make the moves circular,
// since each step of such a chain goes one folder level further.
void processOverwrittenSourcesFirst(std::vector<WorkItem>& items)
{
    std::unordered_map<std::string, std::size_t> sourceIndex;
    for (std::size_t i = 0; i < items.size(); ++i)
        sourceIndex.emplace(PathKey(items[i].source), i);

    std::vector<bool> placed(items.size(), false);
    std::vector<WorkItem> ordered;
    ordered.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::vector<std::size_t> chain; // i, the workbook its result replaces, the one that one's replaces, ...
        for (std::size_t k = i; !placed[k];) {
            placed[k] = true;
            chain.push_back(k);
            auto next = sourceIndex.find(PathKey(items[k].target));
            if (next == sourceIndex.end() || next->second == k)
                break;
            k = next->second;
        }
        for (auto k = chain.rbegin(); k != chain.rend(); ++k)
            ordered.push_back(std::move(items[*k]));
    }
    items = std::move(ordered);
}

} // namespace

const char* StatusWord(WorkbookStatus status)
{
    switch (status) {
    case WorkbookStatus::Done:
        return "done";
    case WorkbookStatus::Failed:
        return "failed";
    case WorkbookStatus::Skipped:
        return "skipped";
    case WorkbookStatus::Interrupted:
        break;
    }
    return "interrupted";
}

void FilterWorkbookExtensions(std::vector<std::string>& files, bool enableXls, bool enableXlsx)
{
    std::erase_if(files, [&](const std::string& file) {
        return !((enableXls && endsWith(file, ".xls")) || (enableXlsx && endsWith(file, "xlsx")));
    });
}

RunPlan PrepareRun(const RunChoices& choices, const std::string& libraryFolder)
{
    RunPlan plan;
    plan.libraryPath = ResolveLibraryReference(choices.library, libraryFolder);
    if (!FileExists(plan.libraryPath))
        throw ValidationError(RunMessages::LibraryNotFound, RunField::Library);
    if (choices.macro.empty())
        throw ValidationError(RunMessages::MacrosNotFound, RunField::Macro);
    plan.macro = choices.macro;
    plan.parameters = choices.parameters;
    plan.folderMode = choices.folderMode;

    if (!choices.folderMode) {
        if (!FileExists(choices.source))
            throw ValidationError(RunMessages::SourceFileNotFound, RunField::Source);
        if (choices.target.empty())
            throw ValidationError(RunMessages::TargetFileMissing, RunField::Target);
        plan.items.push_back({choices.source, choices.target});
        return plan;
    }

    if (!FolderExists(choices.source))
        throw ValidationError(RunMessages::SourceFolderNotFound, RunField::Source);
    if (choices.target.empty())
        throw ValidationError(RunMessages::TargetFolderMissing, RunField::Target);
    const std::string sourceFolder = WithTrailingDelimiter(choices.source);
    const std::string targetFolder = WithTrailingDelimiter(choices.target);

    std::vector<std::string> files;
    CollectFiles(sourceFolder, WorkbookMask, choices.includeSubfolders, files);
    FilterWorkbookExtensions(files, choices.enableXls, choices.enableXlsx);
    plan.items.reserve(files.size());
    for (auto& file : files) {
        std::string target = targetFolder + file.substr(sourceFolder.size());
        plan.items.push_back({std::move(file), std::move(target)});
    }
    processOverwrittenSourcesFirst(plan.items);
    return plan;
}

void MakeTargetFolder(const RunPlan& plan, const WorkItem& item)
{
    if (!plan.folderMode)
        return;
    std::error_code ignored;
    fs::create_directories(PathFromUtf8(DirectoryPart(item.target)), ignored);
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner)
{
    ExecuteRun(plan, observer, runner, RunSettings{});
}

void ExecuteRun(const RunPlan& plan, RunObserver& observer, const WorkbookRunner& runner, const RunSettings& settings)
{
    const WorkbookRunner& run = runner ? runner : WorkbookRunner(RunMacroOnWorkbook);
    // A stop request is watched by the reporting thread while a worker runs the workbooks.
    if (settings.jobs > 0 || settings.timeoutSeconds > 0 || settings.stop) {
        ExecuteRunOnWorkers(plan, observer, run, settings);
        return;
    }
    observer.runStarted(plan.items.size());
    std::vector<WorkbookFailure> failures;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const WorkItem& item = plan.items[i];
        MakeTargetFolder(plan, item);
        observer.workbookStarted(i, item);
        const auto started = std::chrono::steady_clock::now();
        const auto seconds = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        };
        try {
            run(item.source, item.target, plan.libraryPath, plan.macro, plan.parameters);
        } catch (const std::exception& failure) {
            observer.workbookEnded(i, item, {WorkbookStatus::Failed, failure.what(), seconds()});
            if (!settings.keepGoing) {
                for (std::size_t rest = i + 1; rest < plan.items.size(); ++rest)
                    observer.workbookEnded(rest, plan.items[rest],
                                           {WorkbookStatus::Interrupted, InterruptedMessages::AfterFailure, 0});
                throw RunFailure(failure.what(), item, i);
            }
            failures.push_back({i, item, failure.what()});
            observer.workbookFailed(i, item, failure.what());
            continue;
        }
        observer.workbookEnded(i, item, {WorkbookStatus::Done, {}, seconds()});
        observer.workbookFinished(i, item);
    }
    if (!failures.empty())
        throw RunFailure(failures, plan.items.size() - failures.size());
}

void AddItemToHistory(std::vector<std::string>& list, const std::string& text)
{
    if (text.empty())
        return;
    const std::string entry = text; // the text may be one of the list's own entries
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const std::string& item) { return SameTextIgnoringCase(item, entry); });
    if (found != list.end())
        list.erase(found);
    list.insert(list.begin(), entry);
}

void AddItemToComboBoxes(std::initializer_list<HistoryBox> boxes)
{
    for (const HistoryBox& box : boxes)
        AddItemToHistory(box.list, box.text);
}

void AddRunToHistoryFiles(const RunChoices& choices)
{
    CreateDataFolder();
    UpdateHistoryLists(GetDataFolder(), choices.folderMode, [&](HistoryLists& lists) {
        AddItemToComboBoxes(
            {{choices.parameters, lists.parameters}, {choices.source, lists.sources}, {choices.target, lists.targets}});
    });
}

} // namespace zarododi
