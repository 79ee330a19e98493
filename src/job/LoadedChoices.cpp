/*
 * Builds a run's choices in layers, a later one laid over an earlier one: defaults, options, then
 * the parameter file. ChoicesWithoutWindow loads the file, overlays it through ApplyLoadedChoices
 * and matches the library name to the folder's workbooks last. Texts replace a choice only when
 * not empty, while the switches replace it every time.
 */
#include "job/LoadedChoices.h"

#include "core/PathRules.h"
#include "core/ValidationError.h"
#include "job/ParameterFile.h"
#include "job/RunMessages.h"
#include "libraries/LibraryFiles.h"

#include <algorithm>

namespace zarododi {

namespace {

// An empty loaded text leaves the earlier choice standing, so a file cannot clear a choice.
void takeText(std::string& choice, const std::string& loaded)
{
    if (!loaded.empty())
        choice = loaded;
}

} // namespace

std::optional<std::string> LibraryFolderWorkbook(const std::string& library,
                                                 const std::vector<std::string>& libraryWorkbooks)
{
    // Where the folder holds names that differ in letter case alone, the one written exactly so is meant.
    if (std::find(libraryWorkbooks.begin(), libraryWorkbooks.end(), library) != libraryWorkbooks.end())
        return library;
    // Reached only without an exact match: "TOOLS.xla" finds whichever of "Tools.xla" and
    // "tools.xla" is listed first.
    const auto found = std::find_if(libraryWorkbooks.begin(), libraryWorkbooks.end(),
                                    [&](const std::string& name) { return SameTextIgnoringCase(name, library); });
    if (found == libraryWorkbooks.end())
        return std::nullopt;
    return *found;
}

std::string LibraryNamedByFile(const std::string& library, const std::vector<std::string>& libraryWorkbooks)
{
    return LibraryFolderWorkbook(library, libraryWorkbooks).value_or(library);
}

void ApplyLoadedChoices(RunChoices& choices, const RunChoices& loaded)
{
    takeText(choices.parameters, loaded.parameters);
    takeText(choices.source, loaded.source);
    takeText(choices.target, loaded.target);
    // A bool has no empty state, so a key absent from the file still overrides: EnableXLS then
    // loads as true and replaces an option of false.
    choices.includeSubfolders = loaded.includeSubfolders;
    choices.enableXls = loaded.enableXls;
    choices.enableXlsx = loaded.enableXlsx;
}

RunChoices ChoicesWithoutWindow(const Options& options, const std::optional<std::string>& parameterFile,
                                const std::string& libraryFolder)
{
    RunChoices choices;
    choices.library = DefaultLibraryName;
    choices.enableXls = options.enableXls;
    choices.enableXlsx = options.enableXlsx;
    if (!parameterFile)
        return choices;

    // LoadParametersFromFile accepts a missing file, so without this check a mistyped name would
    // pass unnoticed as an empty file.
    if (!FileExists(*parameterFile))
        throw ValidationError(RunMessages::ParameterFileNotFound + *parameterFile, RunField::Source);
    const RunChoices loaded = LoadParametersFromFile(*parameterFile).choices;
    takeText(choices.library, loaded.library);
    takeText(choices.macro, loaded.macro);
    ApplyLoadedChoices(choices, loaded);
    // Done after the overlay, so the default name is matched to the folder as well when the file
    // names no library.
    choices.library = LibraryNamedByFile(choices.library, ListLibraryFiles(libraryFolder));
    return choices;
}

} // namespace zarododi
