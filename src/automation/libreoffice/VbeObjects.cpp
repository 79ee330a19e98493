// VBE, VBProject, VBComponents, VBComponent and CodeModule over the VBA library of the active workbook.
#include "automation/libreoffice/DocumentBasic.h"
#include "automation/libreoffice/ExcelObjects.h"
#include "automation/libreoffice/ModuleText.h"
#include "core/PathRules.h"

#include <algorithm>

namespace zarododi::lo {

namespace {

using WorkbookId = OfficeInstance::WorkbookId;

// A module of a document's VBA project, found again by name for every read.
struct ModuleRef
{
    std::shared_ptr<OfficeInstance> instance;
    WorkbookId workbook;
    std::string name;

    VbaLibrary library() const { return VbaLibraryOf(instance->document(workbook)); }
};

class CodeModuleObject final : public MemberObject
{
public:
    explicit CodeModuleObject(ModuleRef module) : module_(std::move(module)) {}

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "CountOfLines"))
            return Variant(static_cast<std::int32_t>(lines().size()));
        if (IsMember(name, "Lines")) {
            RequireArguments(name, args, 2);
            return Variant(linesText(args[0].toInt(), args[1].toInt()));
        }
        if (IsMember(name, "Name"))
            return Variant(module_.name);
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::vector<std::string> lines()
    {
        return module_.instance->guard([&] { return EditorLines(module_.library().source(module_.name)); });
    }

    // Lines start to start + count - 1 (from 1), joined by CR LF as the VBA editor gives them.
    std::string linesText(std::int32_t start, std::int32_t count)
    {
        if (start < 1 || count < 0)
            throw Error("Invalid procedure call or argument");
        const std::vector<std::string> all = lines();
        const std::size_t first = static_cast<std::size_t>(start) - 1;
        const std::size_t end = std::min(all.size(), first + static_cast<std::size_t>(count));
        std::string text;
        for (std::size_t i = first; i < end; ++i) {
            if (i > first)
                text += "\r\n";
            text += all[i];
        }
        return text;
    }

    ModuleRef module_;
};

class ComponentObject final : public MemberObject
{
public:
    explicit ComponentObject(ModuleRef module) : module_(std::move(module)) {}

protected:
    Variant member(const std::string& name, const std::vector<Variant>&) override
    {
        if (IsMember(name, "Name"))
            return Variant(module_.name);
        if (IsMember(name, "Type"))
            return Variant(static_cast<std::int32_t>(
                module_.instance->guard([&] { return module_.library().excelType(module_.name); })));
        if (IsMember(name, "CodeModule"))
            return Variant(DispatchPtr(std::make_shared<CodeModuleObject>(module_)));
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    ModuleRef module_;
};

class ComponentsObject final : public MemberObject
{
public:
    ComponentsObject(std::shared_ptr<OfficeInstance> instance, WorkbookId workbook)
        : instance_(std::move(instance)), workbook_(workbook)
    {
        names_ = instance_->guard([&] { return VbaLibraryOf(instance_->document(workbook_)).moduleNames(); });
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "Count"))
            return Variant(static_cast<std::int32_t>(names_.size()));
        if (IsMember(name, "Item")) {
            RequireArguments(name, args, 1);
            return Variant(
                DispatchPtr(std::make_shared<ComponentObject>(ModuleRef{instance_, workbook_, item(args[0])})));
        }
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::string item(const Variant& index) const
    {
        if (index.kind() == Variant::Kind::String) {
            for (const auto& n : names_)
                if (SameTextIgnoringCase(n, index.toString()))
                    return n;
            throw Error("Subscript out of range");
        }
        const std::int32_t i = index.toInt();
        if (i < 1 || static_cast<std::size_t>(i) > names_.size())
            throw Error("Subscript out of range");
        return names_[static_cast<std::size_t>(i) - 1];
    }

    std::shared_ptr<OfficeInstance> instance_;
    WorkbookId workbook_;
    std::vector<std::string> names_;
};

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
        if (IsMember(name, "ActiveVBProject"))
            return Variant(DispatchPtr(std::make_shared<ProjectObject>(instance_, instance_->activeWorkbook())));
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::shared_ptr<OfficeInstance> instance_;
};

} // namespace

DispatchPtr MakeVbe(std::shared_ptr<OfficeInstance> instance)
{
    return std::make_shared<VbeObject>(std::move(instance));
}

} // namespace zarododi::lo
