#pragma once

// A macro that closes the workbook it runs from (ThisWorkbook.Close) has the office post the close, which then
// happens at some later moment while the workbook's own Basic may still be running, and now and then leaves the
// office deadlocked. So while a macro runs, the close command of that workbook's window is taken: it is only noted,
// and the instance closes the workbook itself once the macro has ended. Excel closes it at once and ends the macro;
// here the statements after the Close still run, and the workbook is gone when the macro has ended in both.

#include <com/sun/star/lang/XComponent.hpp>

#include <memory>

namespace zarododi::lo {

class OwnCloseInterception
{
public:
    // Starts taking the close command of the document's window; nothing is taken when it has none.
    explicit OwnCloseInterception(const css::uno::Reference<css::lang::XComponent>& document);
    // Gives the window back its own handling of the command.
    ~OwnCloseInterception();
    OwnCloseInterception(const OwnCloseInterception&) = delete;
    OwnCloseInterception& operator=(const OwnCloseInterception&) = delete;

    // True when the document was asked to close meanwhile.
    bool closeAsked() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace zarododi::lo
