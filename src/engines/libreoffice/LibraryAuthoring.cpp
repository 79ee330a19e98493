#include "engines/libreoffice/LibraryAuthoring.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"

#include "core/Error.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/InstanceWork.h"
#include "engines/libreoffice/OfficeInstance.h"
#include "engines/libreoffice/OfficePool.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/WorkbookStore.h"
#include "formats/VbaProjectClasses.h"
#include "formats/VbaProjectOrder.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/script/vba/XVBACompatibility.hpp>

#include <filesystem>

namespace zarododi::lo {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace {

using Document = OfficeInstance::Document;

std::string readFile(const std::string& path)
{
    std::string text;
    if (const std::error_code error = ReadWholeFile(path, text))
        throw Error("The module file '" + path + "' cannot be read: " + error.message());
    return text;
}

// The name an exported module gives itself in its top "Attribute VB_Name = "..."" line, or empty.
std::string ModuleNameFromExport(const std::string& exported)
{
    for (const std::string& line : SplitLines(exported)) {
        const std::vector<Token> tokens = LexLine(line);
        if (tokens.size() == 4 && IsWord(tokens[0], "Attribute") && IsWord(tokens[1], "VB_Name") &&
            IsSymbol(tokens[2], "=") && tokens[3].kind == TokenKind::String && tokens[3].closed)
            return tokens[3].text;
        const bool header = LineStartsWithKeyword(line, "VERSION") || LineStartsWithKeyword(line, "BEGIN") ||
                            LineStartsWithKeyword(line, "END") || IsAttributeLine(line) ||
                            (!tokens.empty() && tokens.front().kind == TokenKind::Word && tokens.size() >= 2 &&
                             IsSymbol(tokens[1], "=")) ||
                            tokens.empty();
        if (!header)
            return {};
    }
    return {};
}

} // namespace

std::string ModuleCodeFromExport(const std::string& exported)
{
    const std::vector<std::string> lines = SplitLines(exported);
    std::size_t i = 0;
    // A class module starts with a header block: VERSION 1.0 CLASS / BEGIN / ... / END.
    if (!lines.empty() && LineStartsWithKeyword(lines[0], "VERSION")) {
        i = 1;
        if (i < lines.size() && LineStartsWithKeyword(lines[i], "BEGIN")) {
            while (i < lines.size() && !LineStartsWithKeyword(lines[i], "END"))
                ++i;
            if (i < lines.size())
                ++i;
        }
    }
    // The module's own attributes (VB_Name, VB_Base...) stand at its top and are not part of its code; those of a
    // procedure (a description, a shortcut key, the default member) stand inside it and are kept, as Excel keeps
    // them when it imports the file.
    std::string code;
    bool top = true;
    for (; i < lines.size(); ++i) {
        if (top && IsAttributeLine(lines[i]))
            continue;
        top = false;
        code += lines[i];
        code += '\n';
    }
    return code;
}

VbaModuleSource ReadModuleFile(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string exported = readFile(path);
    VbaModuleSource module;
    // Excel names an imported module after its VB_Name attribute, whatever the file is called.
    module.name = ModuleNameFromExport(exported);
    if (module.name.empty())
        module.name = file.stem().string();
    module.code = ModuleCodeFromExport(exported);
    module.kind = SameTextIgnoringCase(file.extension().string(), ".cls") ? VbaModuleSource::Kind::Class
                                                                          : VbaModuleSource::Kind::Standard;
    return module;
}

AuthoringOffice::AuthoringOffice(LibreOfficeEngineOptions options)
{
    options.reuseProcess = true;
    pool_ = std::make_shared<OfficePool>(std::move(options));
    office_ = OfficeOnPool(pool_);
}

AuthoringOffice::~AuthoringOffice() = default;

void AuthoringOffice::createLibrary(const std::string& path, const std::vector<VbaModuleSource>& modules,
                                    LibraryFormat format)
{
    lo::WithInstance(pool_, [&](OfficeInstance& instance) {
        const Document document = lo::NewSpreadsheet(instance);
        instance.guard([&] {
            // Without the project name and the module infos no VBA project is written.
            for (const VbaModuleSource& module : modules)
                AddVbaModule(document, module.name, module.code, module.kind == VbaModuleSource::Kind::Class);
            // The office writes the modules in an order of its own (newer versions by their names' hashes).
            std::vector<std::string> names, classes;
            for (const VbaModuleSource& module : modules) {
                names.push_back(module.name);
                if (module.kind == VbaModuleSource::Kind::Class)
                    classes.push_back(module.name);
            }
            StoreDocument(document, path, format == LibraryFormat::Xlsm ? "Calc MS Excel 2007 VBA XML" : "MS Excel 97",
                          [&](const std::string& written) {
                              formats::PutModulesInOrder(written, names);
                              formats::DeclareClassModules(written, classes);
                          });
        });
    });
}

} // namespace zarododi::lo
