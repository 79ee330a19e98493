#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace zarododi {

// What a FIFO, device or socket is called where it is refused: such a file is never opened to be read (reading one
// may wait for ever or never end).
inline constexpr const char* NotRegularFileWords = "not a regular file (a FIFO, device or socket)";

// True for an existing FIFO, device or socket, links followed (a folder or a regular file is none).
bool IsStreamOrDevice(const std::string& path);

// Why a file is not read whole, beside the system's errors.
enum class WholeFileError { NotRegular = 1, TooLarge };
const std::error_category& WholeFileCategory();
std::error_code make_error_code(WholeFileError error);

// The most a file read whole may hold.
inline constexpr std::uintmax_t WholeFileLimit = std::uintmax_t(2) << 30;

// Reads a whole file as bytes. Returns the system's error when the file cannot be opened or read (a missing file
// gives std::errc::no_such_file_or_directory, a folder std::errc::is_a_directory), WholeFileError::NotRegular for
// a FIFO, device or socket, which is not even opened (reading one could wait for ever or never end), and
// WholeFileError::TooLarge for a file beyond WholeFileLimit; contents is left empty then.
std::error_code ReadWholeFile(const std::string& path, std::string& contents);

// Writes a file that nobody else sees yet (a temporary file before it is renamed into its place) over, and flushes
// it to disk. Returns the system's error on failure.
std::error_code OverwriteUnpublishedFile(const std::string& path, const std::string& contents);

// Replaces a file with new contents: the bytes go to a temporary file in the same folder, which is then put in the
// old file's place by PublishWrittenFile, so a failed write never leaves a truncated file behind. An existing file
// that may not be written (read-only, locked) is refused as the direct write would be, and a symbolic link is
// followed so that the link stays. Returns the system's error on failure.
std::error_code ReplaceWholeFile(const std::string& path, const std::string& contents);

// Puts a file written beside its target (in the same folder) in the target's place, the one way every file of the
// program is replaced: flushes it to disk, so that a crash of the machine cannot leave an empty target; gives it
// the permissions of the file it replaces (a new target those of a file created now); renames it over the target;
// and flushes the rename to disk. Returns the system's error on failure, with the target as it was and the
// temporary file left to the caller.
std::error_code PublishWrittenFile(const std::string& temporary, const std::string& target);

} // namespace zarododi

template <> struct std::is_error_code_enum<zarododi::WholeFileError> : std::true_type
{
};
