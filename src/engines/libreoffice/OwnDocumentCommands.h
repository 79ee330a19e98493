#pragma once

// The commands a macro gives the workbook it runs from, taken at that workbook's window while the macro runs:
// - Close (ThisWorkbook.Close): the office would post the close, which then happens at some later moment while the
//   workbook's own Basic may still be running, and now and then leaves the office deadlocked. It is only noted, and
//   the instance closes the workbook itself once the macro has ended. Excel closes it at once and ends the macro;
//   here the statements after the Close still run, and the workbook is gone when the macro has ended in both.
// - Save (ThisWorkbook.Save): the office would not write the library as Excel does (its code is the copy prepared
//   for the office). It is only noted, and the run refuses the workbook.

#include <com/sun/star/lang/XComponent.hpp>

#include <memory>
#include <string>

namespace zarododi::lo {

// The failure of a workbook whose macro saved the workbook it runs from.
std::string OwnSaveRefusedText(const std::string& path);

class OwnDocumentCommands
{
public:
    // Starts taking the commands at the document's window; nothing is taken when it has none.
    explicit OwnDocumentCommands(const css::uno::Reference<css::lang::XComponent>& document);
    // Gives the window back its own handling of the command.
    ~OwnDocumentCommands();
    OwnDocumentCommands(const OwnDocumentCommands&) = delete;
    OwnDocumentCommands& operator=(const OwnDocumentCommands&) = delete;

    // Forgets the commands taken so far: another macro starts.
    void forget();

    // True when the document was asked to close, or to save itself, since the start or the last forget().
    bool closeAsked() const;
    bool saveAsked() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace zarododi::lo
