#pragma once

#include "automation/Office.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace zarododi::lo {

// The export filter of Excel 97-2003 workbooks (.xls).
inline constexpr const char* Excel97Filter = "MS Excel 97";

// The export filter for a save: from the format when one is given, else from the
// target's extension (.xls, .xlsx, .xlsm), else the filter the workbook was loaded with. Raises Error for a
// format the office cannot write (.xlsb) or a number it does not know.
std::string ChooseSaveFilter(const std::string& targetPath, SaveFormat format, const std::string& loadedFilter);
// The same, with the loaded filter asked for only when the format and the extension do not decide.
std::string ChooseSaveFilter(const std::string& targetPath, SaveFormat format,
                             const std::function<std::string()>& loadedFilter);

// True when files of the export filter hold a VBA project (.xls, .xlsm).
bool FilterKeepsMacros(const std::string& filter);

// Excel's file format number (Workbook.FileFormat) of an office filter; 0 for a format Excel has no number for.
std::int32_t FileFormatNumber(const std::string& filter);

// The filter the document was loaded with; empty for a new document.
std::string LoadedFilter(const css::uno::Reference<css::lang::XComponent>& document);

// True when the bytes are a whole file of the export filter's container: a compound file with its workbook
// stream for the Excel 97 filter, a zip archive with its directory for the others. A full disk can leave the
// office's file cut short without the office saying so.
bool IsWholeFileOfFilter(const std::string& bytes, const std::string& filter);

// The office writes the document to the file at path with the filter, replacing it, and nothing else: no check,
// no flush, no rename (see StoreDocument). Raises Error naming the target when the filter reports a loss.
void WriteDocumentFile(const css::uno::Reference<css::lang::XComponent>& document, const std::string& path,
                       const std::string& filter, const std::string& targetPath);

// Writes the document to the target with the filter, replacing an existing file without asking. The office
// writes into a temporary file in the target's folder, which is renamed over the target only once it has
// been written whole: a failed save leaves no partial file and leaves an existing target as it was.
// finish, when given, may rewrite the written file (its path is passed) before it replaces the target.
// Office exceptions pass through to the caller's guard; file system failures raise Error.
using WrittenFileStep = std::function<void(const std::string& writtenPath)>;
void StoreDocument(const css::uno::Reference<css::lang::XComponent>& document, const std::string& targetPath,
                   const std::string& filter, const WrittenFileStep& finish = {});

} // namespace zarododi::lo
