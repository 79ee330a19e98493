#pragma once

namespace zarododi {

// The messages of a run: those of its validation in the order they are checked, then its start and its end, then
// its notices.
namespace RunMessages {
inline constexpr const char* ParameterFileNotFound = "Parameter file not found: "; // and the file's name
inline constexpr const char* LibraryNotFound = "Library not found";
inline constexpr const char* MacrosNotFound = "Macros not found";
inline constexpr const char* ParametersWithLineBreak =
    "The parameter string cannot hold a line break (a parameter file and the history keep one line of it)";
inline constexpr const char* SourceFileNotFound = "Source file not found";
inline constexpr const char* TargetFileMissing = "Please specify target file";
inline constexpr const char* SourceFolderNotFound = "Source folder not found";
inline constexpr const char* TargetFolderMissing = "Please specify target folder";
inline constexpr const char* Started = "Process is started. Please wait ...";
inline constexpr const char* Finished = "OK! Process successfully finished.";
inline constexpr const char* HistoryNotSaved = "Warning: the history lists were not saved: "; // and the reason
} // namespace RunMessages

} // namespace zarododi
