#include "automation/AutomationFactory.h"

#include "core/Error.h"

namespace zarododi {

namespace {

AutomationFactory& installedFactory()
{
    static AutomationFactory factory;
    return factory;
}

} // namespace

std::string UnsupportedMemberMessage(const std::string& name)
{
    return "Method '" + name + "' not supported by automation object";
}

std::string CreationFailureMessage(const std::string& reason, const std::string& progId)
{
    return reason + ", ProgID: \"" + progId + "\"";
}

AutomationFactory SetAutomationFactory(AutomationFactory factory)
{
    std::swap(installedFactory(), factory);
    return factory;
}

DispatchPtr CreateAutomationObject(const std::string& progId)
{
    auto& factory = installedFactory();
    if (!factory)
        throw Error(CreationFailureMessage("Class not registered", progId));
    DispatchPtr object = factory(progId);
    if (!object)
        throw Error(CreationFailureMessage("Class not registered", progId));
    return object;
}

} // namespace zarododi
