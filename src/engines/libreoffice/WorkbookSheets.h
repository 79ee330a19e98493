#pragma once

// The sheets of a loaded workbook, in order. Internal to the LibreOffice engine.

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <vector>

namespace zarododi::lo {

// Every sheet of the document in order; none when it is no spreadsheet document.
std::vector<css::uno::Reference<css::sheet::XSpreadsheet>>
WorksheetsOf(const css::uno::Reference<css::lang::XComponent>& document);

} // namespace zarododi::lo
