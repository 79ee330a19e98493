/*
 * Decides from a file's bytes and its extension which office filter should read it, and words the
 * refusal when the two do not agree. The usual workbooks are recognized here without the office;
 * an empty optional means the question is open, and DetectReadingFilter can then ask the office.
 * The filter name found either way is what FilterFitsExtension and RefusalReason judge, where an
 * empty name stands for content no filter reads. LoadRefusalReason belongs to a later stage, when
 * a load has already produced reports.
 */
#include "engines/libreoffice/WorkbookKind.h"

#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/UnoSupport.h"
#include "formats/CompoundFile.h"
#include "formats/VbaFormatError.h"
#include "formats/XmlMarkup.h"
#include "formats/ZipArchive.h"

#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

namespace {

// These are the office's internal filter names, compared exactly, so a changed letter or space
// would make a readable workbook count as foreign.
constexpr std::array BinaryFilters{
    "MS Excel 97",     "MS Excel 97 Vorlage/Template",     "MS Excel 95",  "MS Excel 95 Vorlage/Template",
    "MS Excel 5.0/95", "MS Excel 5.0/95 Vorlage/Template", "MS Excel 4.0", "MS Excel 4.0 Vorlage/Template"};
constexpr std::array OpenXmlFilters{
    "Calc MS Excel 2007 XML",    "Calc MS Excel 2007 VBA XML", "Calc MS Excel 2007 XML Template",
    "Calc MS Excel 2007 Binary", "Calc Office Open XML",       "Calc Office Open XML Template"};
constexpr std::array OpenDocumentFilters{"calc8", "calc8_template"};
constexpr std::array BinaryExtensions{".xls", ".xlt", ".xla"};
constexpr std::array OpenXmlExtensions{".xlsx", ".xlsm", ".xlsb", ".xltx", ".xltm", ".xlam"};

// The first bytes of the container each family is stored in: an OLE compound file, a ZIP archive.
constexpr unsigned char CompoundFileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The header of a ZIP archive's first entry. An archive with no entries begins differently and
// does not match.
constexpr unsigned char ZipSignature[] = {'P', 'K', 0x03, 0x04};

template <std::size_t N> bool contains(const std::array<const char*, N>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// The extension keeps its dot, as the lists do, and letter case is ignored: BOOK.XLS matches
// ".xls".
template <std::size_t N> bool hasExtension(const std::array<const char*, N>& extensions, const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* e) { return SameTextIgnoringCase(extension, e); });
}

// N comes from the signature's array, so exactly its length is read. A file shorter than that, or
// one that cannot be opened, fails the read and gives false.
template <std::size_t N> bool startsWith(const std::string& path, const unsigned char (&signature)[N])
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[N] = {};
    return in.read(reinterpret_cast<char*>(head), N) && std::equal(head, head + N, signature);
}

// What the file's content is, in words, for a refusal of a workbook of the other Excel family.
std::string describeFamily(const std::string& filter)
{
    if (contains(BinaryFilters, filter))
        return "an Excel 97-2003 workbook";
    if (contains(OpenXmlFilters, filter))
        return "an Excel 2007 or later workbook";
    return {};
}

} // namespace

namespace {

// Reads a little-endian 16-bit number: the bytes 09 08 give 0x0809. The casts keep bytes from 0x80
// up from being extended as negative numbers. The caller must make sure that at + 1 lies inside
// the string.
std::uint16_t word(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// True when the stream begins with the BOF record of a BIFF8 workbook globals and holds no FILEPASS record
// among them (an encrypted workbook is left to the office).
bool isPlainBiff8Workbook(const std::string& stream)
{
    constexpr std::uint16_t Bof = 0x0809, Eof = 0x000A, FilePass = 0x002F;
    // The size test comes first because the four words read here take up bytes 0 to 7. The
    // record's own length must be at least 4 for the version and the type to belong to it.
    if (stream.size() < 8 || word(stream, 0) != Bof || word(stream, 2) < 4 || word(stream, 4) != 0x0600 ||
        word(stream, 6) != 0x0005)
        return false;
    // A record is a 2-byte id, a 2-byte length and that many bytes of data: a first record of
    // length 16 puts the next at 20. Each step is at least 4, so the walk ends even on zero
    // lengths, and the loop's condition keeps the header inside the stream.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t id = word(stream, at);
        if (id == Eof)
            return true;
        if (id == FilePass)
            return false;
        at += 4 + word(stream, at + 2);
    }
    // The stream ran out before the globals ended, so it is cut short or its lengths are wrong,
    // and the quick answer is withheld.
    return false;
}

// The content type of the workbook part /xl/workbook.xml in the package's [Content_Types].xml.
std::string workbookContentType(const formats::ZipArchive& archive)
{
    // An archive that lists the workbook part but does not hold it gives an empty type, which
    // matches no filter.
    const auto types = archive.member("[Content_Types].xml");
    if (!types || !archive.member("xl/workbook.xml"))
        return {};
    for (const formats::XmlElement& child : formats::OutlineXml(*types).children)
        if (formats::XmlLocalName(child.start.name) == "Override" &&
            formats::XmlAttribute(child.start, "PartName").value_or("") == "/xl/workbook.xml")
            return formats::XmlAttribute(child.start, "ContentType").value_or("");
    return {};
}

} // namespace

std::optional<std::string> ReadingFilterOfUsualWorkbook(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    const bool xls = SameTextIgnoringCase(extension, ".xls"), xlsx = SameTextIgnoringCase(extension, ".xlsx"),
               xlsm = SameTextIgnoringCase(extension, ".xlsm");
    if (!xls && !xlsx && !xlsm)
        return std::nullopt;
    std::string bytes;
    // ReadWholeFile returns an error code, so true means failure. It is not reported here;
    // RefusalReason opens the file again and names the cause.
    if (ReadWholeFile(path, bytes))
        return std::nullopt;
    try {
        // Extension and container must agree. A ZIP archive named .xls falls through both branches
        // and is left undecided, though FilterFitsExtension would accept it.
        if (xls && formats::CompoundFile::HasSignature(bytes)) {
            const auto workbook = formats::CompoundFile(bytes).stream("Workbook");
            if (workbook && isPlainBiff8Workbook(*workbook))
                return std::string("MS Excel 97");
        } else if (!xls && formats::ZipArchive::HasSignature(bytes)) {
            const std::string type = workbookContentType(formats::ZipArchive(bytes));
            // The type must be the one of this extension: a macro-enabled workbook named .xlsx
            // gets no answer here.
            if (xlsx && type == "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")
                return std::string("Calc MS Excel 2007 XML");
            if (xlsm && type == "application/vnd.ms-excel.sheet.macroEnabled.main+xml")
                return std::string("Calc MS Excel 2007 VBA XML");
        }
    } catch (const formats::VbaFormatError&) {
        // damaged: the office's detection and load tell what is wrong
    }
    return std::nullopt;
}

std::string DetectReadingFilter(const Reference<css::uno::XComponentContext>& context, const std::string& path)
{
    Reference<css::document::XTypeDetection> detection(
        context->getServiceManager()->createInstanceWithContext("com.sun.star.document.TypeDetection", context),
        UNO_QUERY_THROW);
    // The descriptor goes in with the URL alone and is filled in by the call, so it must be a
    // variable that outlives it.
    css::uno::Sequence<css::beans::PropertyValue> descriptor =
        Properties({Property("URL", css::uno::Any(FileUrl(path)))});
    // A deep detection looks into the content; the descriptor comes back with the filter that reads it.
    if (detection->queryTypeByDescriptor(descriptor, true).isEmpty())
        return {};
    // Iterating over a non-const Sequence would ask for writable access and could copy its shared
    // data; as_const avoids that.
    for (const auto& property : std::as_const(descriptor)) {
        rtl::OUString filter;
        if (property.Name == "FilterName" && (property.Value >>= filter))
            return ToUtf8(filter);
    }
    return {};
}

bool FilterFitsExtension(const std::string& filter, const std::string& path)
{
    // Excel opens an Office Open XML workbook named .xls (after a warning that DisplayAlerts answers), but
    // refuses an Excel 97-2003 workbook under an Office Open XML name.
    if (hasExtension(BinaryExtensions, path))
        return contains(BinaryFilters, filter) || contains(OpenXmlFilters, filter);
    if (hasExtension(OpenXmlExtensions, path))
        return contains(OpenXmlFilters, filter);
    return contains(BinaryFilters, filter) || contains(OpenXmlFilters, filter) || contains(OpenDocumentFilters, filter);
}

std::string RefusalMessage(const std::string& path, const std::string& reason)
{
    return "The workbook '" + path + "' cannot be processed: " + reason;
}

std::string RefusalReason(const std::string& path, const std::string& filter)
{
    // errno is read straight after the failed open, before another call can overwrite it. This
    // test and the one for emptiness come before the filter is judged, so that the plainest cause
    // is the one reported.
    if (std::ifstream probe(path, std::ios::binary); !probe)
        return std::string("it cannot be read: ") + std::strerror(errno);
    std::error_code ec;
    // is_regular_file keeps a directory from being called empty, and ec is tested last because
    // file_size sets it.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec)
        return "it is empty";
    if (FilterFitsExtension(filter, path))
        return {};
    // An extension of neither family leaves both false, and both signatures are then tried. For
    // .xls only the compound file counts as damaged, for .xlsx only the ZIP archive.
    const bool binaryName = hasExtension(BinaryExtensions, path);
    const bool openXmlName = hasExtension(OpenXmlExtensions, path);
    const std::string family = describeFamily(filter);
    // For example, "MS Excel 97" found in a.xlsx gives: it is an Excel 97-2003 workbook, not the
    // kind of workbook its extension '.xlsx' names.
    if (!family.empty())
        return "it is " + family + ", not the kind of workbook its extension '" + fs::path(path).extension().string() +
               "' names";
    // The container of the family is there, but the office finds no workbook in it.
    if (((binaryName || !openXmlName) && startsWith(path, CompoundFileSignature)) ||
        ((openXmlName || !binaryName) && startsWith(path, ZipSignature)))
        return "the file is damaged or truncated (the office finds no readable workbook in it)";
    return "it is not an Excel workbook";
}

std::string LoadRefusalReason(const OfficeReports& reports)
{
    // A password request among the reports decides the answer wherever it stands, since other
    // reports do not end the loop. Without one, even an empty list gives the general reason below.
    for (const auto& report : reports.reports())
        if (report.type.find("PasswordRequest") != std::string::npos)
            return "it is protected by a password";
    return "the office could read it only in part (the file is damaged or truncated)";
}

} // namespace zarododi::lo
