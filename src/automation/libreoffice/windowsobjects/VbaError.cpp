#include "automation/libreoffice/windowsobjects/VbaError.h"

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

} // namespace

void RaiseVbaError(int number, const rtl::OUString& description)
{
    if (const BasicErrorFunction raise = basicError()) {
        raise(static_cast<sal_uInt32>(number), description);
        return;
    }
    throw css::script::BasicErrorException(description, {}, number, description);
}

} // namespace zarododi::windowsobjects
