/*
 * Finds out which Basic modules of a document compile by copying them into temporary libraries and
 * running a small probe function beside them. All modules are tried together first; only if that
 * fails are they tried one by one, and the failing ones narrowed down to a line by blanking parts
 * of them. The document's own modules are only read. Results keep the order of the library's
 * module names, and line numbers are turned into those the VBA editor shows.
 */
#include "automation/libreoffice/CompileCheck.h"

#include "automation/libreoffice/DocumentBasic.h"
#include "automation/libreoffice/ModuleText.h"
#include "automation/libreoffice/UnoSupport.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/script/ModuleInfo.hpp>
#include <com/sun/star/script/ModuleType.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>

#include <atomic>
#include <optional>

namespace zarododi::lo {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// The probe's names share a library with the copied modules, so they are chosen to be unlikely to
// clash with them.
constexpr const char* ProbeModule = "ZzCompileProbe";
constexpr const char* ProbeFunction = "ZzAnswer";
constexpr const char* ProbeAnswer = "ZzCompiled";

struct ModuleCopy
{
    std::string name;
    // Kept apart so that single lines can be blanked while the others keep their index.
    std::vector<std::string> lines; // the office's source, line by line
    bool classModule = false;
};

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Compiles sets of modules in scratch libraries of the document, one library per try, removed after it.
class ScratchCompiler
{
public:
    explicit ScratchCompiler(const Reference<css::lang::XComponent>& document)
        : document_(document), libraries_(BasicLibrariesOf(document))
    {
    }

    // The verdict is the probe's answer: true only if the function beside the copied modules ran
    // and returned the expected text. An exception is passed on to the caller. The scratch library
    // is removed in both cases, so later tries do not meet these copies again.
    bool compiles(const std::vector<const ModuleCopy*>& modules)
    {
        const rtl::OUString name = unusedLibraryName();
        Reference<css::container::XNameContainer> library(libraries_->createLibrary(name), UNO_QUERY_THROW);
        try {
            // The module type goes along where the library offers this interface, so that a class
            // module is entered as a class and not as a normal module.
            Reference<css::script::vba::XVBAModuleInfo> infos(library, UNO_QUERY);
            for (const ModuleCopy* module : modules) {
                const rtl::OUString moduleName = ToOUString(module->name);
                library->insertByName(moduleName, Any(ToOUString(joinLines(module->lines))));
                if (infos.is()) {
                    css::script::ModuleInfo info;
                    info.ModuleType =
                        module->classModule ? css::script::ModuleType::CLASS : css::script::ModuleType::NORMAL;
                    infos->insertModuleInfo(moduleName, info);
                }
            }
            // The probe is a module of its own, added after the copies, so the text of the copied
            // modules stays as it was.
            library->insertByName(
                ToOUString(ProbeModule),
                Any(ToOUString(std::string("Option VBASupport 1\nFunction ") + ProbeFunction + "() As String\n    " +
                               ProbeFunction + " = \"" + ProbeAnswer + "\"\nEnd Function\n")));
            const bool answered = probe(ToUtf8(name)) == ProbeAnswer;
            libraries_->removeLibrary(name);
            return answered;
        } catch (...) {
            libraries_->removeLibrary(name);
            throw;
        }
    }

private:
    rtl::OUString unusedLibraryName() const
    {
        // Shared by all compilers in the process, so numbers are not handed out twice; the check
        // below skips names the document already holds.
        static std::atomic<unsigned> counter{0};
        for (;;) {
            const rtl::OUString name = ToOUString("ZzCompileCheck" + std::to_string(++counter));
            if (!libraries_->hasByName(name))
                return name;
        }
    }

    std::string probe(const std::string& library) const
    {
        Reference<css::script::provider::XScriptProviderSupplier> supplier(document_, UNO_QUERY_THROW);
        // The function is addressed as library.module.function, for example
        // ZzCompileCheck1.ZzCompileProbe.ZzAnswer, within this document.
        const auto script = supplier->getScriptProvider()->getScript(ToOUString("vnd.sun.star.script:" + library + "." +
                                                                                ProbeModule + "." + ProbeFunction +
                                                                                "?language=Basic&location=document"));
        Sequence<sal_Int16> outIndex;
        Sequence<Any> outValues;
        rtl::OUString answer;
        // If the result is not a string, the extraction leaves the answer empty and the comparison
        // in compiles fails.
        script->invoke({}, outIndex, outValues) >>= answer;
        return ToUtf8(answer);
    }

    Reference<css::lang::XComponent> document_;
    Reference<css::script::XLibraryContainer> libraries_;
};

// The list is taken by value, so the caller's stays unchanged. Only the pointer is stored: the
// module must outlive the use of the returned list.
std::vector<const ModuleCopy*> with(std::vector<const ModuleCopy*> set, const ModuleCopy* module)
{
    set.push_back(module);
    return set;
}

// The office line (from 0) that makes the module fail among those the modules that compile accept: first the
// procedure whose removal makes it compile, then the one line of it (or of the declarations, when no procedure
// is to blame) whose removal does. Lines are blanked, never removed, so that the others keep their places.
std::optional<std::size_t> locateFailure(ScratchCompiler& compiler, const std::vector<const ModuleCopy*>& context,
                                         const ModuleCopy& module)
{
    // Works on a copy and blanks both ends of the range as well; the copy lives until the compile
    // is over.
    auto compilesWithout = [&](std::size_t first, std::size_t last) {
        ModuleCopy trial = module;
        for (std::size_t i = first; i <= last; ++i)
            trial.lines[i].clear();
        return compiler.compiles(with(context, &trial));
    };
    // Lines already empty are skipped: blanking them changes nothing, and each try costs a whole
    // scratch library.
    auto blameOneLine = [&](std::size_t first, std::size_t last) -> std::optional<std::size_t> {
        for (std::size_t i = first; i <= last; ++i)
            if (!module.lines[i].empty() && compilesWithout(i, i))
                return i;
        return std::nullopt;
    };

    std::vector<std::pair<std::size_t, std::size_t>> procedures;
    std::optional<std::size_t> open;
    for (std::size_t i = 0; i < module.lines.size(); ++i) {
        // While a procedure is open, only a closing line counts; another opening line does not
        // start a new range.
        if (!open && OpensProcedure(module.lines[i]))
            open = i;
        else if (open && ClosesProcedure(module.lines[i])) {
            procedures.emplace_back(*open, i);
            open.reset();
        }
    }
    // A procedure that is never closed reaches to the last line.
    if (open)
        procedures.emplace_back(*open, module.lines.size() - 1);

    for (const auto& [first, last] : procedures) {
        if (!compilesWithout(first, last))
            continue;
        if (auto line = blameOneLine(first, last))
            return line;
        // The procedure is to blame but no single line is, for instance when two lines are wrong,
        // so its opening line stands for it.
        return first;
    }
    // The declarations: every line outside the procedures.
    std::size_t from = 0;
    // Goes through the gaps: with procedures (2, 5) and (7, 9) in 12 lines, these are 0 to 1, 6 to
    // 6 and, after the loop, 10 to 11.
    for (const auto& [first, last] : procedures) {
        if (first > from)
            if (auto line = blameOneLine(from, first - 1))
                return line;
        from = last + 1;
    }
    if (from < module.lines.size())
        return blameOneLine(from, module.lines.size() - 1);
    return std::nullopt;
}

} // namespace

std::vector<ModuleCompileResult> CheckModulesCompile(const Reference<css::lang::XComponent>& document)
{
    std::vector<ModuleCompileResult> results;
    const VbaLibrary library = VbaLibraryOf(document);
    if (!library.exists())
        return results;
    std::vector<ModuleCopy> modules;
    // The list is complete before pointers into it are taken below; adding to it later could leave
    // them dangling.
    for (const std::string& name : library.moduleNames())
        modules.push_back({name, SplitLines(library.source(name)), library.excelType(name) == ClassModuleType});
    for (const ModuleCopy& module : modules)
        results.push_back({module.name, true, 0});

    ScratchCompiler compiler(document);
    std::vector<const ModuleCopy*> all;
    for (const ModuleCopy& module : modules)
        all.push_back(&module);
    // The usual case costs a single try.
    if (compiler.compiles(all))
        return results;

    // Each module with those before it that compile; one that fails there is tried once more with every module
    // that compiles, in case it needs one that comes after it.
    std::vector<const ModuleCopy*> compiling;
    std::vector<std::size_t> failing;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (compiler.compiles(with(compiling, &modules[i])))
            compiling.push_back(&modules[i]);
        else
            failing.push_back(i);
    }
    for (std::size_t i : failing) {
        if (compiler.compiles(with(compiling, &modules[i])))
            continue;
        results[i].compiles = false;
        if (auto line = locateFailure(compiler, compiling, modules[i])) {
            // The office's source begins with lines of its own that the VBA editor does not show.
            const std::string source = joinLines(modules[i].lines);
            const std::size_t added = modules[i].lines.size() - EditorLines(source).size();
            if (*line >= added)
                results[i].line = static_cast<int>(*line - added + 1);
        }
    }
    return results;
}

std::string DescribeCompileFailure(const std::vector<ModuleCompileResult>& results)
{
    for (const ModuleCompileResult& result : results) {
        if (result.compiles)
            continue;
        std::string text = "module " + result.module;
        if (result.line > 0)
            text += ", line " + std::to_string(result.line);
        return text;
    }
    return {};
}

} // namespace zarododi::lo
