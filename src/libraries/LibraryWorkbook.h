#pragma once

// A macro library workbook read and written through a new office instance: its macros and its properties.

#include "libraries/MacroCatalogue.h"

#include <string>

namespace zarododi {

// The document properties of a library that the window and the props command show and edit.
struct LibraryProperties
{
    std::string Title;
    std::string Author;
    std::string Comments;
};

// The text shown when no office instance can be created for a listing.
inline constexpr const char* ExcelNotFoundMessage = "Microsoft Excel not found";

// Opens the library in a new office instance and appends an entry for each macro of its standard modules.
// Does not clear the list. A failure to create the instance raises Error(ExcelNotFoundMessage) (an office
// program that cannot be started: its OfficeUnavailable) and leaves
// the list as it was; any later failure raises the engine's Error, keeping the entries appended so far.
void ListLibraryMacros(const std::string& libraryPath, MacroEntryList& list);

// Fills the record from the library's Title, Author and Comments.
void ReadLibraryProperties(LibraryProperties& item, const std::string& libraryPath);

// Writes the record's three fields into the library and saves it over itself in its own format.
void WriteLibraryProperties(const LibraryProperties& item, const std::string& libraryPath);

} // namespace zarododi
