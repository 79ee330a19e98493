/*
 * Adds the "Class=" lines that a workbook's VBA project lacks for the given class modules. The
 * project lies either directly in a compound file or in a compound file that is a member of a zip
 * archive; both ways lead to the same edit of the PROJECT stream. Each inner step returns nothing
 * when there is no stream or no line to add, and the caller then gets its bytes back unchanged,
 * which in turn keeps the file from being written.
 */
#include "automation/libreoffice/VbaProjectClasses.h"

#include "automation/libreoffice/CompoundFile.h"
#include "automation/libreoffice/VbaFormatError.h"
#include "automation/libreoffice/ZipArchive.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"

#include <optional>

namespace zarododi::lo {

namespace {

const std::string ZipMember = "xl/vbaProject.bin";

// The PROJECT stream's text with the missing "Class=" lines after the last line that names a module, or nothing
// when none is missing.
std::optional<std::string> declaredProject(const std::string& text, const std::vector<std::string>& classNames)
{
    std::size_t insertAt = std::string::npos; // just after the last module line
    std::vector<std::string> declared;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // Moves past the line feed, so that the line keeps its ending and the insertion point
        // falls at the start of the next line. A last line without one ends with the text.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line.front() == '[')
            break; // the sections after the project's own lines
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        if (equals != std::string::npos &&
            (SameTextIgnoringCase(key, "Module") || SameTextIgnoringCase(key, "Class") ||
             SameTextIgnoringCase(key, "Document") || SameTextIgnoringCase(key, "BaseClass"))) {
            // Moves on with every module line, so the new lines land after the last of them and
            // before the project's other settings that follow.
            insertAt = end;
            if (SameTextIgnoringCase(key, "Class")) {
                std::string name = line.substr(equals + 1);
                // The line still carries its CR LF, which would keep the name from matching any in
                // classNames.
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
        for (const std::string& d : declared)
            known = known || SameTextIgnoringCase(d, name);
        if (!known)
            lines += "Class=" + name + "\r\n";
    }
    if (lines.empty())
        return std::nullopt;
    // Checked only now: a project without module lines is an error only if there is something to
    // insert.
    if (insertAt == std::string::npos)
        throw VbaFormatError("its PROJECT stream names no module");
    return text.substr(0, insertAt) + lines + text.substr(insertAt);
}

std::optional<std::string> declaredCompoundFile(const std::string& bytes, const std::string& prefix,
                                                const std::vector<std::string>& classNames)
{
    const CompoundFile file(bytes);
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
    if (classNames.empty())
        return bytes;
    // In a compound workbook the project sits in a storage of its own, hence the prefix; in the
    // zip member it is at the root.
    if (CompoundFile::HasSignature(bytes))
        return declaredCompoundFile(bytes, "_VBA_PROJECT_CUR/", classNames).value_or(bytes);
    if (!ZipArchive::HasSignature(bytes))
        return bytes;
    const ZipArchive zip(bytes);
    const auto project = zip.member(ZipMember);
    if (!project)
        return bytes;
    const auto declared = declaredCompoundFile(*project, "", classNames);
    return declared ? zip.withMember(ZipMember, *declared) : bytes;
}

void DeclareClassModules(const std::string& path, const std::vector<std::string>& classNames)
{
    if (classNames.empty())
        return;
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        throw Error("The workbook '" + path + "' cannot be read: " + error.message());
    std::string declared;
    // Only format errors are caught, to add the path that the inner functions do not know.
    try {
        declared = WithClassModulesDeclared(bytes, classNames);
    } catch (const VbaFormatError& e) {
        throw Error("The class modules of '" + path + "' cannot be declared: " + e.what());
    }
    // Equal bytes mean that nothing was missing, so the file stays untouched.
    if (declared == bytes)
        return;
    if (const std::error_code error = OverwriteUnpublishedFile(path, declared))
        throw Error("The workbook '" + path + "' cannot be written: " + error.message());
}

} // namespace zarododi::lo
