#pragma once

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace zarododi::lo {

// Shows the document's view, to no screen: the office is headless, so nothing appears on a desktop. A document
// loaded hidden has a frame and a controller but no shown view, and the office's Excel objects that work through a
// view find none: ActiveCell, Range.End and Names.Add fail with "No ViewShell available", Workbook.Activate does
// nothing, and the export writes no sheet view settings (frozen panes, active sheet). Showing an already shown view
// does nothing.
void ShowView(const css::uno::Reference<css::lang::XComponent>& document);

// Shows the document's view as ShowView does, and lets the office finish setting it up (its sheet view settings:
// active sheet, active cell, panes) before anything else happens, as a store taken from the view needs.
void ShowViewSettled(const css::uno::Reference<css::lang::XComponent>& document);

// Keeps the document's views from drawing, and lets them draw again (the office's lockControllers: nested).
void LockDrawing(const css::uno::Reference<css::lang::XComponent>& document);
void UnlockDrawing(const css::uno::Reference<css::lang::XComponent>& document);

// Lets the office handle what showing views set off (their windows taking the focus, which makes their document the
// office's current one) before anything else happens, so that it does not happen later, while a macro runs.
void SettleShownViews(const css::uno::Reference<css::uno::XComponentContext>& context);

} // namespace zarododi::lo
