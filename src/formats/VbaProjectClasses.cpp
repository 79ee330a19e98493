/*
 * Adds the missing "Class=" lines to a project's PROJECT stream, either in bytes held in memory or
 * in a file on disk. Both entry points hand the same callback to the shared rewriting code, which
 * passes it the compound file and the project's prefix. The callback returns the new compound
 * file, or nothing when there is nothing to change.
 */
#include "formats/VbaProjectClasses.h"

#include "core/PathRules.h"
#include "formats/VbaFormatError.h"
#include "formats/VbaProjectRewrite.h"

#include <optional>

namespace zarododi::formats {

namespace {

// The PROJECT stream's text with the missing "Class=" lines after the last line that names a module, or nothing
// when none is missing.
std::optional<std::string> declaredProject(const std::string& text, const std::vector<std::string>& classNames)
{
    std::size_t insertAt = std::string::npos; // just after the last module line
    std::vector<std::string> declared;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // end lies past the line break, so a text inserted there starts on a line of its own.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line.front() == '[')
            break; // the sections after the project's own lines
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        if (equals != std::string::npos &&
            (SameTextIgnoringCase(key, "Module") || SameTextIgnoringCase(key, "Class") ||
             SameTextIgnoringCase(key, "Document") || SameTextIgnoringCase(key, "BaseClass"))) {
            // Each kind of module line moves the insertion point, but only "Class" lines count as
            // declared. A class listed as "Document=Counter/..." therefore still gets its
            // "Class=Counter".
            insertAt = end;
            if (SameTextIgnoringCase(key, "Class")) {
                std::string name = line.substr(equals + 1);
                // The line still carries its break, and "Counter\r\n" would never equal "Counter".
                while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
                    name.pop_back();
                declared.push_back(name);
            }
        }
        start = end;
    }
    std::string lines;
    for (const std::string& name : classNames) {
        bool known = false;
        // With "Class=Counter" declared, the names "counter" and "Stack" add only "Class=Stack".
        for (const std::string& d : declared)
            known = known || SameTextIgnoringCase(d, name);
        if (!known)
            lines += "Class=" + name + "\r\n";
    }
    if (lines.empty())
        return std::nullopt;
    // Without a module line there is no known place before the sections where the new lines could
    // go.
    if (insertAt == std::string::npos)
        throw VbaFormatError("its PROJECT stream names no module");
    return text.substr(0, insertAt) + lines + text.substr(insertAt);
}

std::optional<std::string> declaredCompoundFile(const CompoundFile& file, const std::string& prefix,
                                                const std::vector<std::string>& classNames)
{
    // The prefix is the storage that holds the project, with its slash, or empty when the project
    // lies at the top. A compound file without a PROJECT stream there is left alone.
    const auto project = file.stream(prefix + "PROJECT");
    if (!project)
        return std::nullopt;
    const auto declared = declaredProject(*project, classNames);
    if (!declared)
        return std::nullopt;
    return file.withStreams({{prefix + "PROJECT", *declared}});
}

} // namespace

std::string WithClassModulesDeclared(const std::string& bytes, const std::vector<std::string>& classNames)
{
    // With no names the bytes are returned unparsed, so even a damaged project raises nothing.
    if (classNames.empty())
        return bytes;
    return WithProjectRewritten(bytes, [&](const CompoundFile& file, const std::string& prefix) {
        return declaredCompoundFile(file, prefix, classNames);
    });
}

void DeclareClassModules(const std::string& path, const std::vector<std::string>& classNames)
{
    // Returns before the file is touched.
    if (classNames.empty())
        return;
    RewriteProjectOfWrittenFile(path, "The class modules of '" + path + "' cannot be declared",
                                [&](const CompoundFile& file, const std::string& prefix) {
                                    return declaredCompoundFile(file, prefix, classNames);
                                });
}

} // namespace zarododi::formats
