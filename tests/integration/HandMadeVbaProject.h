#pragma once

// The bytes of small compound files holding a VBA project, built by hand for the project reader's tests: a
// project with what the office's own authoring cannot write (compilation arguments, another code page,
// document and form modules, a cache before the module text, records the reader does not know). And compound
// files of any streams, for the tests of other readers.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarododi::test {

struct HandMadeModule
{
    std::string name;
    std::string text;                 // the stored text, bytes of the project's code page
    bool procedural = true;           // a standard module; otherwise document, class or form
    std::string cacheBeforeText = {}; // bytes the module stream holds before its compressed text
};

struct HandMadeProject
{
    unsigned codePage = 1252;
    std::string constants;   // bytes of the code page, e.g. "DEBUG = 1"
    std::string projectText; // the PROJECT stream
    std::vector<HandMadeModule> modules;
    std::vector<std::pair<std::uint16_t, std::string>> unknownRecords; // written before the module list
};

// The text in the compressed container form of VBA projects, with literal tokens only.
std::string CompressLiterally(const std::string& text);

// An .xls-like compound file: the project below "_VBA_PROJECT_CUR". dirOverride, when not empty, replaces the
// compressed dir stream.
std::string HandMadeWorkbookBytes(const HandMadeProject& project, const std::string& dirOverride = {});

// A compound file of version 3 holding these streams (paths of storage names joined by "/"), every stream in
// ordinary sectors; it must fit in 64 KiB.
std::string HandMadeCompoundFile(const std::vector<std::pair<std::string, std::string>>& streams);

// The uncompressed dir stream of the project.
std::string DirRecords(const HandMadeProject& project);

} // namespace zarododi::test
