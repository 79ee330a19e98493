#include "engines/libreoffice/windowsobjects/VbaError.h"

#include <com/sun/star/script/BasicErrorException.hpp>

#include <dlfcn.h>

namespace zarododi::windowsobjects {

namespace {

// StarBASIC::Error(ErrCode, const OUString&) of the office's Basic runtime (exported by both the 7.x and the
// 25.x office). ErrCode is a class holding one 32-bit value, passed as that value. A code that is no Basic error
// of its own reaches the macro as that number, as Err.Raise does.
using BasicErrorFunction = void (*)(sal_uInt32, const rtl::OUString&);

BasicErrorFunction basicError()
{
    static const BasicErrorFunction function =
        reinterpret_cast<BasicErrorFunction>(::dlsym(RTLD_DEFAULT, "_ZN9StarBASIC5ErrorE7ErrCodeRKN3rtl8OUStringE"));
    return function;
}

// The Basic runtime's module and procedure of the running statement (StarBASIC::GetActiveModule and
// GetActiveMethod(0)), and a name of either (SbxVariable::GetName, whose object both start with).
using ActiveModuleFunction = void* (*)();
using ActiveMethodFunction = void* (*)(sal_uInt16);
using NameFunction = const rtl::OUString& (*)(const void*, int);

template <typename Function> Function basicFunction(const char* symbol)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, symbol));
}

} // namespace

rtl::OUString RunningProcedure()
{
    static const auto activeModule = basicFunction<ActiveModuleFunction>("_ZN9StarBASIC15GetActiveModuleEv");
    static const auto activeMethod = basicFunction<ActiveMethodFunction>("_ZN9StarBASIC15GetActiveMethodEt");
    static const auto nameOf = basicFunction<NameFunction>("_ZNK11SbxVariable7GetNameE11SbxNameType");
    if (!activeModule || !activeMethod || !nameOf)
        return {};
    const void* module = activeModule();
    const void* method = activeMethod(0);
    if (!module || !method)
        return {};
    return "module " + nameOf(module, 0) + ", procedure " + nameOf(method, 0);
}

void RaiseVbaError(int number, const rtl::OUString& description)
{
    if (const BasicErrorFunction raise = basicError()) {
        raise(static_cast<sal_uInt32>(number), description);
        return;
    }
    throw css::script::BasicErrorException(description, {}, number, description);
}

} // namespace zarododi::windowsobjects
