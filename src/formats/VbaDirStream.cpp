/*
 * Walks the decompressed dir stream record by record and gathers the project's properties and
 * modules. A module is spread over several records: its name record starts a fresh entry, later
 * ones fill it in, and the end record adds it to the list. The code page found on the way governs
 * how the texts after it are converted.
 */
#include "formats/VbaDirStream.h"
#include "formats/CodePageText.h"
#include "formats/LittleEndian.h"

namespace zarododi::formats {

namespace {

// Records of the dir stream that this reader uses; every other record is skipped by its size.
enum DirRecord : std::uint16_t {
    CodePageRecord = 0x0003,
    NameRecord = 0x0004,
    VersionRecord = 0x0009,
    ConstantsRecord = 0x000C,
    ModuleNameRecord = 0x0019,
    ModuleStreamNameRecord = 0x001A,
    ModuleProceduralRecord = 0x0021,
    ModuleOtherRecord = 0x0022,
    ModuleEndRecord = 0x002B,
    ModuleOffsetRecord = 0x0031,
    ModuleStreamNameUnicodeRecord = 0x0032,
    ModuleNameUnicodeRecord = 0x0047,
};

} // namespace

DirContent ParseDirStream(const std::string& dir)
{
    DirContent content;
    std::string codePageName; // the project name, converted once the code page is known
    ModuleEntry module;
    bool inModule = false;
    std::size_t pos = 0;
    while (pos < dir.size()) {
        const std::size_t recordStart = pos;
        // A record is a two-byte id, a four-byte size and then the data, so one with 5 bytes of
        // data moves pos on by 11.
        const std::uint16_t id = ReadU16(dir, pos);
        std::uint64_t size = ReadU32(dir, pos + 2);
        // The version record's size field says 4 but six bytes follow.
        if (id == VersionRecord)
            size = 6;
        const std::string data = ReadBytes(dir, pos + 6, size);
        pos += 6 + size;
        switch (id) {
        // Module texts are converted as they are met, so this record has to come before them;
        // until then the default of 1252 applies.
        case CodePageRecord:
            content.codePage = ReadU16(data, 0);
            // 0 is "the system's ANSI code page"; the office writes it, with its texts in Windows-1252.
            if (content.codePage == 0)
                content.codePage = 1252;
            break;
        case NameRecord:
            codePageName = data;
            break;
        case ConstantsRecord:
            content.constants = data;
            break;
        case ModuleNameRecord:
            // Starting from an empty entry keeps the stream name, offset or kind of the module
            // before from leaking into this one.
            module = ModuleEntry{};
            module.recordsBegin = recordStart;
            module.name = Utf8FromCodePage(data, content.codePage);
            inModule = true;
            break;
        // The Unicode form replaces the name read so far, which keeps characters the code page
        // cannot express.
        case ModuleNameUnicodeRecord:
            module.name = Utf8FromUtf16Le(data);
            break;
        case ModuleStreamNameRecord:
            module.streamName = Utf8FromCodePage(data, content.codePage);
            break;
        case ModuleStreamNameUnicodeRecord:
            module.streamName = Utf8FromUtf16Le(data);
            break;
        case ModuleOffsetRecord:
            // The place in the module's own stream where its compressed source starts.
            module.offset = ReadU32(data, 0);
            break;
        case ModuleProceduralRecord:
            module.procedural = true;
            break;
        case ModuleOtherRecord:
            module.procedural = false;
            break;
        case ModuleEndRecord:
            // An end without a name record has no valid recordsBegin, and the module's byte range
            // would be wrong.
            if (!inModule)
                throw VbaFormatError("its module list is damaged");
            if (module.streamName.empty())
                module.streamName = module.name;
            // pos is already past the end record, so the range includes it and can be moved as a
            // whole.
            module.recordsEnd = pos;
            content.modules.push_back(module);
            inModule = false;
            break;
        default:
            break;
        }
    }
    content.name = Utf8FromCodePage(codePageName, content.codePage);
    return content;
}

} // namespace zarododi::formats
