#include "engines/libreoffice/CompileCheck.h"

#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/ModuleText.h"
#include "engines/libreoffice/UnoSupport.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/script/vba/XVBAModuleInfo.hpp>

#include <algorithm>
#include <atomic>
#include <optional>

namespace zarododi::lo {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr const char* ProbeModule = "ZzCompileProbe";
constexpr const char* ProbeFunction = "ZzAnswer";
constexpr const char* ProbeAnswer = "ZzCompiled";

struct ModuleCopy
{
    std::string name;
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

// Compiles sets of modules in a scratch library of the document, emptied before each try and removed at the end.
// (One library for every try: each library the office creates and removes leaves work behind that makes the
// next compile slower.)
class ScratchCompiler
{
public:
    explicit ScratchCompiler(const Reference<css::lang::XComponent>& document)
        : document_(document), libraries_(BasicLibrariesOf(document)), name_(unusedLibraryName(libraries_))
    {
        library_.set(libraries_->createLibrary(name_), UNO_QUERY_THROW);
        infos_.set(library_, UNO_QUERY);
    }

    ~ScratchCompiler()
    {
        try {
            libraries_->removeLibrary(name_);
        } catch (const css::uno::Exception&) {
            // the library lives in memory only: the document is not stored by a check, nor after a failed run
        }
    }

    ScratchCompiler(const ScratchCompiler&) = delete;
    ScratchCompiler& operator=(const ScratchCompiler&) = delete;

    bool compiles(const std::vector<const ModuleCopy*>& modules)
    {
        const auto names = library_->getElementNames();
        for (sal_Int32 i = 0; i < names.getLength(); ++i) {
            if (infos_.is() && infos_->hasModuleInfo(names[i]))
                infos_->removeModuleInfo(names[i]);
            library_->removeByName(names[i]);
        }
        for (const ModuleCopy* module : modules)
            InsertModule(library_, module->name, joinLines(module->lines), module->classModule);
        library_->insertByName(
            ToOUString(ProbeModule),
            Any(ToOUString(std::string("Option VBASupport 1\nFunction ") + ProbeFunction + "() As String\n    " +
                           ProbeFunction + " = \"" + ProbeAnswer + "\"\nEnd Function\n")));
        return probe() == ProbeAnswer;
    }

private:
    static rtl::OUString unusedLibraryName(const Reference<css::script::XLibraryContainer>& libraries)
    {
        static std::atomic<unsigned> counter{0};
        for (;;) {
            const rtl::OUString name = ToOUString("ZzCompileCheck" + std::to_string(++counter));
            if (!libraries->hasByName(name))
                return name;
        }
    }

    std::string probe() const
    {
        Reference<css::script::provider::XScriptProviderSupplier> supplier(document_, UNO_QUERY_THROW);
        const auto script = supplier->getScriptProvider()->getScript(
            ToOUString("vnd.sun.star.script:" + ToUtf8(name_) + "." + ProbeModule + "." + ProbeFunction +
                       "?language=Basic&location=document"));
        Sequence<sal_Int16> outIndex;
        Sequence<Any> outValues;
        rtl::OUString answer;
        script->invoke({}, outIndex, outValues) >>= answer;
        return ToUtf8(answer);
    }

    Reference<css::lang::XComponent> document_;
    Reference<css::script::XLibraryContainer> libraries_;
    rtl::OUString name_;
    Reference<css::container::XNameContainer> library_;
    Reference<css::script::vba::XVBAModuleInfo> infos_;
};

std::vector<const ModuleCopy*> with(std::vector<const ModuleCopy*> set, const ModuleCopy* module)
{
    set.push_back(module);
    return set;
}

using LineRange = std::pair<std::size_t, std::size_t>; // first and last line, both included

std::vector<LineRange> procedureRanges(const std::vector<std::string>& lines)
{
    std::vector<LineRange> ranges;
    for (const VbaProcedure& procedure : FindProcedures(lines))
        ranges.emplace_back(procedure.firstLine, procedure.lastLine);
    return ranges;
}

// The statements among lines [first, last] that can be blanked alone, each as the lines it spans (a statement
// continued over lines is one): neither empty nor shaping blocks nor among the lines the office put at the top.
std::vector<LineRange> blankableStatements(const std::vector<std::string>& lines, std::size_t first, std::size_t last,
                                           std::size_t added, const std::vector<LineRange>& skipped)
{
    std::vector<LineRange> statements;
    for (std::size_t i = std::max(first, added); i <= last && i < lines.size(); ++i) {
        std::size_t end = i;
        while (end < last && ContinuesOnNextLine(lines[end]))
            ++end;
        const bool inSkipped = std::any_of(skipped.begin(), skipped.end(),
                                           [&](const LineRange& r) { return i >= r.first && i <= r.second; });
        if (!inSkipped && CodeFollows(lines[i], 0) && !ShapesBlocks(lines[i]))
            statements.emplace_back(i, end);
        i = end;
    }
    return statements;
}

// The office line (from 0) that makes the module fail among the modules that compile. Lines are blanked, never
// removed, so that the others keep their places. Blanking procedures from the last one back, the first
// procedure whose blanking lets the module compile is to blame (the first broken one); then the first statement of
// it that fails: blanking its statements from the last one back (those that shape blocks stay), the first whose
// blanking lets the module compile; else the procedure's first line. When the module fails with every procedure
// blanked, the declarations are to blame: their first statement that fails, found the same way. Where no such
// statement is found, the one line of any kind whose blanking lets the module compile.
std::optional<std::size_t> locateFailure(ScratchCompiler& compiler, const std::vector<const ModuleCopy*>& context,
                                         const ModuleCopy& module)
{
    const std::vector<LineRange> procedures = procedureRanges(module.lines);
    const std::size_t added = module.lines.size() - EditorLines(joinLines(module.lines)).size();
    // Compiles with the procedures from the index on blanked, and the statements given.
    auto compilesWithout = [&](std::size_t fromProcedure, const std::vector<LineRange>& statements) {
        ModuleCopy trial = module;
        for (std::size_t p = fromProcedure; p < procedures.size(); ++p)
            for (std::size_t i = procedures[p].first; i <= procedures[p].second; ++i)
                trial.lines[i].clear();
        for (const LineRange& statement : statements)
            for (std::size_t i = statement.first; i <= statement.second; ++i)
                trial.lines[i].clear();
        return compiler.compiles(with(context, &trial));
    };
    // The first line of the first failing statement, with the procedures from the index on blanked.
    auto firstFailing = [&](std::size_t fromProcedure,
                            const std::vector<LineRange>& statements) -> std::optional<std::size_t> {
        if (statements.empty() || !compilesWithout(fromProcedure, statements))
            return std::nullopt;
        auto from = [&](std::size_t k) {
            return std::vector<LineRange>(statements.begin() + static_cast<std::ptrdiff_t>(k), statements.end());
        };
        // blanking the statements from `low` on compiles, from `high` on (none when high is their count) does not
        std::size_t low = 0, high = statements.size();
        if (compilesWithout(fromProcedure, {}))
            return std::nullopt;
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (compilesWithout(fromProcedure, from(middle)))
                low = middle;
            else
                high = middle;
        }
        return statements[low].first;
    };

    // Else the one line, of any kind, whose blanking lets the module compile (a block left open: its opening line).
    auto singleFailing = [&](std::size_t fromProcedure, std::size_t first, std::size_t last,
                             const std::vector<LineRange>& skipped) -> std::optional<std::size_t> {
        for (std::size_t i = std::max(first, added); i <= last; ++i) {
            const bool inSkipped = std::any_of(skipped.begin(), skipped.end(),
                                               [&](const LineRange& r) { return i >= r.first && i <= r.second; });
            if (!inSkipped && !module.lines[i].empty() && compilesWithout(fromProcedure, {{i, i}}))
                return i;
        }
        return std::nullopt;
    };

    if (procedures.empty() || !compilesWithout(0, {})) {
        const std::size_t last = module.lines.size() - 1;
        const auto line = firstFailing(0, blankableStatements(module.lines, 0, last, added, procedures));
        return line ? line : singleFailing(0, 0, last, procedures);
    }
    // The most procedures kept that still compile: blanking them all does, blanking none does not.
    std::size_t low = 0, high = procedures.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (compilesWithout(middle, {}))
            low = middle;
        else
            high = middle;
    }
    const LineRange& culprit = procedures[low];
    std::optional<std::size_t> line =
        firstFailing(low + 1, blankableStatements(module.lines, culprit.first, culprit.second, added, {}));
    if (!line)
        line = singleFailing(low + 1, culprit.first, culprit.second, {});
    return line ? line : std::optional<std::size_t>(culprit.first);
}

} // namespace

std::vector<ModuleCompileResult> CheckModulesCompile(const Reference<css::lang::XComponent>& document)
{
    std::vector<ModuleCompileResult> results;
    const VbaLibrary library = VbaLibraryOf(document);
    if (!library.exists())
        return results;
    std::vector<ModuleCopy> modules;
    for (const std::string& name : library.moduleNames())
        modules.push_back({name, SplitLines(library.source(name)), library.excelType(name) == ClassModuleType});
    for (const ModuleCopy& module : modules)
        results.push_back({module.name, true, 0});

    ScratchCompiler compiler(document);
    std::vector<const ModuleCopy*> all;
    for (const ModuleCopy& module : modules)
        all.push_back(&module);
    if (compiler.compiles(all))
        return results;

    // The modules that compile, grown from none round by round: a round takes in every module that compiles
    // together with those found before it, until a round takes in none. A module that needs others (a public
    // variable, a procedure) is found whatever its place among them, so no office's module order decides which
    // module is named; the ones never taken in fail with every module that compiles.
    std::vector<const ModuleCopy*> compiling;
    std::vector<bool> taken(modules.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        std::vector<std::size_t> joining;
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (!taken[i] && compiler.compiles(with(compiling, &modules[i])))
                joining.push_back(i);
        // Modules that each compile with the others found may still clash with one another: each one joins
        // only when it compiles with those that joined before it in this round too.
        const std::size_t before = compiling.size();
        for (std::size_t i : joining) {
            if (compiling.size() > before && !compiler.compiles(with(compiling, &modules[i])))
                continue;
            compiling.push_back(&modules[i]);
            taken[i] = true;
            grew = true;
        }
    }
    std::vector<std::size_t> failing;
    for (std::size_t i = 0; i < modules.size(); ++i)
        if (!taken[i])
            failing.push_back(i);
    for (std::size_t i : failing) {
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
