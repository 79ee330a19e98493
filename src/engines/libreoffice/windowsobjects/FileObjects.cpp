/*
 * Gives macros late-bound File and Folder objects and the collections that list a folder's
 * entries. FileEntry and FolderEntry handle their own members first and hand the others to
 * EntryObject, which holds the path and kind and calls the file operations and fact functions. The
 * path is the only state about the entry: sizes, dates and attributes are read anew at each
 * access, and Move and Name update the path once they succeed. A collection keeps just its folder
 * and lists it on each call, while an enumeration walks a list taken when it was created.
 */
#include "engines/libreoffice/windowsobjects/FileObjects.h"

#include "engines/libreoffice/windowsobjects/FileFacts.h"
#include "engines/libreoffice/windowsobjects/FileOperations.h"
#include "engines/libreoffice/windowsobjects/FilePathParts.h"
#include "engines/libreoffice/windowsobjects/LateBoundObject.h"
#include "engines/libreoffice/windowsobjects/TextStream.h"
#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/bridge/oleautomation/Date.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/script/XDefaultMethod.hpp>
#include <com/sun/star/script/XDefaultProperty.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>

#include <limits>
#include <system_error>
#include <vector>

namespace zarododi::windowsobjects {

namespace fs = std::filesystem;

namespace {

// Wraps the number in the OLE Automation Date type, so that it arrives as a date and not as a
// plain Double.
Any dateAny(double value)
{
    css::bridge::oleautomation::Date date;
    date.Value = value;
    return Any(date);
}

// A size as Windows gives it: a Long while it fits, else a Double.
Any sizeAny(std::uintmax_t size)
{
    // 2147483647 is still a Long; 2147483648 becomes a Double.
    if (size <= static_cast<std::uintmax_t>(std::numeric_limits<sal_Int32>::max()))
        return Any(static_cast<sal_Int32>(size));
    return Any(static_cast<double>(size));
}

fs::path absolutePath(const fs::path& path)
{
    return fs::path(MacroPath(path));
}

// Where Move puts an entry: into a destination that ends with a separator, else at the destination.
fs::path movedTo(const fs::path& from, const std::string& destination)
{
    // Must agree with where MoveFiles and MoveFolders put the entry. "/a/b.txt" moved to "/c/" is
    // now "/c/b.txt"; moved to "/c/d.txt" it is that path.
    const fs::path to = LocalPath(destination);
    if (!destination.empty() && IsPathSeparator(destination.back()))
        return absolutePath(to / from.filename());
    return absolutePath(to);
}

// What File and Folder share: Name, Path (the default member), ParentFolder, dates, attributes, type, Copy,
// Delete, Move.
class EntryObject : public cppu::ImplInheritanceHelper1<LateBoundObject, css::script::XDefaultProperty>
{
public:
    // Made absolute at once, so a later change of the current directory does not alter which entry
    // the object names. Existence is not checked here.
    EntryObject(const char* typeName, const fs::path& path, EntryKind kind)
        : ImplInheritanceHelper1(typeName), path_(absolutePath(path)), kind_(kind)
    {
    }

    rtl::OUString SAL_CALL getDefaultPropertyName() override { return "Path"; }

protected:
    std::vector<const char*> methods() const override { return {"Copy", "Delete", "Move"}; }
    // Includes Drive, which read answers with a refusal that gives the reason.
    std::vector<const char*> properties() const override
    {
        return {"Attributes",   "DateCreated", "DateLastAccessed", "DateLastModified", "Name",
                "ParentFolder", "Path",        "ShortName",        "ShortPath",        "Size",
                "Type",         "Drive"};
    }

    // Whatever is neither Copy nor Delete is carried out as Move, so a method added to methods()
    // needs its own test before that branch.
    Any call(const rtl::OUString& method, const Arguments& arguments) override
    {
        const bool files = kind_ == EntryKind::Files;
        const std::string path = path_.string();
        if (SameName(method, "Copy")) {
            arguments.expect(1, 2);
            // Overwriting is the default; only an explicit False turns it off.
            const bool overwrite = !arguments.has(1) || BooleanOf(arguments.at(1));
            if (files)
                CopyFiles(path, Utf8Of(TextOf(arguments.at(0))), overwrite);
            else
                CopyFolders(path, Utf8Of(TextOf(arguments.at(0))), overwrite);
            return {};
        }
        if (SameName(method, "Delete")) {
            arguments.expect(0, 1);
            // Without the argument, read-only files are protected from deletion.
            const bool force = arguments.has(0) && BooleanOf(arguments.at(0));
            if (files)
                DeleteFiles(path, force);
            else
                DeleteFolders(path, force);
            return {};
        }
        // Move: the object names the entry at its new place
        arguments.expect(1, 1);
        const std::string destination = Utf8Of(TextOf(arguments.at(0)));
        if (files)
            MoveFiles(path, destination);
        else
            MoveFolders(path, destination);
        // A failed move throws before this point, leaving path_ at the old place.
        path_ = movedTo(path_, destination);
        return {};
    }

    // The three dates come last because they share one DatesOf call. DateLastModified has no test
    // of its own: it is what any name not matched earlier returns.
    Any read(const rtl::OUString& property) override
    {
        // The short forms return the full path and name, as no separate 8.3 names are kept here.
        if (SameName(property, "Path") || SameName(property, "ShortPath"))
            return Any(TextFromUtf8(path_.string()));
        if (SameName(property, "Name") || SameName(property, "ShortName"))
            return Any(TextFromUtf8(path_.filename().string()));
        if (SameName(property, "ParentFolder")) {
            // The parent path of "/" is "/" again, so without this test a macro climbing through
            // ParentFolder until it meets Nothing would never finish.
            if (path_ == path_.root_path())
                return Any(css::uno::Reference<css::uno::XInterface>());
            return FolderObject(path_.parent_path());
        }
        // For a folder this walks the whole tree at each read, so the cost grows with what it
        // holds.
        if (SameName(property, "Size"))
            return sizeAny(kind_ == EntryKind::Files ? FileSize(path_) : FolderSize(path_));
        if (SameName(property, "Type"))
            return Any(TextFromUtf8(TypeNameOf(path_.filename().string(), kind_)));
        if (SameName(property, "Attributes"))
            return Any(static_cast<sal_Int32>(AttributesOf(path_, kind_)));
        if (SameName(property, "Drive"))
            throw Refusal(std::string(kind_ == EntryKind::Files ? "File" : "Folder") + ".Drive",
                          "this system has no drives");
        const EntryDates dates = DatesOf(path_, kind_);
        if (SameName(property, "DateCreated"))
            return dateAny(dates.created);
        if (SameName(property, "DateLastAccessed"))
            return dateAny(dates.accessed);
        return dateAny(dates.modified);
    }

    // Just Name and Attributes can be assigned; the other properties end in the error below.
    void write(const rtl::OUString& property, const Any& value) override
    {
        if (SameName(property, "Name")) {
            rename(Utf8Of(TextOf(value)));
            return;
        }
        if (SameName(property, "Attributes")) {
            setAttributes(LongOf(value));
            return;
        }
        Fail(WrongArguments);
    }

    const fs::path& path() const { return path_; }

private:
    // Name = "new": the entry renamed in its folder (58 when the name is taken).
    void rename(const std::string& name)
    {
        // A separator would turn the renaming into a move to another folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos)
            Fail(InvalidProcedureCall);
        const fs::path to = path_.parent_path() / name;
        std::error_code ec;
        // Tested first because a POSIX rename silently replaces an existing file. symlink_status
        // does not follow links, so even a link whose target is missing counts as a taken name.
        if (fs::exists(fs::symlink_status(to, ec)))
            Fail(FileAlreadyExists);
        fs::rename(path_, to, ec);
        if (ec)
            Fail(PermissionDenied);
        // Reached only after the rename succeeded, so the object follows its entry.
        path_ = to;
    }

    // Attributes = n: ReadOnly is the owner's write permission; Hidden (a name's leading dot) is not set here.
    void setAttributes(sal_Int32 attributes)
    {
        // The present attributes are needed to tell whether Hidden would change. A file ".x" reads
        // as 34: assigning 35 makes it read-only, while assigning 32 is refused because bit 2
        // differs.
        const int now = AttributesOf(path_, kind_);
        if ((now & 2) != (attributes & 2))
            throw Refusal("Setting the Hidden attribute",
                          "a name's leading dot hides a file or folder on this system: rename it instead");
        std::error_code ec;
        // Adds or removes the owner's write bit alone and leaves the other permissions as they
        // were. The Directory and Archive bits in the value have no effect.
        fs::permissions(path_, fs::perms::owner_write,
                        (attributes & 1) ? fs::perm_options::remove : fs::perm_options::add, ec);
        if (ec)
            Fail(PermissionDenied);
    }

    // Absolute, and changed only by Move and by assigning Name.
    fs::path path_;
    EntryKind kind_;
};

// The constructor does not look at the disk. FileObject checks first, and the collections pass
// entries they have just listed.
class FileEntry : public EntryObject
{
public:
    explicit FileEntry(const fs::path& path) : EntryObject("File", path, EntryKind::Files) {}

protected:
    // Replaces the base list instead of extending it, so the shared names are repeated.
    std::vector<const char*> methods() const override { return {"Copy", "Delete", "Move", "OpenAsTextStream"}; }

    Any call(const rtl::OUString& method, const Arguments& arguments) override
    {
        if (!SameName(method, "OpenAsTextStream"))
            return EntryObject::call(method, arguments);
        // OpenAsTextStream([mode], [format]): the file exists, so writing starts it anew
        arguments.expect(0, 2);
        // Reading is the default mode, and a value other than the three known ones is refused
        // before the file is touched.
        const sal_Int32 mode = arguments.has(0) ? LongOf(arguments.at(0)) : ForReading;
        if (mode != ForReading && mode != ForWriting && mode != ForAppending)
            Fail(InvalidProcedureCall);
        std::error_code ec;
        // The object can outlive its file, so existence is tested again at the moment of opening.
        if (!fs::is_regular_file(path(), ec))
            Fail(FileNotFound);
        // Only the format -1 asks for Unicode; an absent format or another number does not.
        return OpenTextStream(path(), mode, arguments.has(1) && LongOf(arguments.at(1)) == -1);
    }
};

// Walks a fixed list of paths, so a For Each loop may delete, move or create entries without
// disturbing its own progress.
class EntryEnumeration : public cppu::WeakImplHelper1<css::container::XEnumeration>
{
public:
    EntryEnumeration(std::vector<fs::path> entries, EntryKind kind) : entries_(std::move(entries)), kind_(kind) {}

    sal_Bool SAL_CALL hasMoreElements() override { return next_ < entries_.size(); }
    Any SAL_CALL nextElement() override
    {
        // The UNO contract for a call past the end, when hasMoreElements already returns false.
        if (next_ >= entries_.size())
            throw css::container::NoSuchElementException();
        // next_ moves on before the object is made, so a folder that has gone is passed over once
        // and not offered again.
        const fs::path& entry = entries_[next_++];
        // No check is made for a file: one deleted during the loop still yields an object, and the
        // error comes when its facts are read.
        if (kind_ == EntryKind::Files)
            return ObjectAny(new FileEntry(entry));
        try {
            return FolderObject(entry);
        } catch (const RaisedError&) { // gone since the loop began: its error is raised
            return {};
        }
    }

private:
    std::vector<fs::path> entries_;
    EntryKind kind_;
    std::size_t next_ = 0;
};

// Files and SubFolders: what the folder holds when each member is called, ordered as Windows lists it; Item (the
// default member) takes a name.
class EntryCollection : public cppu::ImplInheritanceHelper2<LateBoundObject, css::script::XDefaultMethod,
                                                            css::container::XEnumerationAccess>
{
public:
    // Stores the folder without reading it, so a missing or unreadable folder shows up at the
    // first use of a member.
    EntryCollection(const fs::path& folder, EntryKind kind)
        : ImplInheritanceHelper2(kind == EntryKind::Files ? "Files" : "Folders"), folder_(folder), kind_(kind)
    {
    }

    rtl::OUString SAL_CALL getDefaultMethodName() override { return "Item"; }
    // Lists the folder once for the whole loop. UNO calls this method directly, so the failure is
    // converted here, whereas call and read let a ScriptingFailure pass to their caller.
    css::uno::Reference<css::container::XEnumeration> SAL_CALL createEnumeration() override
    {
        try {
            return new EntryEnumeration(FolderEntries(folder_, kind_), kind_);
        } catch (const ScriptingFailure& failure) {
            RaiseVbaError(failure.number, TextFromUtf8(failure.description));
            // An empty enumeration gives the caller a valid object whose loop body does not run.
            return new EntryEnumeration({}, kind_);
        }
    }
    css::uno::Type SAL_CALL getElementType() override { return cppu::UnoType<Any>::get(); }
    // Has no way to report an error through its result, so a folder that cannot be listed counts
    // as having no elements.
    sal_Bool SAL_CALL hasElements() override
    {
        try {
            return !FolderEntries(folder_, kind_).empty();
        } catch (const ScriptingFailure&) {
            return false;
        }
    }

protected:
    std::vector<const char*> methods() const override
    {
        // Add makes a folder, so the Files collection does not offer it.
        if (kind_ == EntryKind::Folders)
            return {"Item", "Add"};
        return {"Item"};
    }
    std::vector<const char*> properties() const override { return {"Count"}; }

    // Serves both Item and Add, which take exactly one argument. Whatever is not Add is treated as
    // Item.
    Any call(const rtl::OUString& method, const Arguments& arguments) override
    {
        arguments.expect(1, 1);
        rtl::OUString name;
        // Extracts text only, so a position such as Files(1) is refused and not converted to a
        // name.
        if (!(arguments.at(0) >>= name))
            Fail(InvalidProcedureCall);
        const std::string wanted = Utf8Of(name);
        if (SameName(method, "Add")) {
            // MakeFolder throws if the name is taken, so the Folder returned is one just created.
            MakeFolder((folder_ / wanted).string());
            return FolderObject(folder_ / wanted);
        }
        // Must stay alive until the return, since found points into it.
        const std::vector<fs::path> entries = FolderEntries(folder_, kind_);
        const fs::path* found = nullptr;
        // the name as written, else as Windows finds it: letter case ignored
        for (const fs::path& entry : entries)
            if (entry.filename() == wanted)
                found = &entry;
        // An exact name wins. With "A.txt" and "a.txt" in the folder, asking for "A.TXT" matches
        // both, and the later in the listing, "a.txt", is taken.
        if (!found)
            for (const fs::path& entry : entries)
                if (SameName(TextFromUtf8(entry.filename().string()), wanted.c_str()))
                    found = &entry;
        if (!found)
            Fail(kind_ == EntryKind::Files ? FileNotFound : PathNotFound);
        return kind_ == EntryKind::Files ? ObjectAny(new FileEntry(*found)) : FolderObject(*found);
    }

    // Count is the one property, so the name is not examined. Each read lists and sorts the folder
    // again, which a loop over Count and Item repeats at every step.
    Any read(const rtl::OUString&) override
    {
        return Any(static_cast<sal_Int32>(FolderEntries(folder_, kind_).size()));
    }
    void write(const rtl::OUString&, const Any&) override { Fail(WrongArguments); }

private:
    fs::path folder_;
    EntryKind kind_;
};

// Adds the collections and CreateTextFile to the shared members. As with FileEntry, the caller
// makes sure the folder exists.
class FolderEntry : public EntryObject
{
public:
    explicit FolderEntry(const fs::path& path) : EntryObject("Folder", path, EntryKind::Folders) {}

protected:
    std::vector<const char*> methods() const override { return {"Copy", "Delete", "Move", "CreateTextFile"}; }
    std::vector<const char*> properties() const override
    {
        std::vector<const char*> all = EntryObject::properties();
        // Extends the base list, so a property added to EntryObject appears here too, unlike the
        // methods, which are written out in full.
        all.insert(all.end(), {"Files", "SubFolders", "IsRootFolder"});
        return all;
    }

    Any call(const rtl::OUString& method, const Arguments& arguments) override
    {
        if (!SameName(method, "CreateTextFile"))
            return EntryObject::call(method, arguments);
        // CreateTextFile(name, [overwrite], [unicode]): a name relative to the folder
        arguments.expect(1, 3);
        const fs::path file = path() / LocalPath(Utf8Of(TextOf(arguments.at(0))));
        std::error_code ec;
        // An existing file is an error only if overwrite is given as False; without the argument
        // it is started anew.
        if (fs::exists(file, ec) && arguments.has(1) && !BooleanOf(arguments.at(1)))
            Fail(FileAlreadyExists);
        return OpenTextStream(file, ForWriting, arguments.has(2) && BooleanOf(arguments.at(2)));
    }

    Any read(const rtl::OUString& property) override
    {
        // Returns a new collection that has read nothing yet, so its content is that of the time
        // it is used.
        if (SameName(property, "Files"))
            return ObjectAny(new EntryCollection(path(), EntryKind::Files));
        if (SameName(property, "SubFolders"))
            return ObjectAny(new EntryCollection(path(), EntryKind::Folders));
        if (SameName(property, "IsRootFolder"))
            return Any(path() == path().root_path());
        return EntryObject::read(property);
    }
};

} // namespace

// The error_code overload turns a failed query into false, so an unreadable path also ends in
// error 53. Links are followed: a link to a file is a File.
Any FileObject(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        Fail(FileNotFound);
    return ObjectAny(new FileEntry(path));
}

// Also used by ParentFolder, Item, Add and the enumeration, which rely on it to raise 76 for a
// folder that no longer exists.
Any FolderObject(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        Fail(PathNotFound);
    return ObjectAny(new FolderEntry(path));
}

} // namespace zarododi::windowsobjects
