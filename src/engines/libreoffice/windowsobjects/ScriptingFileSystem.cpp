/*
 * Dispatches what a macro calls on the file system object: it checks the number of arguments,
 * converts them and passes them to the functions for paths, file operations and streams. call is
 * one chain of cases whose order matters. Members with their own argument rules come first, then
 * those that start with a path: first the ones that can take it as text, then, after LocalPath,
 * the ones that need a local file or folder. What reaches the end is OpenTextFile. Failures leave
 * as exceptions, which the base class raises in the macro.
 */
#include "engines/libreoffice/windowsobjects/ScriptingFileSystem.h"

#include "engines/libreoffice/windowsobjects/FileObjects.h"
#include "engines/libreoffice/windowsobjects/FileOperations.h"
#include "engines/libreoffice/windowsobjects/FilePathParts.h"
#include "engines/libreoffice/windowsobjects/TextStream.h"
#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace zarododi::windowsobjects {

namespace fs = std::filesystem;

namespace {

// The Tristate of a text file's format: -1 Unicode, 0 ASCII, -2 the system default (ASCII).
bool unicodeFormat(const Arguments& arguments, sal_Int32 index)
{
    // An omitted format gives false, as do 0 and -2; only -1 selects Unicode.
    return arguments.has(index) && LongOf(arguments.at(index)) == -1;
}

std::string textArgument(const Arguments& arguments, sal_Int32 index)
{
    // An argument need not be a string: the number 2024 names "2024", and a missing argument gives
    // an empty text.
    return Utf8Of(TextOf(arguments.at(index)));
}

// FileExists and FolderExists: a Windows drive's path exists on no drive of this system.
bool exists(const std::string& path, bool folder)
{
    // Answered before LocalPath, which would throw error 76 where the macro expects False.
    if (IsWindowsDrivePath(path))
        return false;
    std::error_code ec;
    const fs::path local = LocalPath(path);
    // With the error code a path that cannot be examined gives False instead of an exception.
    return folder ? fs::is_directory(local, ec) : fs::is_regular_file(local, ec);
}

// GetTempName: "rad" and five hexadecimal digits, ".tmp".
std::string temporaryName()
{
    static std::mt19937 generator{std::random_device{}()};
    char name[16];
    // The mask keeps 20 bits, exactly five hexadecimal digits, so the name has 12 characters and
    // fits the buffer with its ending null. Only a name is made: no file is created, and none is
    // looked for.
    std::snprintf(name, sizeof name, "rad%05X.tmp", static_cast<unsigned>(generator() & 0xFFFFF));
    return name;
}

fs::path temporaryFolder()
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // A failed lookup falls back to "/tmp", so GetSpecialFolder(2) still has a folder to return.
    return ec ? fs::path("/tmp") : folder;
}

[[noreturn]] void refuse(const char* member, const char* reason)
{
    // Refusal marks the failure, which makes the base class add the calling procedure to the text.
    throw Refusal(std::string("FileSystemObject.") + member, reason);
}

} // namespace

std::vector<const char*> ScriptingFileSystem::methods() const
{
    // A name added here needs a branch in call; without one it would run as OpenTextFile.
    return {"BuildPath",
            "GetBaseName",
            "GetExtensionName",
            "GetFileName",
            "GetParentFolderName",
            "GetDriveName",
            "GetAbsolutePathName",
            "GetTempName",
            "FileExists",
            "FolderExists",
            "CopyFile",
            "MoveFile",
            "DeleteFile",
            "CopyFolder",
            "MoveFolder",
            "DeleteFolder",
            "CreateFolder",
            "OpenTextFile",
            "CreateTextFile",
            "GetFile",
            "GetFolder",
            "GetSpecialFolder",
            "DriveExists",
            "GetDrive",
            "GetStandardStream"};
}

Any ScriptingFileSystem::read(const rtl::OUString&)
{
    // The name is not looked at: reading any property ends in this refusal.
    refuse("Drives", "this system has no drives");
}

void ScriptingFileSystem::write(const rtl::OUString&, const Any&)
{
    Fail(WrongArguments);
}

Any ScriptingFileSystem::call(const rtl::OUString& method, const Arguments& arguments)
{
    if (SameName(method, "GetTempName")) {
        arguments.expect(0, 0);
        return Any(TextFromUtf8(temporaryName()));
    }
    // Refused before the arguments are counted, so the macro gets the reason whatever it passed.
    if (SameName(method, "DriveExists") || SameName(method, "GetDrive"))
        refuse(SameName(method, "GetDrive") ? "GetDrive" : "DriveExists", "this system has no drives");
    if (SameName(method, "GetStandardStream"))
        refuse("GetStandardStream", "a macro in the office has no console");
    if (SameName(method, "GetSpecialFolder")) {
        arguments.expect(1, 1);
        const sal_Int32 folder = LongOf(arguments.at(0));
        // 2 is the temporary folder, the only special folder with a counterpart here. 0 and 1 are
        // valid in Windows and are refused with a reason, while other numbers fail with error 5.
        if (folder == 2)
            return FolderObject(temporaryFolder());
        if (folder == 0 || folder == 1)
            refuse("GetSpecialFolder", "this system has no Windows or System folder");
        Fail(InvalidProcedureCall);
    }
    if (SameName(method, "BuildPath")) {
        arguments.expect(2, 2);
        return Any(TextFromUtf8(JoinPath(textArgument(arguments, 0), textArgument(arguments, 1))));
    }
    if (SameName(method, "CopyFile") || SameName(method, "CopyFolder")) {
        arguments.expect(2, 3);
        // Overwriting is the default, so only an argument that converts to False protects existing
        // files.
        const bool overwrite = !arguments.has(2) || BooleanOf(arguments.at(2));
        if (SameName(method, "CopyFile"))
            CopyFiles(textArgument(arguments, 0), textArgument(arguments, 1), overwrite);
        else
            CopyFolders(textArgument(arguments, 0), textArgument(arguments, 1), overwrite);
        return {};
    }
    if (SameName(method, "MoveFile") || SameName(method, "MoveFolder")) {
        arguments.expect(2, 2);
        if (SameName(method, "MoveFile"))
            MoveFiles(textArgument(arguments, 0), textArgument(arguments, 1));
        else
            MoveFolders(textArgument(arguments, 0), textArgument(arguments, 1));
        return {};
    }
    if (SameName(method, "DeleteFile") || SameName(method, "DeleteFolder")) {
        arguments.expect(1, 2);
        // Unlike overwrite above, force is off when omitted, so a read-only file stops the
        // deletion with error 70.
        const bool force = arguments.has(1) && BooleanOf(arguments.at(1));
        if (SameName(method, "DeleteFile"))
            DeleteFiles(textArgument(arguments, 0), force);
        else
            DeleteFolders(textArgument(arguments, 0), force);
        return {};
    }
    // The members left all take a path as their first argument; the upper limit is that of
    // OpenTextFile, which takes four.
    arguments.expect(1, 4);
    const std::string text = textArgument(arguments, 0);
    if (SameName(method, "GetBaseName"))
        return Any(TextFromUtf8(BaseNamePart(text)));
    if (SameName(method, "GetExtensionName"))
        return Any(TextFromUtf8(ExtensionPart(text)));
    if (SameName(method, "GetFileName"))
        return Any(TextFromUtf8(FileNamePart(text)));
    if (SameName(method, "GetParentFolderName"))
        return Any(TextFromUtf8(ParentFolderPart(text)));
    // "C:\data" gives "C:". Reading text[1] is valid because IsWindowsDrivePath holds only for
    // texts of at least two characters.
    if (SameName(method, "GetDriveName"))
        return Any(TextFromUtf8(IsWindowsDrivePath(text) && text[1] == ':' ? text.substr(0, 2) : std::string()));
    // A path with a drive or share is returned as it was given, since LocalPath would throw for
    // it. Other paths are made absolute from the current folder.
    if (SameName(method, "GetAbsolutePathName"))
        return Any(TextFromUtf8(IsWindowsDrivePath(text) ? text : MacroPath(LocalPath(text))));
    if (SameName(method, "FileExists"))
        return Any(exists(text, false));
    if (SameName(method, "FolderExists"))
        return Any(exists(text, true));
    if (SameName(method, "CreateFolder")) {
        // The folder must be made before its object is built; when MakeFolder throws, no object is
        // returned.
        MakeFolder(text);
        return FolderObject(LocalPath(text));
    }
    // From here on a path with a Windows drive or share fails with error 76.
    const fs::path path = LocalPath(text);
    if (SameName(method, "GetFile"))
        return FileObject(path);
    if (SameName(method, "GetFolder"))
        return FolderObject(path);
    std::error_code ec;
    if (SameName(method, "CreateTextFile")) {
        const bool overwrite = !arguments.has(1) || BooleanOf(arguments.at(1));
        // Only an explicit False in the second argument makes an existing path fail with 58;
        // otherwise the file is opened for writing.
        if (fs::exists(path, ec) && !overwrite)
            Fail(FileAlreadyExists);
        return OpenTextStream(path, ForWriting, arguments.has(2) && BooleanOf(arguments.at(2)));
    }
    // OpenTextFile(path, [mode], [create], [format])
    const sal_Int32 mode = arguments.has(1) ? LongOf(arguments.at(1)) : ForReading;
    // Checked before the file is looked at, so a wrong mode gives error 5 even when the file is
    // missing too.
    if (mode != ForReading && mode != ForWriting && mode != ForAppending)
        Fail(InvalidProcedureCall);
    const bool create = arguments.has(2) && BooleanOf(arguments.at(2));
    // For writing or appending, a missing file gets past this only when create is True. For
    // reading, the file must already be there, whatever create says.
    if (!fs::is_regular_file(path, ec) && (mode == ForReading || !create))
        Fail(FileNotFound);
    return OpenTextStream(path, mode, unicodeFormat(arguments, 3));
}

} // namespace zarododi::windowsobjects
