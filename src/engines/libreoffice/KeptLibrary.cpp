/*
 * Undoes what a macro run leaves behind in a loaded library, and tells whether its file or its
 * document has changed. Both resets work on one LibraryRunState and leave the library alone when
 * it was not looked up or no longer exists.
 */
#include "engines/libreoffice/KeptLibrary.h"

#include "engines/libreoffice/UnoSupport.h"

#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>
#include <com/sun/star/util/XModifiable.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;

std::optional<FileStamp> StampOf(const std::string& path)
{
    std::error_code ec;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    stamp.written = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return stamp;
}

void ResetBasicState(const LibraryRunState& state)
{
    if (!state.library || !state.library->exists())
        return;
    for (const auto& [module, text] : state.preparedModules)
        state.library->modules->replaceByName(ToOUString(module), css::uno::Any(ToOUString(text)));
}

void RemoveCallingModule(LibraryRunState& state)
{
    if (state.callerModule.empty())
        return;
    // The name is copied before the state is cleared, and the state is cleared before the library
    // is checked, so the module is forgotten even when the library is gone.
    const rtl::OUString module = ToOUString(state.callerModule);
    state.callerModule.clear();
    state.callerSource.clear();
    state.callerScripts.clear();
    if (!state.library || !state.library->exists())
        return;
    Reference<css::script::vba::XVBAModuleInfo> infos(state.library->modules, UNO_QUERY);
    if (infos.is() && infos->hasModuleInfo(module))
        infos->removeModuleInfo(module);
    if (state.library->modules->hasByName(module))
        state.library->modules->removeByName(module);
}

bool IsModified(const Reference<css::lang::XComponent>& document)
{
    Reference<css::util::XModifiable> modifiable(document, UNO_QUERY);
    return modifiable.is() && modifiable->isModified();
}

} // namespace zarododi::lo
