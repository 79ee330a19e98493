#include "job/PrepareRun.h"

#include "automation/MacroArguments.h"
#include "core/CollectFiles.h"
#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "job/RunMessages.h"

namespace zarododi {

namespace {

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
    const auto replaced = SourcesReplacedByResults(items);
    std::vector<bool> placed(items.size(), false);
    std::vector<WorkItem> ordered;
    ordered.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::vector<std::size_t> chain; // i, the workbook its result replaces, the one that one's replaces, ...
        for (std::size_t k = i; !placed[k];) {
            placed[k] = true;
            chain.push_back(k);
            if (!replaced[k])
                break;
            k = *replaced[k];
        }
        for (auto k = chain.rbegin(); k != chain.rend(); ++k)
            ordered.push_back(std::move(items[*k]));
    }
    items = std::move(ordered);
}

} // namespace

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
    if (choices.parameters.find_first_of("\r\n") != std::string::npos)
        throw ValidationError(RunMessages::ParametersWithLineBreak, RunField::Parameters);
    CheckMacroArgumentCount(choices.parameters);
    plan.macro = choices.macro;
    plan.parameters = choices.parameters;
    plan.arguments = ParseMacroArguments(choices.parameters);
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

    std::vector<std::string> files = CollectFiles(sourceFolder, WorkbookMask, choices.includeSubfolders);
    FilterWorkbookExtensions(files, choices.enableXls, choices.enableXlsx);
    // A target folder inside the source tree holds results, not sources: an earlier run's would run again.
    if (FolderInside(sourceFolder, targetFolder))
        std::erase_if(files, [&](const std::string& file) { return FolderInside(targetFolder, file).has_value(); });
    plan.items.reserve(files.size());
    for (auto& file : files) {
        std::string target = targetFolder + file.substr(sourceFolder.size());
        plan.items.push_back({std::move(file), std::move(target)});
    }
    processOverwrittenSourcesFirst(plan.items);
    return plan;
}

} // namespace zarododi
