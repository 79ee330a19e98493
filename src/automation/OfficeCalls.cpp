#include "automation/OfficeCalls.h"

#include <exception>

namespace zarododi {

void WorkThenQuit(const DispatchPtr& application, const std::function<void(DispatchObject& application)>& work)
{
    try {
        work(*application);
    } catch (...) {
        try {
            application->call("Quit");
        } catch (const std::exception&) {
            // The instance is on its way out either way; the work's error is the one to report.
        }
        throw;
    }
    application->call("Quit");
}

DispatchPtr GetObject(DispatchObject& object, const std::string& name, const std::vector<Variant>& args)
{
    return object.get(name, args).toObject();
}

DispatchPtr OpenWorkbookAt(DispatchObject& application, std::int32_t index)
{
    return GetObject(application, "Workbooks", {Variant(index)});
}

void OpenWorkbook(DispatchObject& application, const std::string& path)
{
    GetObject(application, "Workbooks")->call("Open", {Variant(path)});
}

} // namespace zarododi
