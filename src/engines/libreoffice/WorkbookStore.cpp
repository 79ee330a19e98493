#include "engines/libreoffice/WorkbookStore.h"
#include "core/PathRules.h"

#include "core/Error.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/OfficeReports.h"
#include "engines/libreoffice/SaveLeftovers.h"
#include "engines/libreoffice/UnoSupport.h"
#include "formats/CompoundFile.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

namespace {

constexpr const char* XlsxFilter = "Calc MS Excel 2007 XML";
constexpr const char* XlsmFilter = "Calc MS Excel 2007 VBA XML";
constexpr const char* XlsbMessage = "LibreOffice cannot write the Excel Binary Workbook format (.xlsb)";

std::string filterForFormatNumber(std::int32_t format)
{
    switch (format) {
    case 56:    // xlExcel8
    case 43:    // xlExcel9795: the office writes no Excel 95 files; the Excel 97 format is its successor
    case -4143: // xlWorkbookNormal
        return Excel97Filter;
    case 51: // xlOpenXMLWorkbook
        return XlsxFilter;
    case 52: // xlOpenXMLWorkbookMacroEnabled
        return XlsmFilter;
    case 50: // xlExcel12
        throw Error(XlsbMessage);
    case 60: // xlOpenDocumentSpreadsheet
        return "calc8";
    default:
        throw Error("The file format " + std::to_string(format) + " is not supported");
    }
}

// The export filter's warnings mean the file lacks part of the workbook: it must not become the target.
void RefuseReportedLoss(const OfficeReports& reports, const std::string& targetPath)
{
    if (!reports.empty())
        throw Error("'" + targetPath +
                    "' cannot be saved: the office could not write all of the workbook in this "
                    "format");
}

// The system's words for an error number, as the end of a sentence: "no space left on device".
std::string SystemReason(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// True when a file of 64 KiB cannot be written into the folder for want of room.
bool NoSpaceLeftIn(const std::string& folder)
{
    std::string probe = folder + "/.zarododi-room-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno == ENOSPC;
    const std::string block(std::size_t(64) * 1024, '\0');
    const bool full = ::write(fd, block.data(), block.size()) < static_cast<ssize_t>(block.size()) || ::fsync(fd) != 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return full;
}

// Raises Error when the file the office wrote is not whole.
void RefuseIncompleteFile(const std::string& path, const std::string& filter, const std::string& targetPath)
{
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        throw Error("The result could not be written to '" + targetPath + "': " + error.message());
    if (!IsWholeFileOfFilter(bytes, filter))
        throw Error("The result could not be written to '" + targetPath +
                    "': the office wrote an incomplete file (is the disk full?)");
}

} // namespace

std::string ChooseSaveFilter(const std::string& targetPath, SaveFormat format, const std::string& loadedFilter)
{
    return ChooseSaveFilter(targetPath, format, [&] { return loadedFilter; });
}

std::string ChooseSaveFilter(const std::string& targetPath, SaveFormat format,
                             const std::function<std::string()>& loadedFilterOf)
{
    if (format != SaveFormat::Own)
        return filterForFormatNumber(static_cast<std::int32_t>(format));
    const std::string extension = fs::path(targetPath).extension().string();
    if (SameTextIgnoringCase(extension, ".xls"))
        return Excel97Filter;
    if (SameTextIgnoringCase(extension, ".xlsx"))
        return XlsxFilter;
    if (SameTextIgnoringCase(extension, ".xlsm"))
        return XlsmFilter;
    if (SameTextIgnoringCase(extension, ".xlsb"))
        throw Error(XlsbMessage);
    const std::string loadedFilter = loadedFilterOf();
    if (loadedFilter.empty())
        return XlsxFilter;
    // A workbook under an unknown extension may be taken for a template; it is saved as a workbook all the same.
    if (loadedFilter == "MS Excel 97 Vorlage/Template")
        return Excel97Filter;
    if (loadedFilter == "Calc MS Excel 2007 XML Template")
        return XlsxFilter;
    return loadedFilter;
}

bool IsWholeFileOfFilter(const std::string& bytes, const std::string& filter)
{
    try {
        if (filter == Excel97Filter)
            return formats::CompoundFile::HasSignature(bytes) &&
                   formats::CompoundFile(bytes).stream("Workbook").has_value();
        // The directory at the end of a zip file: a file cut short has none.
        return formats::ZipArchive::HasSignature(bytes) && !formats::ZipArchive(bytes).names().empty();
    } catch (const formats::VbaFormatError&) {
        return false;
    }
}

bool FilterKeepsMacros(const std::string& filter)
{
    return filter == Excel97Filter || filter == XlsmFilter;
}

std::int32_t FileFormatNumber(const std::string& filter)
{
    if (filter == Excel97Filter)
        return 56;
    if (filter == XlsxFilter)
        return 51;
    if (filter == XlsmFilter)
        return 52;
    if (filter == "Calc MS Excel 2007 Binary")
        return 50;
    if (filter == "calc8")
        return 60;
    if (filter == "MS Excel 97 Vorlage/Template")
        return 17; // xlTemplate8
    if (filter == "Calc MS Excel 2007 XML Template")
        return 54; // xlOpenXMLTemplate
    return 0;
}

std::string LoadedFilter(const Reference<css::lang::XComponent>& document)
{
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    if (!model.is())
        return {};
    const auto arguments = model->getArgs();
    for (sal_Int32 i = 0; i < arguments.getLength(); ++i) {
        rtl::OUString name;
        if (arguments[i].Name == "FilterName" && (arguments[i].Value >>= name))
            return ToUtf8(name);
    }
    return {};
}

void WriteDocumentFile(const Reference<css::lang::XComponent>& document, const std::string& path,
                       const std::string& filter, const std::string& targetPath)
{
    Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    OfficeReports reports;
    storable->storeToURL(FileUrl(path), Properties({Property("FilterName", css::uno::Any(ToOUString(filter))),
                                                    Property("Overwrite", css::uno::Any(true)),
                                                    Property("InteractionHandler", css::uno::Any(reports.handler()))}));
    RefuseReportedLoss(reports, targetPath);
}

void StoreDocument(const Reference<css::lang::XComponent>& document, const std::string& targetPath,
                   const std::string& filter, const WrittenFileStep& finish)
{
    std::error_code ec;
    fs::path target = fs::absolute(fs::path(targetPath), ec).lexically_normal();
    // A target that is a symbolic link is written where the link points, so the link stays a link.
    std::error_code linkError;
    if (!ec && fs::is_symlink(target, linkError)) {
        const fs::path resolved = fs::weakly_canonical(target, linkError);
        if (!linkError)
            target = resolved;
    }
    const fs::path folder = target.parent_path();
    if (ec || !fs::is_directory(folder, ec))
        throw Error("'" + targetPath + "' cannot be saved: the folder '" + folder.string() + "' does not exist");
    if (fs::is_directory(target, ec))
        throw Error("'" + targetPath + "' cannot be saved: a folder of that name exists");
    // A read-only file is refused as Excel refuses it, although the rename below would replace it.
    struct stat current
    {
    };
    if (::stat(target.c_str(), &current) == 0 && ((current.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw Error("'" + targetPath + "' cannot be saved: the file is read-only");

    RemoveLeftoversOfDeadSaves(folder.string());
    std::string temporary = SaveTemporaryPattern(folder.string());
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw Error("'" + targetPath + "' cannot be saved: " + std::strerror(errno));
    ::close(fd);
    try {
        try {
            WriteDocumentFile(document, temporary, filter, targetPath);
        } catch (const css::io::IOException&) {
            // The office names a full disk in its own terms, when it names it at all.
            if (NoSpaceLeftIn(folder.string()))
                throw Error("The result could not be written to '" + targetPath + "': " + SystemReason(ENOSPC));
            throw;
        }
        struct stat written
        {
        };
        if (::stat(temporary.c_str(), &written) != 0 || written.st_size == 0)
            throw Error("'" + targetPath + "' could not be saved: the office wrote nothing");
        RefuseIncompleteFile(temporary, filter, targetPath);
        if (finish)
            finish(temporary);
        if (const std::error_code error = PublishWrittenFile(temporary, target.string()))
            throw Error("The result could not be written to '" + targetPath + "': " + SystemReason(error.value()));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace zarododi::lo
