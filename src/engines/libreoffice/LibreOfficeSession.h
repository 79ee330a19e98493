#pragma once

#include "automation/Office.h"
#include "engines/libreoffice/OfficeInstance.h"

#include <memory>

namespace zarododi::lo {

// A session of the office on one instance: every operation straight on the instance and its documents. The
// instance (and its office process) lives as long as the session; a session that goes without quit() ends it.
class LibreOfficeSession final : public OfficeSession
{
public:
    explicit LibreOfficeSession(std::shared_ptr<OfficeInstance> instance) : instance_(std::move(instance)) {}

    WorkbookId openHidden(const std::string& path) override;
    WorkbookId workbookAt(int position) override;
    void runMacro(WorkbookId library, const MacroName& macro, const MacroArguments& arguments) override;
    std::string saveAs(WorkbookId workbook, const std::string& path, SaveFormat format) override;
    void close(WorkbookId workbook) override;
    std::vector<LibraryModule> modules(WorkbookId workbook) override;
    WorkbookProperties properties(WorkbookId workbook) override;
    void setProperties(WorkbookId workbook, const WorkbookProperties& properties) override;
    std::vector<ModuleCompilation> compileCheck(WorkbookId workbook) override;
    void quit() override;

    OfficeInstance& instance() { return *instance_; }

private:
    std::shared_ptr<OfficeInstance> instance_;
};

} // namespace zarododi::lo
