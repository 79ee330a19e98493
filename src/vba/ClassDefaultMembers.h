#pragma once

// The objects of the project's class modules as Excel uses them: "d(key)" reads the class's default member, and
// "d(key) = value", "d.Item(key) = value" give the key and the value to its Property Let. The office's Basic
// applies no default member of a class module (d(key) gives d itself) and drops the key when it assigns to a
// property with arguments (the Let stops with "Argument is not optional"), so the loaded copy writes both by name.
// No office types here.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// The function that reads the item of an object's item, or the element of an array item: `ZzItemOf(d(a), b)` for
// "d(a)(b)". The engine adds it at the end of a module that calls it.
inline constexpr char ItemOfItemReader[] = "ZzItemOf";

// The member an "Attribute Item.VB_UserMemId = 0" line of the module's stored text names; empty when none. The
// office drops such lines when it loads a module, so they are read from the workbook's own project.
std::string DefaultMemberOf(const std::string& source);

// The class module's default member (DefaultMemberOf) and the properties it assigns with
// a key besides the value (a Property Let or Set with two or more parameters). Its Enums are left empty.
ProjectClass ClassFactsOf(const std::string& name, const std::string& source);

// In the module `module` (one of `classes` or another):
// - a keyed Property Let or Set of the module's own class becomes "Sub Let_Item(Key, Value)" ("Set_Item"), its End
//   and Exit Property "End Sub" and "Exit Sub", on the same lines;
// - "[Set] d(key) = value" and "[Set] d.Item(key) = value" of a name declared As one of the classes (or Me in the
//   class) become "Call d.Let_Item(key, value)" ("Set_Item"), also after Then and Else of a single-line If;
// - a read "d(key)" of such a name becomes "d.Item(key)", and "d(a)(b)" becomes "ZzItemOf(d.Item(a), b)".
// Which class a name holds is taken from its declaration in the procedure, its parameters, or the module's.
void CallClassMembersByName(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                            const std::vector<ProjectClass>& classes, const std::string& module);

} // namespace zarododi::vba
