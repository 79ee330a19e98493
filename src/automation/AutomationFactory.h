#pragma once

#include "automation/DispatchObject.h"
#include "core/Error.h"

#include <functional>
#include <string>
#include <thread>

namespace zarododi {

// Raised by a factory whose office program cannot be started (not installed, or set up wrongly), with the reason
// in the words of that engine; front ends show it as it is.
class OfficeUnavailable : public Error
{
public:
    using Error::Error;
};

// Creates the application object of an engine for a ProgID such as "Excel.Application".
// A factory raises OfficeUnavailable, or Error("<reason>, ProgID: \"<progId>\"") when the server of the ProgID
// cannot create one.
using AutomationFactory = std::function<DispatchPtr(const std::string& progId)>;

// Installs the engine used by CreateAutomationObject and returns the one installed before.
// The front ends install an engine at start; unit tests install the fake engine.
AutomationFactory SetAutomationFactory(AutomationFactory factory);

// A new instance of the application for progId, from the installed engine. With no engine installed,
// raises Error("Class not registered, ProgID: \"<progId>\"").
DispatchPtr CreateAutomationObject(const std::string& progId);

// Formats the creation failure text: "<reason>, ProgID: \"<progId>\"".
std::string CreationFailureMessage(const std::string& reason, const std::string& progId);

// Makes the installed engine give up, at once, what the automation objects created on a thread are doing: an
// office call under way on that thread then fails soon. A run uses it to stop a workbook that overran its time.
using AutomationAbort = std::function<void(std::thread::id thread)>;

// Installs the abort of an engine and returns the one installed before. An engine installs its own when it
// makes a factory; without one, aborting does nothing.
AutomationAbort SetAutomationAbort(AutomationAbort abort);
void AbortAutomationOnThread(std::thread::id thread);

// Installs a factory for the lifetime of the guard and restores the previous one afterwards.
class ScopedAutomationFactory
{
public:
    explicit ScopedAutomationFactory(AutomationFactory factory) : previous_(SetAutomationFactory(std::move(factory))) {}
    ~ScopedAutomationFactory() { SetAutomationFactory(std::move(previous_)); }
    ScopedAutomationFactory(const ScopedAutomationFactory&) = delete;
    ScopedAutomationFactory& operator=(const ScopedAutomationFactory&) = delete;

private:
    AutomationFactory previous_;
};

} // namespace zarododi
