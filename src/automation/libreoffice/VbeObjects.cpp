// VBE, VBProject, VBComponents, VBComponent and CodeModule over the VBA project of the active workbook.
#include "automation/libreoffice/DocumentBasic.h"
#include "automation/libreoffice/ExcelObjects.h"
#include "automation/libreoffice/ProjectModules.h"
#include "core/PathRules.h"
#include "vba/VbaSourceText.h"

#include <algorithm>

namespace zarododi::lo {

namespace {

using WorkbookId = OfficeInstance::WorkbookId;

// Serves the source of one module from a copy taken at construction; later changes to the project
// do not show in it.
class CodeModuleObject final : public MemberObject
{
public:
    // lines_ is split from module_.source, not from the moved parameter. This relies on module_
    // being declared before lines_, as members are initialized in that order.
    explicit CodeModuleObject(ProjectModule module) : module_(std::move(module)), lines_(SplitLines(module_.source)) {}

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "CountOfLines"))
            return Variant(static_cast<std::int32_t>(lines_.size()));
        if (IsMember(name, "Lines")) {
            RequireArguments(name, args, 2);
            return Variant(linesText(args[0].toInt(), args[1].toInt()));
        }
        if (IsMember(name, "Name"))
            return Variant(module_.name);
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    // Lines start to start + count - 1 (from 1), joined by CR LF as the VBA editor gives them.
    std::string linesText(std::int32_t start, std::int32_t count) const
    {
        // A count of 0 is allowed and gives an empty text.
        if (start < 1 || count < 0)
            throw Error("Invalid procedure call or argument");
        const std::size_t first = static_cast<std::size_t>(start) - 1;
        const std::size_t end = std::min(lines_.size(), first + static_cast<std::size_t>(count));
        std::string text;
        for (std::size_t i = first; i < end; ++i) {
            if (i > first)
                text += "\r\n";
            text += lines_[i];
        }
        return text;
    }

    ProjectModule module_;
    std::vector<std::string> lines_;
};

// One module of the project, held as a copy. Arguments given to its members are ignored.
class ComponentObject final : public MemberObject
{
public:
    explicit ComponentObject(ProjectModule module) : module_(std::move(module)) {}

protected:
    Variant member(const std::string& name, const std::vector<Variant>&) override
    {
        if (IsMember(name, "Name"))
            return Variant(module_.name);
        if (IsMember(name, "Type"))
            return Variant(static_cast<std::int32_t>(module_.type));
        // Every access builds a new object and splits the source again.
        if (IsMember(name, "CodeModule"))
            return Variant(DispatchPtr(std::make_shared<CodeModuleObject>(module_)));
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    ProjectModule module_;
};

// The components in the project's order, read once when the collection is reached.
class ComponentsObject final : public MemberObject
{
public:
    ComponentsObject(const std::shared_ptr<OfficeInstance>& instance, WorkbookId workbook)
    {
        // Both reads go through the instance's guard, the library first because the module list is
        // made from it together with the workbook's path. The instance is not kept: afterwards the
        // collection answers from modules_ alone.
        const VbaLibrary library = instance->guard([&] { return VbaLibraryOf(instance->document(workbook)); });
        modules_ = instance->guard([&] { return ProjectModulesOf(library, instance->pathOf(workbook)); });
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "Count"))
            return Variant(static_cast<std::int32_t>(modules_.size()));
        if (IsMember(name, "Item")) {
            RequireArguments(name, args, 1);
            // The component gets its own copy of the module, so it stays valid after this
            // collection is gone.
            return Variant(DispatchPtr(std::make_shared<ComponentObject>(item(args[0]))));
        }
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    const ProjectModule& item(const Variant& index) const
    {
        // A string is always taken as a name, without regard to case, so "2" looks for a module
        // called 2 and not for the second one. Any other kind is converted to a number.
        if (index.kind() == Variant::Kind::String) {
            for (const auto& module : modules_)
                if (SameTextIgnoringCase(module.name, index.toString()))
                    return module;
            throw Error("Subscript out of range");
        }
        const std::int32_t i = index.toInt();
        // Positions count from 1: with 3 modules, 1 to 3 are accepted and 3 reads modules_[2].
        if (i < 1 || static_cast<std::size_t>(i) > modules_.size())
            throw Error("Subscript out of range");
        return modules_[static_cast<std::size_t>(i) - 1];
    }

    std::vector<ProjectModule> modules_;
};

// Stays bound to the workbook whose id it was given, even if another one becomes active later.
class ProjectObject final : public MemberObject
{
public:
    ProjectObject(std::shared_ptr<OfficeInstance> instance, WorkbookId workbook)
        : instance_(std::move(instance)), workbook_(workbook)
    {
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>&) override
    {
        // Builds a new collection on each access, so modules are read afresh here, while a
        // collection already handed out keeps its old list.
        if (IsMember(name, "VBComponents"))
            return Variant(DispatchPtr(std::make_shared<ComponentsObject>(instance_, workbook_)));
        if (IsMember(name, "Name"))
            return Variant(instance_->guard([&] { return VbaLibraryOf(instance_->document(workbook_)).name; }));
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::shared_ptr<OfficeInstance> instance_;
    WorkbookId workbook_;
};

class VbeObject final : public MemberObject
{
public:
    explicit VbeObject(std::shared_ptr<OfficeInstance> instance) : instance_(std::move(instance)) {}

protected:
    Variant member(const std::string& name, const std::vector<Variant>&) override
    {
        // The active workbook is asked for at each access, and its id is then fixed in the project
        // object.
        if (IsMember(name, "ActiveVBProject"))
            return Variant(DispatchPtr(std::make_shared<ProjectObject>(instance_, instance_->activeWorkbook())));
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::shared_ptr<OfficeInstance> instance_;
};

} // namespace

// Touches no workbook yet; one is looked up only when ActiveVBProject is read. The instance is
// shared with the project objects reached from here, which keep it alive.
DispatchPtr MakeVbe(std::shared_ptr<OfficeInstance> instance)
{
    return std::make_shared<VbeObject>(std::move(instance));
}

} // namespace zarododi::lo
