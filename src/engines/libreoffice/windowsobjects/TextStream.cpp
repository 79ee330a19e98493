/*
 * Backs a late-bound object that macros use to read or write one text file. The constructor
 * settles the direction: for reading, the whole file is loaded and decoded at once, and later
 * calls only move a position through that text. For writing or appending, a stream is opened, and
 * each call encodes its text and flushes it. Members that do not suit the mode raise a VBA error
 * through Fail, whose exception ends the member at once.
 */
#include "engines/libreoffice/windowsobjects/TextStream.h"

#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/windowsobjects/LateBoundObject.h"
#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <rtl/textenc.h>
#include <rtl/ustrbuf.hxx>

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

namespace zarododi::windowsobjects {

namespace fs = std::filesystem;

namespace {

// A text file open for reading or writing: ANSI (Windows-1252) unless opened as Unicode (UTF-16 little-endian with
// its byte order mark), lines written ending in CR LF and read up to CR LF or LF.
class TextStream : public LateBoundObject
{
public:
    TextStream(const fs::path& path, sal_Int32 mode, bool unicode)
        : LateBoundObject("TextStream"), mode_(mode), unicode_(unicode), path_(path)
    {
        // A file opened for reading is not held open. Its content is a snapshot, so changes made
        // on disk afterwards do not show. ReadWholeFile reports failure by a true result.
        if (mode == ForReading) {
            std::string bytes;
            if (ReadWholeFile(Utf8FromPath(path), bytes))
                Fail(FileNotFound);
            text_ = decode(bytes);
        } else {
            std::error_code ec;
            // This must be asked before the stream is opened, because opening creates a missing
            // file and the answer would then be true for new files too.
            const bool existed = fs::exists(path, ec);
            out_ = std::make_unique<std::ofstream>(path, std::ios::binary |
                                                             (mode == ForAppending ? std::ios::app : std::ios::trunc));
            // The folder decides the error: if it exists, the file itself could not be opened
            // (70), otherwise the path is wrong (76).
            if (!*out_)
                Fail(fs::exists(path.parent_path(), ec) ? PermissionDenied : PathNotFound);
            // The byte order mark belongs only at the very start, so appending to a file that
            // already existed leaves it out.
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
        // Close is handled before the closed check, so closing twice raises nothing. Dropping the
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
            // For "ab", CR, LF, "cd" the first call finds LF at 3, sets next to 4, steps end back
            // over CR to 2 and returns "ab". The second finds no LF and returns "cd" up to the end
            // of the text.
            sal_Int32 end = text_.indexOf('\n', position_);
            const sal_Int32 next = end < 0 ? text_.getLength() : end + 1;
            if (end < 0)
                end = text_.getLength();
            // The test against position_ keeps an empty line from looking at a character before
            // the current position.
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
                // The count is held between 0 and what is left: with 3 characters remaining,
                // Read(10) returns 3 and Read(-1) an empty string.
                count = std::min(count, std::max<sal_Int32>(0, LongOf(arguments.at(0))));
            }
            const rtl::OUString part = text_.copy(position_, count);
            position_ += count;
            return Any(part);
        }
        // The names still left in methods() all write, so one check covers them.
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
        // Flushing after each call lets other readers of the file see the text before Close.
        out_->flush();
        return {};
    }

    Any read(const rtl::OUString& property) override
    {
        // Line is answered before the mode check, so it can be read in every mode, unlike the two
        // end tests below.
        if (SameName(property, "Line"))
            return Any(line_);
        if (mode_ != ForReading)
            Fail(BadFileMode);
        if (SameName(property, "AtEndOfStream"))
            return Any(position_ >= text_.getLength());
        return Any(position_ >= text_.getLength() || text_[position_] == '\r' || text_[position_] == '\n');
    }
    void write(const rtl::OUString&, const Any&) override { Fail(WrongArguments); }

private:
    rtl::OUString decode(const std::string& bytes) const
    {
        // The mark in the file decides the decoding, not unicode_: FF FE 41 00 gives "A" even when
        // the file was opened as ANSI.
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE) {
            rtl::OUStringBuffer text(static_cast<sal_Int32>(bytes.size() / 2));
            // Starting at 2 skips the mark, and the bound on i + 1 drops an odd last byte instead
            // of reading past the end.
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
        // The low byte goes first: "A" becomes 41 00. Surrogate pairs need no special care, as
        // each half is written as its own unit.
        std::string bytes;
        for (sal_Int32 i = 0; i < text.getLength(); ++i) {
            bytes += static_cast<char>(text[i] & 0xFF);
            bytes += static_cast<char>(text[i] >> 8);
        }
        return bytes;
    }

    sal_Int32 mode_;
    bool unicode_;
    fs::path path_;
    std::unique_ptr<std::ofstream> out_;
    rtl::OUString text_;
    // Index into text_ in UTF-16 units. It stays between 0 and the length, and reaching the length
    // means end of stream.
    sal_Int32 position_ = 0;
    sal_Int32 line_ = 1;
    bool closed_ = false;
};

} // namespace

css::uno::Any OpenTextStream(const fs::path& path, sal_Int32 mode, bool unicode)
{
    return Any(css::uno::Reference<css::uno::XInterface>(
        static_cast<cppu::OWeakObject*>(new TextStream(path, mode, unicode))));
}

} // namespace zarododi::windowsobjects
