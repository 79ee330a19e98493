#pragma once

// The VBA project a workbook file holds, read from the file itself: module order, kinds and source text as
// Excel keeps them (the office rewrites some lines when it loads a project, and orders modules its own way).
// Pure C++: .xls (compound file), .xlsm/.xlsx/.xlsb (zip holding xl/vbaProject.bin).

#include "vba/ConditionalCompilation.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarododi::formats {

using vba::CompilationArguments;

enum class VbaModuleKind { Standard, Class, Form, Document };

struct VbaProjectModule
{
    std::string name;
    VbaModuleKind kind = VbaModuleKind::Standard;
    std::string source;        // UTF-8, CR LF line breaks as stored, without the "Attribute ..." lines the editor hides
    std::string defaultMember; // the member its "Attribute Item.VB_UserMemId = 0" line names, empty when none
};

struct VbaProject
{
    std::string name;
    unsigned codePage = 1252;
    CompilationArguments compilationArguments;
    std::vector<VbaProjectModule> modules; // in the project's order
};

// The project of a workbook file, or nothing when the file holds none (or is no compound file or zip archive).
// Raises Error naming the file when it cannot be read or its project is damaged.
std::optional<VbaProject> ReadVbaProject(const std::string& path);

// The same for the bytes of a file; fileName names it in errors.
std::optional<VbaProject> ParseVbaProject(const std::string& bytes, const std::string& fileName);

// The conditional compilation arguments of a workbook file's project; empty when it has none.
// Raises Error as ReadVbaProject does.
CompilationArguments ReadCompilationArguments(const std::string& path);

// "DEBUG = 1 : X = -2" as {{"DEBUG", "1"}, {"X", "-2"}}; blanks around names and values dropped, pieces
// without "=" ignored.
CompilationArguments ParseCompilationArguments(const std::string& text);

} // namespace zarododi::formats
