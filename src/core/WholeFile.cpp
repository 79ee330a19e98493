/*
 * Reads and writes files in one piece and reports failures as error codes. ReplaceWholeFile writes
 * a temporary file beside the target and hands it to PublishWrittenFile, which flushes it to disk
 * and renames it over the target, so a failed write leaves the old contents in place.
 * OverwriteUnpublishedFile writes directly and gives no such protection. The helpers take their
 * errors from errno, so lastError has to run before another library call can change it.
 */
#include "core/WholeFile.h"

#include "core/PathRules.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#endif

namespace zarododi {

namespace fs = std::filesystem;

namespace {

// The fallback is used when a call failed without setting errno; a code of 0 would read as
// success.
std::error_code lastError(int fallback = EIO)
{
    return std::error_code(errno != 0 ? errno : fallback, std::generic_category());
}

std::FILE* openFile(const fs::path& path, const char* mode)
{
    // Clears what an earlier call left, so that lastError cannot report a stale cause for this
    // open.
    errno = 0;
#ifdef _WIN32
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool flushToDisk(std::FILE* file)
{
    // The stdio buffer must reach the system first, since the sync below covers only what the
    // system already holds.
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

#ifndef _WIN32
// The permissions a file created now gets: those of open's 0666 less the process's umask (read without changing
// it, which would race with other threads).
fs::perms permissionsOfNewFile()
{
    // Used when the status file or its "Umask:" line is not available; it gives 0666 & ~022 =
    // 0644.
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) {
            // The text after "Umask:" is octal with leading white space, which stoul skips: "0027"
            // gives permissions of 0640.
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    return static_cast<fs::perms>(0666 & ~mask);
}
#endif

// Creates a new, empty file in the folder of target under a name no other file has.
std::FILE* createTemporaryBeside(const fs::path& target, fs::path& temporary, std::error_code& error)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A short name of its own, so that a long target name cannot make it too long.
        temporary = target.parent_path() / (".zarododi-" + std::to_string(random() % 100000000u) + ".tmp");
        // "x" makes the open fail if the name exists, so another process's file is never emptied.
        // After a retry, error still holds the earlier collision even on success; the caller must
        // go by the pointer.
        if (std::FILE* file = openFile(temporary, "wbx"))
            return file;
        error = lastError();
        // Only a taken name is worth another try; a missing folder or a denied permission would
        // fail the same way each time. After 100 collisions the caller gets null with file_exists.
        if (error != std::errc::file_exists)
            return nullptr;
    }
    return nullptr;
}

} // namespace

bool IsStreamOrDevice(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(path), error);
    // True for a pipe or a device, also when reached through a link. A missing path or a failed
    // query gives false.
    return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

const std::error_category& WholeFileCategory()
{
    struct Category final : std::error_category
    {
        const char* name() const noexcept override { return "whole file"; }
        std::string message(int error) const override
        {
            switch (static_cast<WholeFileError>(error)) {
            case WholeFileError::NotRegular: {
                std::string words = NotRegularFileWords;
                words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
                return words;
            }
            case WholeFileError::TooLarge:
                // Shifting by 20 turns bytes into MiB: 67108864 would show as 64.
                return "Larger than " + std::to_string(WholeFileLimit >> 20) + " MiB";
            }
            return "unknown error";
        }
    };
    // Error categories are compared by address, so all codes must share this one object.
    static const Category category;
    return category;
}

// Lets ReadWholeFile return a WholeFileError where a std::error_code is expected.
std::error_code make_error_code(WholeFileError error)
{
    return {static_cast<int>(error), WholeFileCategory()};
}

std::error_code ReadWholeFile(const std::string& path, std::string& contents)
{
    // Cleared before any check, so no early return leaves the caller with old contents.
    contents.clear();
    std::error_code statusError;
    const fs::file_status status = fs::status(PathFromUtf8(path), statusError);
    if (!statusError && fs::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory);
    // Tested before the open, because opening a pipe can block until something writes to it.
    if (IsStreamOrDevice(path))
        return WholeFileError::NotRegular;
    std::error_code sizeError;
    // A file of exactly the limit is still read. If the size cannot be told, the open below goes
    // ahead and reports its own error.
    if (const auto size = fs::file_size(PathFromUtf8(path), sizeError); !sizeError && size > WholeFileLimit)
        return WholeFileError::TooLarge;
    std::FILE* file = openFile(PathFromUtf8(path), "rb");
    if (!file)
        return lastError(ENOENT);
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, count);
    std::error_code error;
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. A partly
    // read file is dropped rather than returned as if it were whole.
    if (std::ferror(file)) {
        error = lastError();
        contents.clear();
    }
    std::fclose(file);
    return error;
}

// Opening with "wb" empties the file at once, so a failure later on leaves it empty or incomplete.
// Use it only for a file whose old contents nobody needs.
std::error_code OverwriteUnpublishedFile(const std::string& path, const std::string& contents)
{
    std::FILE* file = openFile(PathFromUtf8(path), "wb");
    if (!file)
        return lastError(EACCES);
    bool written = contents.empty() || std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    written = written && flushToDisk(file);
    std::error_code error;
    if (!written)
        error = lastError();
    // Closing can still report a write failure, but it must not replace an earlier error, which is
    // nearer the cause.
    if (std::fclose(file) != 0 && written)
        error = lastError();
    return error;
}

std::error_code ReplaceWholeFile(const std::string& path, const std::string& contents)
{
    std::error_code error;
    fs::path target = PathFromUtf8(path);
    // Renaming onto a link would replace the link itself, so the file it leads to becomes the
    // target. If the link cannot be resolved, the link's own path is kept.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        fs::path resolved = fs::canonical(target, error);
        if (!error)
            target = resolved;
    }
    error.clear();

    fs::file_status existing = fs::status(target, error);
    if (fs::exists(existing)) {
        if (fs::is_directory(existing))
            return std::make_error_code(std::errc::is_a_directory);
        // Opening for update changes nothing, but fails where a direct write would: a read-only or locked file.
        std::FILE* probe = openFile(target, "r+b");
        if (!probe)
            return lastError(EACCES);
        std::fclose(probe);
    }

    fs::path temporary;
    error.clear();
    std::FILE* file = createTemporaryBeside(target, temporary, error);
    if (!file)
        return error ? error : std::make_error_code(std::errc::file_exists);

    bool written = contents.empty() || std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    if (!written)
        error = lastError();
    // The buffered bytes may be written only at the close, so its failure counts as a failed write
    // and stops the publishing.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = lastError();
    }
    if (written)
        error = PublishWrittenFile(Utf8FromPath(temporary), Utf8FromPath(target));
    if (!written || error) {
        // Removal reports into a separate code, so that the error returned is the one that caused
        // it.
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

// Expects a finished, closed temporary file on the target's file system, since a rename cannot
// cross to another. On failure the temporary file is left for the caller to remove, as
// ReplaceWholeFile does.
std::error_code PublishWrittenFile(const std::string& temporary, const std::string& target)
{
    const fs::path from = PathFromUtf8(temporary);
    const fs::path to = PathFromUtf8(target);
    // On disk before it replaces the old file. A full disk may show only here.
    std::FILE* file = openFile(from, "r+b");
    if (!file)
        return lastError(EACCES);
    const bool flushed = flushToDisk(file);
    std::error_code error;
    // Read before fclose, which could change errno.
    if (!flushed)
        error = lastError();
    std::fclose(file);
    if (error)
        return error;

#ifndef _WIN32
    std::error_code ignored;
    const fs::file_status existing = fs::status(to, ignored);
    // Set before the rename, so the target does not appear under its name with the temporary
    // file's permissions. It keeps the old file's permissions if there is one; a failure to set
    // them does not stop the replacement.
    fs::permissions(from, fs::exists(existing) ? existing.permissions() : permissionsOfNewFile(), ignored);
#endif
    // On POSIX systems the rename is atomic: another process opening the target finds either the
    // old file or the new one, not a mixture.
    fs::rename(from, to, error);
    if (error)
        return error;
#ifndef _WIN32
    // The rename itself on disk; a failure here loses nothing already written.
    const int folder =
        ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    return {};
}

} // namespace zarododi
