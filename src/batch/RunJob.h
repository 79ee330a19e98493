#pragma once

#include "batch/RunExecution.h"
#include "batch/RunPlan.h"
#include "core/Error.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zarododi {

// The choices a run reads, as the window or the command line gives them.
struct RunChoices
{
    std::string library;    // library reference (library reference rule)
    std::string macro;      // macro name
    std::string parameters; // parameter string, passed on unchanged
    bool folderMode = true;
    std::string source; // workbook file (file mode) or source folder (folder mode)
    std::string target; // target file (file mode) or target folder (folder mode)
    bool includeSubfolders = false;
    bool enableXls = true;
    bool enableXlsx = true;
};

// The control a validation failure points at.
enum class RunField { Library, Macro, Source, Target };

// A choice that fails validation: the message to show and the control that gets the focus.
class ValidationError : public Error
{
public:
    ValidationError(const std::string& message, RunField field) : Error(message), field_(field) {}
    RunField field() const { return field_; }

private:
    RunField field_;
};

// The messages of the run's validation, in the order they are checked.
namespace RunMessages {
inline constexpr const char* LibraryNotFound = "Library not found";
inline constexpr const char* MacrosNotFound = "Macros not found";
inline constexpr const char* SourceFileNotFound = "Source file not found";
inline constexpr const char* TargetFileMissing = "Please specify target file";
inline constexpr const char* SourceFolderNotFound = "Source folder not found";
inline constexpr const char* TargetFolderMissing = "Please specify target folder";
inline constexpr const char* Started = "Process is started. Please wait ...";
inline constexpr const char* Finished = "OK! Process successfully finished.";
} // namespace RunMessages

// Keeps the entries whose last four characters are ".xls" (enableXls) or "xlsx" (enableXlsx), exactly,
// letter case included; order kept.
void FilterWorkbookExtensions(std::vector<std::string>& files, bool enableXls, bool enableXlsx);

// Validates the choices in the fixed order and, in folder mode, collects and filters the workbooks and maps
// each to its target path. Raises ValidationError; touches no file.
RunPlan PrepareRun(const RunChoices& choices, const std::string& libraryFolder);

// A history box: its shown text and its list.
struct HistoryBox
{
    const std::string& text;
    std::vector<std::string>& list;
};

// History update of one box: when the text is not empty, removes the first entry equal to it without regard
// to letter case and inserts the text at the top. The shown text is not changed.
void AddItemToHistory(std::vector<std::string>& list, const std::string& text);

// History update of the boxes in the order given (parameters box, source box, target box).
void AddItemToComboBoxes(std::initializer_list<HistoryBox> boxes);

// The history update of a run made on the list files of the data folder (created when missing), under its
// settings lock, so that runs at once lose none of each other's entries. Raises the list files' errors.
void AddRunToHistoryFiles(const RunChoices& choices);

} // namespace zarododi
