#pragma once

// Whether a file is the kind of Excel workbook its name says, before the office loads it. The office reads
// almost anything: a damaged workbook, random bytes or a text file named .xls would load as a sheet of text and
// be saved as a workbook of garbage. Internal to the LibreOffice engine.

#include "engines/libreoffice/OfficeReports.h"

#include <com/sun/star/uno/XComponentContext.hpp>

#include <optional>
#include <string>

namespace zarododi::lo {

// The office filter that reads the file, found from its content; empty when the office finds none.
std::string DetectReadingFilter(const css::uno::Reference<css::uno::XComponentContext>& context,
                                const std::string& path);

// The filter the office's type detection chooses for the file, told here from the file's bytes for the usual
// workbooks: an .xls file holding an Excel 97-2003 workbook ("MS Excel 97"), an .xlsx or .xlsm file holding the
// Office Open XML workbook of its extension. Nothing for any other file, which the office's detection then looks
// at: it takes a round trip and the office's reading of the file.
std::optional<std::string> ReadingFilterOfUsualWorkbook(const std::string& path);

// The import filters of the Excel workbook family a file extension names, as far as Excel opens them: the
// Office Open XML family for .xlsx/.xlsm/.xlsb/.xltx/.xltm/.xlam; that or the Excel 97-2003 binary family for
// .xls/.xlt/.xla; and for any other extension (a library may be named .izi) either of them or an OpenDocument
// spreadsheet.
bool FilterFitsExtension(const std::string& filter, const std::string& path);

// The text of an error refusing a workbook, e.g. "The workbook '/p/a.xls' cannot be processed: it is empty".
std::string RefusalMessage(const std::string& path, const std::string& reason);

// Why a file the office reads with `filter` (empty: none) is refused as the workbook its name says; empty
// when it is not. An empty file, a file whose content is no Excel workbook of the extension's family, and a
// workbook container the office cannot read (a damaged or truncated file) are refused.
std::string RefusalReason(const std::string& path, const std::string& filter);

// Why a workbook is refused whose load the office interrupted with reports: lost or unreadable data, a
// damaged package, a password.
std::string LoadRefusalReason(const OfficeReports& reports);

} // namespace zarododi::lo
