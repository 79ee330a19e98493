/*
 * Reads a workbook's VBA project from its bytes. The signature picks the container: a compound
 * file is read directly, while a zip first yields the compound file stored in it, and both end in
 * readProject. That takes module list and code page from the dir stream, module kinds from the
 * PROJECT stream and each source from the module's own stream. Damage raises VbaFormatError
 * inside, which ParseVbaProject turns into an Error naming the file.
 */
#include "formats/VbaProjectFile.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "formats/CodePageText.h"
#include "formats/CompoundFile.h"
#include "formats/LittleEndian.h"
#include "formats/VbaDecompression.h"
#include "formats/VbaDirStream.h"
#include "formats/ZipArchive.h"
#include "vba/ClassDefaultMembers.h"
#include "vba/VbaSourceText.h"

namespace zarododi::formats {

namespace {

// The project's files inside a compound file: below a storage for .xls, at the top for vbaProject.bin.
struct ProjectStorage
{
    // Only a reference: the CompoundFile must outlive this object.
    const CompoundFile& file;
    std::string prefix; // "" or "_VBA_PROJECT_CUR/"

    std::optional<std::string> stream(const std::string& path) const { return file.stream(prefix + path); }
};

// The kinds the PROJECT stream gives its modules: "Document=Sheet1/&H00000000", "Class=Counter",
// "BaseClass=UserForm1" (a form), "Module=Module1".
using ModuleKinds = std::vector<std::pair<std::string, VbaModuleKind>>;

ModuleKinds projectKinds(const std::string& projectText)
{
    ModuleKinds kinds;
    for (const std::string& line : SplitLines(projectText)) {
        if (!line.empty() && line[0] == '[')
            break; // the sections after the first hold the host's and the editor's settings
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        std::optional<VbaModuleKind> kind;
        if (SameTextIgnoringCase(key, "Document")) {
            kind = VbaModuleKind::Document;
            // "Sheet1/&H00000000" becomes "Sheet1", so that it can be compared with the module's
            // name; a value without a slash stays whole.
            value = value.substr(0, value.find('/'));
        } else if (SameTextIgnoringCase(key, "Class")) {
            kind = VbaModuleKind::Class;
        } else if (SameTextIgnoringCase(key, "BaseClass")) {
            kind = VbaModuleKind::Form;
        } else if (SameTextIgnoringCase(key, "Module")) {
            kind = VbaModuleKind::Standard;
        }
        // Lines with other keys, such as the project's own settings, leave kind empty and are
        // passed over.
        if (kind)
            kinds.emplace_back(value, *kind);
    }
    return kinds;
}

// The module text as the editor shows it: without the "Attribute ..." lines.
std::string editorSource(const std::string& stored)
{
    std::string source;
    for (const std::string& line : SplitLines(stored)) {
        if (IsAttributeLine(line))
            continue;
        // Each line kept gets a CR LF, the last one too.
        source += line;
        source += "\r\n";
    }
    return source;
}

VbaProject readProject(const ProjectStorage& storage)
{
    const auto dir = storage.stream("VBA/dir");
    if (!dir)
        throw VbaFormatError("its module list is missing");
    // The dir stream has to be read first, as its code page is needed to convert the constants,
    // the PROJECT text and the sources.
    const DirContent content = ParseDirStream(DecompressVbaContainer(*dir));
    VbaProject project;
    project.name = content.name;
    project.codePage = content.codePage;
    project.compilationArguments = ParseCompilationArguments(Utf8FromCodePage(content.constants, content.codePage));
    const auto projectStream = storage.stream("PROJECT");
    // A missing PROJECT stream is no error: kinds stays empty and the modules that are not
    // procedural count as classes.
    const auto kinds = projectKinds(projectStream ? Utf8FromCodePage(*projectStream, content.codePage) : "");
    for (const ModuleEntry& entry : content.modules) {
        VbaProjectModule module;
        module.name = entry.name;
        if (entry.procedural) {
            module.kind = VbaModuleKind::Standard;
        } else {
            // Not procedural: a document, a form or a class, as the PROJECT stream says (a class by default).
            module.kind = VbaModuleKind::Class;
            // The last matching line wins: "Document=Counter/..." followed by "Class=Counter"
            // gives a class. "Module" lines are ignored here because the dir stream has already
            // said the module is not procedural.
            for (const auto& [name, kind] : kinds)
                if (kind != VbaModuleKind::Standard && SameTextIgnoringCase(name, entry.name))
                    module.kind = kind;
        }
        const auto stream = storage.stream("VBA/" + entry.streamName);
        if (!stream)
            throw VbaFormatError("the code of its module " + entry.name + " is missing");
        // Without this check substr would throw std::out_of_range, which ParseVbaProject does not
        // turn into an Error. An offset equal to the size passes, but the empty container is then
        // refused by DecompressVbaContainer.
        if (entry.offset > stream->size())
            throw VbaFormatError("the code of its module " + entry.name + " is damaged");
        const std::string stored =
            Utf8FromCodePage(DecompressVbaContainer(stream->substr(entry.offset)), content.codePage);
        module.source = editorSource(stored);
        // Taken from the stored text, since the attribute line that names the member is gone from
        // module.source.
        module.defaultMember = vba::DefaultMemberOf(stored);
        project.modules.push_back(std::move(module));
    }
    return project;
}

std::optional<VbaProject> projectOfCompoundFile(const std::string& bytes, const std::string& prefix)
{
    const CompoundFile file(bytes);
    // The storage is looked up without the prefix's trailing slash. An .xls without it has no
    // project, whereas with an empty prefix a missing dir stream is an error.
    if (!prefix.empty() && !file.contains(prefix.substr(0, prefix.size() - 1)))
        return std::nullopt;
    return readProject(ProjectStorage{file, prefix});
}

std::optional<VbaProject> projectOfZip(const std::string& bytes)
{
    const ZipArchive zip(bytes);
    std::optional<std::string> bin = zip.member("xl/vbaProject.bin");
    // A workbook without macros has no such member, which means no project rather than damage.
    if (!bin)
        return std::nullopt;
    return projectOfCompoundFile(*bin, "");
}

} // namespace

CompilationArguments ParseCompilationArguments(const std::string& text)
{
    const auto trim = [](const std::string& s) {
        const auto first = s.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string();
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    };
    CompilationArguments arguments;
    std::size_t start = 0;
    // start may equal the size, for an empty text or after a closing colon; the last piece is then
    // empty and ignored. In "DEBUG = 1 : X = -2" the colon at 10 ends the first piece, and the
    // second runs from 11 to the end.
    while (start <= text.size()) {
        const auto colon = text.find(':', start);
        const std::string piece = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const auto equals = piece.find('=');
        // Only the first "=" splits a piece. "X =" is kept with an empty value, but "= 1" is
        // dropped for want of a name.
        if (equals != std::string::npos && !trim(piece.substr(0, equals)).empty())
            arguments.emplace_back(trim(piece.substr(0, equals)), trim(piece.substr(equals + 1)));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return arguments;
}

std::optional<VbaProject> ParseVbaProject(const std::string& bytes, const std::string& fileName)
{
    try {
        if (CompoundFile::HasSignature(bytes))
            return projectOfCompoundFile(bytes, "_VBA_PROJECT_CUR/");
        if (ZipArchive::HasSignature(bytes))
            return projectOfZip(bytes);
        return std::nullopt;
    } catch (const VbaFormatError& e) {
        throw Error("The VBA project of '" + fileName + "' cannot be read: " + e.what());
    }
}

std::optional<VbaProject> ReadVbaProject(const std::string& path)
{
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        throw Error("The VBA project of '" + path + "' cannot be read: " + error.message());
    return ParseVbaProject(bytes, path);
}

CompilationArguments ReadCompilationArguments(const std::string& path)
{
    // This reads the whole project, so a damaged module raises Error here even though only the
    // arguments are wanted.
    const auto project = ReadVbaProject(path);
    return project ? project->compilationArguments : CompilationArguments{};
}

} // namespace zarododi::formats
