/*
 * Collects a document's sheets into a vector in index order, so that callers can loop over them
 * without handling the office's containers.
 */
#include "engines/libreoffice/WorkbookSheets.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

std::vector<Reference<css::sheet::XSpreadsheet>> WorksheetsOf(const Reference<css::lang::XComponent>& document)
{
    std::vector<Reference<css::sheet::XSpreadsheet>> result;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY);
    // A document that is no spreadsheet, or a null reference, gives an empty list; the query above
    // does not throw.
    if (!spreadsheet.is())
        return result;
    Reference<css::container::XIndexAccess> sheets(spreadsheet->getSheets(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i)
        result.emplace_back(sheets->getByIndex(i), UNO_QUERY_THROW);
    return result;
}

} // namespace zarododi::lo
