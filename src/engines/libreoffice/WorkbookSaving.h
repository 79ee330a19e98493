#pragma once

#include "automation/Office.h"
#include "engines/libreoffice/OfficeInstance.h"

#include <com/sun/star/document/XDocumentProperties.hpp>

#include <string>

namespace zarododi::lo {

// Saves the instance's workbook under the target in the format (SaveFormat::Own: from the target's extension, else
// the workbook's own). Returns a note on how the saved project differs from the source's, empty when it does not.
// A workbook saved over its own file with nothing changed but its document properties gets them written into the
// file, which keeps every other byte.
std::string SaveWorkbookAs(OfficeInstance& instance, OfficeInstance::WorkbookId workbook, const std::string& target,
                           SaveFormat format);

// The document properties of a workbook's document.
css::uno::Reference<css::document::XDocumentProperties> DocumentPropertiesOf(const OfficeInstance::Document& document);

} // namespace zarododi::lo
