#pragma once

// The generated Basic module through which a library macro is called (the "trampoline"): a direct invoke of a Basic
// script swallows the errors the macro raises, so the module traps them and returns their number and description.
// Its first two parameters are the open workbooks' documents and which of them to watch: before and after the
// macro it looks, inside the office, at what the macro may have changed there - whether the office still holds
// just those documents, and the text of each watched document's VBA modules - so that the engine need not ask for
// either when nothing changed. Only validated identifiers are written into its source; argument values travel as
// invoke arguments.

#include <string>
#include <vector>

namespace zarododi::lo {

// The function that calls the macro, and a second one that only answers: it tells a library that does not compile
// (nothing runs) from a macro that ended everything with the End statement (the call returns nothing).
inline constexpr const char* CallFunction = "ZzRun";
inline constexpr const char* ProbeFunction = "ZzProbe";
// What the call returns after what it saw: this when the macro ended, the other followed by
// "<number>:<description>" when it failed. Anything else means the call did not run, which is what the office does
// when any module of the library fails to compile.
inline constexpr const char* SucceededReport = "ZzOK";
inline constexpr const char* FailedReport = "ZzERR";

// The module's source for a call of module.procedure. parameters names the call function's own parameters after
// the two it always has ("a1, a3"); callList is the macro's argument list, omitted ones left blank ("a1, , a3").
std::string CallingModuleSource(const std::string& module, const std::string& procedure, const std::string& parameters,
                                const std::string& callList);

// What the call saw of the documents given to it, and its report.
struct CallAnswer
{
    std::string report;
    // The office held the documents given, and no other, before and after the macro.
    bool sameDocuments = false;
    // For each document given, in order: it was watched, and its VBA modules had the same text after the macro as
    // before. Empty when the call could not tell.
    std::vector<bool> sameCode;
};

// The answer of a call given that many documents; a report without what the call saw (the call did not end, or
// did not run) tells nothing of the documents.
CallAnswer ParseCallAnswer(const std::string& answer, std::size_t documents);

} // namespace zarododi::lo
