#include "formats/VbaProjectOrder.h"
#include "core/PathRules.h"
#include "formats/CompoundFile.h"
#include "formats/VbaDecompression.h"
#include "formats/VbaDirStream.h"
#include "formats/VbaProjectRewrite.h"

#include <optional>

namespace zarododi::formats {

namespace {

// The decompressed dir stream with the named modules' records in the order given, or nothing when they already
// stand in that order.
std::optional<std::string> reorderedDir(const std::string& dir, const std::vector<std::string>& names)
{
    const DirContent content = ParseDirStream(dir);
    const auto& modules = content.modules;
    // The places of the named modules, and the modules to put there, in the order of the names.
    std::vector<std::size_t> places, wanted;
    for (std::size_t i = 0; i < modules.size(); ++i)
        for (const std::string& name : names)
            if (SameTextIgnoringCase(modules[i].name, name)) {
                places.push_back(i);
                break;
            }
    for (const std::string& name : names)
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (SameTextIgnoringCase(modules[i].name, name)) {
                wanted.push_back(i);
                break;
            }
    if (places == wanted || places.size() != wanted.size())
        return std::nullopt;

    std::vector<std::size_t> order(modules.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (std::size_t k = 0; k < places.size(); ++k)
        order[places[k]] = wanted[k];
    // Whatever lies between and after the modules' records keeps its place.
    std::string result = dir.substr(0, modules.front().recordsBegin);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const ModuleEntry& module = modules[order[i]];
        result += dir.substr(module.recordsBegin, module.recordsEnd - module.recordsBegin);
        const std::size_t gapEnd = i + 1 < modules.size() ? modules[i + 1].recordsBegin : dir.size();
        result += dir.substr(modules[i].recordsEnd, gapEnd - modules[i].recordsEnd);
    }
    return result;
}

// The compound file with its project (below prefix) in the order given, or nothing when it has no project or
// its order already is that.
std::optional<std::string> reorderedCompoundFile(const CompoundFile& file, const std::string& prefix,
                                                 const std::vector<std::string>& names)
{
    const auto dir = file.stream(prefix + "VBA/dir");
    if (!dir)
        return std::nullopt;
    const auto reordered = reorderedDir(DecompressVbaContainer(*dir), names);
    if (!reordered)
        return std::nullopt;
    return file.withStreams({{prefix + "VBA/dir", CompressVbaContainer(*reordered)}});
}

} // namespace

std::string WithModuleOrder(const std::string& bytes, const std::vector<std::string>& names)
{
    return WithProjectRewritten(bytes, [&](const CompoundFile& file, const std::string& prefix) {
        return reorderedCompoundFile(file, prefix, names);
    });
}

void PutModulesInOrder(const std::string& path, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    RewriteProjectOfWrittenFile(path, "The modules of '" + path + "' cannot be put in order",
                                [&](const CompoundFile& file, const std::string& prefix) {
                                    return reorderedCompoundFile(file, prefix, names);
                                });
}

} // namespace zarododi::formats
