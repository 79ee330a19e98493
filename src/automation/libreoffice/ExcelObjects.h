#pragma once

#include "automation/DispatchObject.h"
#include "automation/libreoffice/OfficeInstance.h"

#include <memory>

namespace zarododi::lo {

// Base of the engine's objects: get and call of a member do the same, as a method-or-property-get does.
class MemberObject : public DispatchObject
{
public:
    Variant get(const std::string& name, const std::vector<Variant>& args) override { return member(name, args); }
    Variant call(const std::string& name, const std::vector<Variant>& args) override { return member(name, args); }
    void put(const std::string& name, const Variant&) override { throw Error(UnsupportedMemberMessage(name)); }

protected:
    virtual Variant member(const std::string& name, const std::vector<Variant>& args) = 0;
};

// The Application object of an instance. The instance (and its office process) lives as long as this object
// or any object reached from it; the last one to go quits the instance if Quit was not called.
DispatchPtr MakeApplication(std::shared_ptr<OfficeInstance> instance);

// The instance behind an Application object made by MakeApplication, or nullptr for any other object.
std::shared_ptr<OfficeInstance> InstanceOf(const DispatchPtr& application);

// The VBE object of an instance.
DispatchPtr MakeVbe(std::shared_ptr<OfficeInstance> instance);

// A member name compared as automation does: letter case ignored.
bool IsMember(const std::string& name, const char* member);

// Raises Error when there are fewer arguments than the member needs.
void RequireArguments(const std::string& member, const std::vector<Variant>& args, std::size_t count);

} // namespace zarododi::lo
