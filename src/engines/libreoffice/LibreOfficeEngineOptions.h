#pragma once

#include <cstddef>
#include <string>

namespace zarododi::lo {

// Settings of the LibreOffice engine.
struct LibreOfficeEngineOptions
{
    // Where private office profiles are kept; empty: a fresh folder under the system's temporary folder.
    std::string profileRoot;
    // Keep one office process for the instances created one after another, instead of one process per
    // instance. Every instance loads its documents afresh and closes them on Quit, but for a kept library.
    bool reuseProcess = false;
    // With process reuse: the library whose macro an instance ran stays loaded in the process for the next
    // instance that opens it first, with its Basic state reset, unless the macro changed or closed it or its
    // file changed. Results are those of a library loaded afresh for every instance.
    bool keepLibrary = false;
    // How long to wait for a starting office to accept the connection.
    int connectTimeoutSeconds = 60;
    // With process reuse: how many free processes are kept for later instances (one per worker of a parallel
    // run); further ones are ended when handed back.
    std::size_t keptProcesses = 1;
    // With process reuse: a process is ended instead of kept once it has served this many instances (0: no
    // limit), or once its resident memory exceeds this many MiB (0: no limit).
    std::size_t instancesPerProcess = 0;
    std::size_t processMemoryLimitMiB = 0;
    // How long the office may take to list or close its documents once a macro has ended, which it does at once
    // unless it stopped answering; past it the office is ended and the workbook fails (0: no bound).
    int answerSeconds = 60;
    // How long the office may take to write a workbook (0: no bound); past it the office is ended and the
    // workbook fails. A run's own --timeout bounds the whole workbook besides.
    int storeSeconds = 600;
    // Show the view of every workbook before a macro runs (OfficeInstance::showViewsForMacro), as the macro needs
    // for ActiveCell, Selection, Range.End, Activate and Select to work as in Excel. Off, a view is shown only for
    // a save; the benchmark turns it off to measure what the views cost.
    bool viewsForMacros = true;
    // Show a workbook's view only where it changes the result: before a store when the workbook's file holds
    // sheet view settings (OfficeInstance::viewNeededForStore), before a macro when the code of an open workbook
    // may reach a view (OfficeInstance::showViewsForMacro). Off, every workbook's view is shown before a macro (with
    // viewsForMacros) and before every store; the benchmark turns it off to compare.
    bool viewsWhereNeeded = true;
};

} // namespace zarododi::lo
