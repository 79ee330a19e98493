#pragma once

// Which modules of a document's VBA library compile. The office compiles every module of a library before it
// runs any of them and tells no caller which one failed, so each module is compiled again in a scratch library
// of the same document, together with the modules that compile, and a probe function that answers only when
// the whole scratch library compiled. The document's own library is left as it was.

#include <com/sun/star/lang/XComponent.hpp>

#include <string>
#include <vector>

namespace zarododi::lo {

struct ModuleCompileResult
{
    std::string module;
    bool compiles = true;
    // Where a module that does not compile fails, counted as the VBA editor counts its lines (from 1): the
    // line that makes it fail, else the first line of the procedure that does; 0 when it cannot be told.
    int line = 0;
};

// Every module of the document's VBA library, in the order the office keeps them. Empty without a library.
std::vector<ModuleCompileResult> CheckModulesCompile(const css::uno::Reference<css::lang::XComponent>& document);

// "module Module2, line 14" for the first module that does not compile ("module Module2" when the line is not
// known), "" when every module compiles.
std::string DescribeCompileFailure(const std::vector<ModuleCompileResult>& results);

} // namespace zarododi::lo
