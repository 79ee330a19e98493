/*
 * Carries out the copy, move, delete and create operations behind the scripting objects. A source
 * is first resolved by sources into a complete list of paths; then, for each one, targetOf picks
 * the destination, the checks run and the work is done. Because the list is complete before
 * anything changes, the operation does not disturb its own search. The first failure throws and
 * ends the operation, and entries already handled stay as they are.
 */
#include "engines/libreoffice/windowsobjects/FileOperations.h"

#include "engines/libreoffice/windowsobjects/FileFacts.h"
#include "engines/libreoffice/windowsobjects/FilePathParts.h"
#include "engines/libreoffice/windowsobjects/ScriptingErrors.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zarododi::windowsobjects {

namespace fs = std::filesystem;

namespace {

// The files or folders a source names: itself, or the entries of its folder its wildcards match.
std::vector<fs::path> sources(const std::string& source, EntryKind kind)
{
    // The error for finding nothing, used both for a plain name and for a pattern without matches.
    const VbaError none = kind == EntryKind::Files ? FileNotFound : PathNotFound;
    const fs::path path = LocalPath(source);
    std::error_code ec;
    if (!HasWildcards(source)) {
        const bool found = kind == EntryKind::Files ? fs::is_regular_file(path, ec) : fs::is_directory(path, ec);
        if (!found)
            throw ScriptingFailure(none);
        return {path};
    }
    // A pattern such as "*.txt" has no parent path and is searched for in the current folder.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The folder itself is missing here, so the error is PathNotFound even when files were wanted.
    if (!fs::is_directory(folder, ec))
        throw ScriptingFailure(PathNotFound);
    std::vector<fs::path> matching;
    const std::string pattern = FileNamePart(source);
    for (const fs::path& entry : FolderEntries(folder, kind))
        if (MatchesWildcards(entry.filename().string(), pattern))
            matching.push_back(entry);
    if (matching.empty())
        throw ScriptingFailure(none);
    return matching;
}

// Where a source goes: into the destination folder (which must exist) or to the destination itself.
fs::path targetOf(const fs::path& from, const std::string& source, const std::string& destination)
{
    const fs::path to = LocalPath(destination);
    std::error_code ec;
    // A pattern may name several entries, so its destination has to be a folder. "a*.txt" copied
    // to "/out" goes to "/out/ab.txt", while "ab.txt" copied to "/out" targets "/out" itself.
    const bool into = HasWildcards(source) || (!destination.empty() && IsPathSeparator(destination.back()));
    if (!into)
        return to;
    if (!fs::is_directory(to, ec))
        throw ScriptingFailure(PathNotFound);
    return to / from.filename();
}

void needParentFolder(const fs::path& target)
{
    std::error_code ec;
    // A bare name like "b.txt" has an empty parent path, which stands for the current folder.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(parent, ec))
        throw ScriptingFailure(PathNotFound);
}

// Looks at the entry itself without following links, so links and folders are never read-only
// here, nor is an entry whose status cannot be read.
bool isReadOnly(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Whether `inner` is `outer` or lies inside it.
bool within(const fs::path& inner, const fs::path& outer)
{
    // The added slash makes whole names compare: "/a/bc/" does not start with "/a/b/", though
    // "/a/bc" starts with "/a/b". A folder counts as within itself.
    const std::string a = MacroPath(inner) + "/", b = MacroPath(outer) + "/";
    return a.compare(0, b.size(), b) == 0;
}

void copyOneFile(const fs::path& from, const fs::path& to, bool overwrite)
{
    std::error_code ec;
    const fs::file_status target = fs::status(to, ec);
    if (fs::is_directory(target))
        throw ScriptingFailure(PermissionDenied);
    if (fs::exists(target)) {
        if (!overwrite)
            throw ScriptingFailure(FileAlreadyExists);
        // Overwriting does not extend to a read-only target, nor to the source file itself reached
        // by another path or a link.
        if (isReadOnly(to) || fs::equivalent(from, to, ec))
            throw ScriptingFailure(PermissionDenied);
    }
    needParentFolder(to);
    // The option is needed because copy_file otherwise fails on an existing target; whether
    // replacing is allowed was settled above.
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
        throw ScriptingFailure(PermissionDenied);
}

// Copies what the folder holds into `to`, which exists.
void copyFolderContents(const fs::path& from, const fs::path& to, bool overwrite)
{
    std::error_code ec;
    // The folder is read to its end first, so a reading error stops this level before anything in
    // it is copied.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec)
        throw ScriptingFailure(PermissionDenied);
    for (const fs::directory_entry& entry : entries) {
        const fs::path target = to / entry.path().filename();
        // Does not follow links, which lets the link branch come before the folder and file
        // branches.
        const fs::file_status status = entry.symlink_status(ec);
        if (fs::is_symlink(status)) {
            // a link is copied as the link: a copy never reaches outside the folder it copies
            if (fs::exists(fs::symlink_status(target, ec))) {
                // Overwriting may replace a file or a link by the new link, but not a real folder.
                if (!overwrite || fs::is_directory(fs::symlink_status(target, ec)))
                    throw ScriptingFailure(FileAlreadyExists);
                fs::remove(target, ec);
            }
            fs::copy_symlink(entry.path(), target, ec);
            if (ec)
                throw ScriptingFailure(PermissionDenied);
        } else if (fs::is_directory(status)) {
            // A file in the place of a folder is an error even with overwrite.
            if (fs::exists(target, ec) && !fs::is_directory(target, ec))
                throw ScriptingFailure(FileAlreadyExists);
            // Reports no error if the folder already exists, so its contents are merged with those
            // copied.
            fs::create_directory(target, ec);
            if (ec)
                throw ScriptingFailure(PermissionDenied);
            copyFolderContents(entry.path(), target, overwrite);
        } else if (fs::is_regular_file(status)) {
            if (fs::is_directory(target, ec))
                throw ScriptingFailure(FileAlreadyExists);
            copyOneFile(entry.path(), target, overwrite);
        }
    }
}

// Renames, or copies and deletes across file systems.
void moveEntry(const fs::path& from, const fs::path& to, bool folder)
{
    // Callers must first make sure the target is free, since rename can replace an existing file.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return;
    // Only a move between file systems falls back to copying; other errors end the move.
    if (ec != std::errc::cross_device_link)
        throw ScriptingFailure(PermissionDenied);
    if (folder) {
        fs::create_directory(to, ec);
        if (ec)
            throw ScriptingFailure(PermissionDenied);
        copyFolderContents(from, to, false);
    } else if (!fs::copy_file(from, to, ec)) {
        throw ScriptingFailure(PermissionDenied);
    }
    // Runs only after the copy went through: a failure there throws earlier and leaves the source
    // in place.
    fs::remove_all(from, ec);
    if (ec)
        throw ScriptingFailure(PermissionDenied);
}

// Searches at any depth and stops at the first read-only file.
bool holdsReadOnlyFile(const fs::path& folder)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isReadOnly(it->path()))
            return true;
    return false;
}

} // namespace

void CopyFiles(const std::string& source, const std::string& destination, bool overwrite)
{
    for (const fs::path& from : sources(source, EntryKind::Files))
        copyOneFile(from, targetOf(from, source, destination), overwrite);
}

void MoveFiles(const std::string& source, const std::string& destination)
{
    for (const fs::path& from : sources(source, EntryKind::Files)) {
        const fs::path to = targetOf(from, source, destination);
        std::error_code ec;
        // A link counts as an existing target even if what it points to is missing. Unlike
        // copying, moving has no overwrite choice.
        if (fs::exists(fs::symlink_status(to, ec)))
            throw ScriptingFailure(FileAlreadyExists);
        needParentFolder(to);
        moveEntry(from, to, false);
    }
}

void DeleteFiles(const std::string& source, bool force)
{
    for (const fs::path& file : sources(source, EntryKind::Files)) {
        // On POSIX systems deleting depends on the folder's permissions, not the file's, so this
        // test is what makes the ReadOnly attribute protect a file.
        if (!force && isReadOnly(file))
            throw ScriptingFailure(PermissionDenied);
        std::error_code ec;
        // remove also returns false for a file that has vanished since it was listed, which ends
        // in the same error.
        if (!fs::remove(file, ec))
            throw ScriptingFailure(PermissionDenied);
    }
}

void CopyFolders(const std::string& source, const std::string& destination, bool overwrite)
{
    for (const fs::path& from : sources(source, EntryKind::Folders)) {
        const fs::path to = targetOf(from, source, destination);
        std::error_code ec;
        // Copying "/a" to "/a/b" would put the copy inside what is being copied.
        if (within(to, from))
            throw ScriptingFailure(PermissionDenied);
        if (fs::exists(to, ec) && !fs::is_directory(to, ec))
            throw ScriptingFailure(FileAlreadyExists);
        // An existing target folder is kept and filled; only a missing one is created, and its
        // parent has to exist.
        if (!fs::exists(to, ec)) {
            needParentFolder(to);
            fs::create_directory(to, ec);
            if (ec)
                throw ScriptingFailure(PermissionDenied);
        }
        copyFolderContents(from, to, overwrite);
    }
}

void MoveFolders(const std::string& source, const std::string& destination)
{
    for (const fs::path& from : sources(source, EntryKind::Folders)) {
        const fs::path to = targetOf(from, source, destination);
        std::error_code ec;
        // An existing folder is refused and not merged into. As this comes before the within test,
        // moving a folder onto itself reports FileAlreadyExists.
        if (fs::exists(fs::symlink_status(to, ec)))
            throw ScriptingFailure(FileAlreadyExists);
        if (within(to, from))
            throw ScriptingFailure(PermissionDenied);
        needParentFolder(to);
        moveEntry(from, to, true);
    }
}

void DeleteFolders(const std::string& source, bool force)
{
    for (const fs::path& folder : sources(source, EntryKind::Folders)) {
        // Tested before anything is removed, so one read-only file found inside keeps the whole
        // folder.
        if (!force && holdsReadOnlyFile(folder))
            throw ScriptingFailure(PermissionDenied);
        std::error_code ec;
        // a link inside is deleted as the link: nothing outside the folder is touched
        fs::remove_all(folder, ec);
        if (ec)
            throw ScriptingFailure(PermissionDenied);
    }
}

void MakeFolder(const std::string& path)
{
    const fs::path folder = LocalPath(path);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder, ec)))
        throw ScriptingFailure(FileAlreadyExists);
    needParentFolder(folder);
    // Creates a single level. The result is false also if the folder appeared after the test
    // above, so success means this call made it.
    if (!fs::create_directory(folder, ec))
        throw ScriptingFailure(PermissionDenied);
}

} // namespace zarododi::windowsobjects
