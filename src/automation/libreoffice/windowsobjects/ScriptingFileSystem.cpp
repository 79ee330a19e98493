/*
 * Gives macros a file system object with path helpers that work on text alone, file and folder
 * operations, and text streams. ScriptingFileSystem::call picks the operation by method name,
 * turns failures on disk into VBA error numbers through Fail, and returns a TextStream from the
 * two opening methods. That stream loads the whole file at once when reading and holds an output
 * stream otherwise, so the mode fixed on opening decides which of its calls work, until Close ends
 * them all.
 */
#include "automation/libreoffice/windowsobjects/ScriptingFileSystem.h"

#include "automation/libreoffice/windowsobjects/VbaError.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"

#include <cppuhelper/implbase1.hxx>
#include <rtl/textenc.h>
#include <rtl/ustrbuf.hxx>

#include <filesystem>
#include <fstream>
#include <memory>

namespace zarododi::windowsobjects {

namespace fs = std::filesystem;

namespace {

// These are VBA's own error numbers, so a macro that tests Err.Number for 53 or 76 takes its usual
// branch.
constexpr VbaError FileNotFound{53, "File not found"};
constexpr VbaError BadFileMode{54, "Bad file mode"};
constexpr VbaError FileAlreadyExists{58, "File already exists"};
constexpr VbaError InputPastEnd{62, "Input past end of file"};
constexpr VbaError PermissionDenied{70, "Permission denied"};
constexpr VbaError PathNotFound{76, "Path not found"};

// The I/O modes of OpenTextFile.
constexpr sal_Int32 ForReading = 1, ForWriting = 2, ForAppending = 8;

fs::path localPath(const rtl::OUString& text)
{
    return fs::path(std::string(rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr()));
}

bool isSeparator(sal_Unicode c)
{
    return c == '\\' || c == '/';
}

// Where the last part of the path starts, trailing separators left out; and where that part ends.
void lastPart(const rtl::OUString& path, sal_Int32& start, sal_Int32& end)
{
    // For "C:\data\book.xlsx\" end becomes 17 and start 8, which marks "book.xlsx". A colon also
    // ends the search, so "C:book.xlsx" gives the same name. A path of separators alone leaves
    // both at 0.
    end = path.getLength();
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    start = end;
    while (start > 0 && !isSeparator(path[start - 1]) && path[start - 1] != ':')
        --start;
}

rtl::OUString fileName(const rtl::OUString& path)
{
    sal_Int32 start = 0, end = 0;
    lastPart(path, start, end);
    return path.copy(start, end - start);
}

rtl::OUString parentFolderName(const rtl::OUString& path)
{
    sal_Int32 start = 0, end = 0;
    lastPart(path, start, end);
    // From "C:\data\book.xlsx" the separators before the name are dropped, leaving "C:\data". For
    // "C:\book.xlsx" that would leave "C:", which means the drive's current folder, so parent goes
    // back to start and "C:\" is returned. A bare name has no parent and gives an empty text.
    sal_Int32 parent = start;
    while (parent > 0 && isSeparator(path[parent - 1]))
        --parent;
    // the root keeps its separator ("C:\", "/")
    if ((parent == 0 && start > 0) || (parent > 0 && path[parent - 1] == ':'))
        parent = start;
    return path.copy(0, parent);
}

rtl::OUString baseName(const rtl::OUString& path)
{
    const rtl::OUString name = fileName(path);
    // Only the last dot counts: "report.final.xlsx" has the base name "report.final" and the
    // extension "xlsx". A name without a dot is all base name.
    const sal_Int32 dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.copy(0, dot);
}

rtl::OUString extensionName(const rtl::OUString& path)
{
    const rtl::OUString name = fileName(path);
    const sal_Int32 dot = name.lastIndexOf('.');
    return dot < 0 ? rtl::OUString() : name.copy(dot + 1);
}

rtl::OUString buildPath(const rtl::OUString& path, const rtl::OUString& name)
{
    // Besides giving the plain name, this keeps the look at the last character below from running
    // off an empty text.
    if (path.isEmpty())
        return name;
    // A path that already uses a slash anywhere goes on with slashes; others get the Windows
    // backslash.
    const sal_Unicode separator = path.indexOf('/') >= 0 ? u'/' : u'\\';
    rtl::OUStringBuffer result(path);
    // Nothing is put after a colon, so "C:" and "a.txt" give "C:a.txt", a path relative to the
    // drive's current folder.
    if (!isSeparator(path[path.getLength() - 1]) && path[path.getLength() - 1] != ':')
        result.append(separator);
    // Leading separators of the name are dropped so that the joint has no doubled one: "C:\data"
    // and "\a.txt" give "C:\data\a.txt".
    sal_Int32 skip = 0;
    while (skip < name.getLength() && isSeparator(name[skip]))
        ++skip;
    result.append(name.copy(skip));
    return result.makeStringAndClear();
}

// A text file open for reading or writing: ANSI (Windows-1252) unless opened as Unicode (UTF-16 little-endian with
// its byte order mark), lines written ending in CR LF and read up to CR LF or LF.
class TextStream : public LateBoundObject
{
public:
    TextStream(const fs::path& path, sal_Int32 mode, bool unicode)
        : LateBoundObject("TextStream"), mode_(mode), unicode_(unicode), path_(path)
    {
        if (mode == ForReading) {
            std::string bytes;
            // ReadWholeFile returns a true value on failure.
            if (ReadWholeFile(Utf8FromPath(path), bytes))
                Fail(FileNotFound);
            // When reading, the byte order mark in the file decides the encoding, not the unicode
            // argument. The text is a snapshot: later changes to the file do not show in this
            // stream.
            text_ = decode(bytes);
        } else {
            std::error_code ec;
            // Has to be asked before the stream is opened, since opening creates a missing file
            // and the answer would then be yes every time.
            const bool existed = fs::exists(path, ec);
            out_ = std::make_unique<std::ofstream>(path, std::ios::binary |
                                                             (mode == ForAppending ? std::ios::app : std::ios::trunc));
            if (!*out_)
                Fail(fs::exists(path.parent_path(), ec) ? PermissionDenied : PathNotFound);
            // The mark belongs only at the very start of a file. Appending to an existing one
            // would put it in the middle of the text.
            if (unicode_ && !(mode == ForAppending && existed))
                *out_ << "\xFF\xFE";
        }
    }

protected:
    std::vector<const char*> methods() const override
    {
        return {"ReadLine", "ReadAll", "Read", "Write", "WriteLine", "WriteBlankLines", "SkipLine", "Close"};
    }
    std::vector<const char*> properties() const override { return {"AtEndOfStream", "AtEndOfLine", "Line"}; }

    Any call(const rtl::OUString& method, const Arguments& arguments) override
    {
        // Handled ahead of the closed check, so closing twice does no harm. Dropping the output
        // stream closes the file.
        if (SameName(method, "Close")) {
            out_.reset();
            closed_ = true;
            return {};
        }
        if (closed_)
            Fail(BadFileMode);
        const bool reading = mode_ == ForReading;
        if (SameName(method, "ReadLine") || SameName(method, "SkipLine")) {
            if (!reading)
                Fail(BadFileMode);
            if (position_ >= text_.getLength())
                Fail(InputPastEnd);
            // In "ab" CR LF "cd" the first call finds LF at 3, returns "ab" and moves to 4; the
            // second finds none, returns "cd" and moves to 6; a third raises error 62.
            sal_Int32 end = text_.indexOf('\n', position_);
            const sal_Int32 next = end < 0 ? text_.getLength() : end + 1;
            if (end < 0)
                end = text_.getLength();
            // The comparison with position_ keeps the look back inside the current line, so a CR
            // consumed by an earlier Read is not taken off again.
            if (end > position_ && text_[end - 1] == '\r')
                --end;
            const rtl::OUString line = text_.copy(position_, end - position_);
            position_ = next;
            ++line_;
            return SameName(method, "ReadLine") ? Any(line) : Any();
        }
        if (SameName(method, "ReadAll") || SameName(method, "Read")) {
            if (!reading)
                Fail(BadFileMode);
            if (position_ >= text_.getLength())
                Fail(InputPastEnd);
            sal_Int32 count = text_.getLength() - position_;
            if (SameName(method, "Read")) {
                arguments.expect(1, 1);
                // Asking for more than is left returns the rest, and a negative count reads
                // nothing: with 4 characters left, Read(10) returns 4 and Read(-1) an empty text.
                count = std::min(count, std::max<sal_Int32>(0, LongOf(arguments.at(0))));
            }
            const rtl::OUString part = text_.copy(position_, count);
            position_ += count;
            return Any(part);
        }
        if (reading)
            Fail(BadFileMode);
        rtl::OUString text;
        if (SameName(method, "WriteBlankLines")) {
            arguments.expect(1, 1);
            for (sal_Int32 i = 0; i < LongOf(arguments.at(0)); ++i)
                text += "\r\n";
        } else {
            arguments.expect(SameName(method, "Write") ? 1 : 0, 1);
            text = TextOf(arguments.at(0));
            if (SameName(method, "WriteLine"))
                text += "\r\n";
        }
        *out_ << encode(text);
        // Each write reaches the file at once, so a macro that opens or copies it before Close
        // finds the text there.
        out_->flush();
        return {};
    }

    Any read(const rtl::OUString& property) override
    {
        if (SameName(property, "Line"))
            return Any(line_);
        // The remaining two properties describe the reading position, which a stream open for
        // writing does not have.
        if (mode_ != ForReading)
            Fail(BadFileMode);
        if (SameName(property, "AtEndOfStream"))
            return Any(position_ >= text_.getLength());
        // The length is tested first so that the index stays in range at the end of the text.
        return Any(position_ >= text_.getLength() || text_[position_] == '\r' || text_[position_] == '\n');
    }
    // None of the stream's properties can be set.
    void write(const rtl::OUString&, const Any&) override { Fail(WrongArguments); }

private:
    rtl::OUString decode(const std::string& bytes) const
    {
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE) {
            rtl::OUStringBuffer text(static_cast<sal_Int32>(bytes.size() / 2));
            // Starts behind the mark and joins two bytes, low one first: 41 00 becomes "A". An odd
            // byte at the end is left out.
            for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
                text.append(static_cast<sal_Unicode>(static_cast<unsigned char>(bytes[i]) |
                                                     (static_cast<unsigned char>(bytes[i + 1]) << 8)));
            return text.makeStringAndClear();
        }
        return rtl::OStringToOUString(rtl::OString(bytes.data(), static_cast<sal_Int32>(bytes.size())),
                                      RTL_TEXTENCODING_MS_1252);
    }
    std::string encode(const rtl::OUString& text) const
    {
        if (!unicode_) {
            const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_MS_1252);
            return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
        }
        std::string bytes;
        // Works on UTF-16 units, so a character outside the basic plane is written as its two
        // surrogates, four bytes in all.
        for (sal_Int32 i = 0; i < text.getLength(); ++i) {
            bytes += static_cast<char>(text[i] & 0xFF);
            bytes += static_cast<char>(text[i] >> 8);
        }
        return bytes;
    }

    sal_Int32 mode_;
    bool unicode_;
    fs::path path_;
    // Null while reading and after Close; call checks the mode and closed_ before it writes
    // through it.
    std::unique_ptr<std::ofstream> out_;
    rtl::OUString text_;
    // Index of the next unread UTF-16 unit in text_; equal to the length once everything is read.
    sal_Int32 position_ = 0;
    sal_Int32 line_ = 1;
    bool closed_ = false;
};

// The reference takes over the new object and keeps it alive for the macro. When the file cannot
// be opened the constructor raises the error, so no half-open stream is handed out.
Any textStream(const fs::path& path, sal_Int32 mode, bool unicode)
{
    return Any(css::uno::Reference<css::uno::XInterface>(
        static_cast<cppu::OWeakObject*>(new TextStream(path, mode, unicode))));
}

// The Tristate of a text file's format: -1 Unicode, 0 ASCII, -2 the system default (ASCII).
bool unicodeFormat(const Arguments& arguments, sal_Int32 index)
{
    return arguments.has(index) && LongOf(arguments.at(index)) == -1;
}

} // namespace

std::vector<const char*> ScriptingFileSystem::methods() const
{
    // A name added here needs its own branch in call, where whatever matches none of the tests
    // runs as OpenTextFile.
    return {"BuildPath",    "GetBaseName", "GetExtensionName", "GetFileName",  "GetParentFolderName", "FileExists",
            "FolderExists", "CopyFile",    "DeleteFile",       "CreateFolder", "OpenTextFile",        "CreateTextFile"};
}

Any ScriptingFileSystem::read(const rtl::OUString&)
{
    Fail(ObjectDoesNotSupport);
}

void ScriptingFileSystem::write(const rtl::OUString&, const Any&)
{
    Fail(ObjectDoesNotSupport);
}

Any ScriptingFileSystem::call(const rtl::OUString& method, const Arguments& arguments)
{
    // Passing an error code keeps std::filesystem from throwing its own exceptions; the results
    // are judged by return value and turned into VBA errors.
    std::error_code ec;
    if (SameName(method, "BuildPath")) {
        arguments.expect(2, 2);
        return Any(buildPath(TextOf(arguments.at(0)), TextOf(arguments.at(1))));
    }
    // BuildPath and CopyFile come first because they check argument counts of their own, ahead of
    // the shared check below.
    if (SameName(method, "CopyFile")) {
        arguments.expect(2, 3);
        const fs::path from = localPath(TextOf(arguments.at(0)));
        fs::path to = localPath(TextOf(arguments.at(1)));
        const bool overwrite = !arguments.has(2) || BooleanOf(arguments.at(2));
        if (!fs::is_regular_file(from, ec))
            Fail(FileNotFound);
        // A folder as target means a file of the same name inside it. This must precede the test
        // for an existing target, or the folder itself would count as the file in the way.
        if (fs::is_directory(to, ec))
            to /= from.filename();
        if (fs::exists(to, ec) && !overwrite)
            Fail(FileAlreadyExists);
        // Overwriting is allowed here because a refused overwrite has already ended in error 58.
        // If the copy fails, the target's folder tells a denied write (70) from a missing path
        // (76).
        if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
            Fail(fs::exists(to.parent_path(), ec) ? PermissionDenied : PathNotFound);
        return {};
    }
    // The methods from here on take a path as their first argument.
    arguments.expect(1, 4);
    const rtl::OUString text = TextOf(arguments.at(0));
    if (SameName(method, "GetBaseName"))
        return Any(baseName(text));
    if (SameName(method, "GetExtensionName"))
        return Any(extensionName(text));
    if (SameName(method, "GetFileName"))
        return Any(fileName(text));
    if (SameName(method, "GetParentFolderName"))
        return Any(parentFolderName(text));
    const fs::path path = localPath(text);
    if (SameName(method, "FileExists"))
        return Any(fs::is_regular_file(path, ec));
    if (SameName(method, "FolderExists"))
        return Any(fs::is_directory(path, ec));
    if (SameName(method, "DeleteFile")) {
        // A folder is no regular file, so deleting one this way raises error 53.
        if (!fs::is_regular_file(path, ec))
            Fail(FileNotFound);
        if (!fs::remove(path, ec))
            Fail(PermissionDenied);
        return {};
    }
    if (SameName(method, "CreateFolder")) {
        if (fs::exists(path, ec))
            Fail(FileAlreadyExists);
        // Creates one level only: with "C:\a" missing, "C:\a\b" raises error 76.
        if (!fs::create_directory(path, ec))
            Fail(PathNotFound);
        return {};
    }
    if (SameName(method, "CreateTextFile")) {
        // Leaving the argument out allows overwriting, and ForWriting then empties the existing
        // file.
        const bool overwrite = !arguments.has(1) || BooleanOf(arguments.at(1));
        if (fs::exists(path, ec) && !overwrite)
            Fail(FileAlreadyExists);
        return textStream(path, ForWriting, arguments.has(2) && BooleanOf(arguments.at(2)));
    }
    // OpenTextFile(path, [mode], [create], [format])
    const sal_Int32 mode = arguments.has(1) ? LongOf(arguments.at(1)) : ForReading;
    if (mode != ForReading && mode != ForWriting && mode != ForAppending)
        Fail(InvalidProcedureCall);
    const bool create = arguments.has(2) && BooleanOf(arguments.at(2));
    // Reading needs an existing file even when create is True; the other two modes accept a
    // missing one only with create, which is False when left out.
    if (!fs::is_regular_file(path, ec) && (mode == ForReading || !create))
        Fail(FileNotFound);
    return textStream(path, mode, unicodeFormat(arguments, 3));
}

} // namespace zarododi::windowsobjects
