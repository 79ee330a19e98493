#pragma once

// A macro library workbook read and written through a new office instance: its macros and its properties.

#include "libraries/MacroCatalogue.h"

#include <string>

namespace zarododi {

class Office;

// The document properties of a library that the window and the props command show and edit.
struct LibraryProperties
{
    std::string Title;
    std::string Author;
    std::string Comments;
};

// Opens the library in a new session of the office and appends an entry for each macro of its standard modules.
// Does not clear the list. A failure to start the office raises the engine's OfficeUnavailable and leaves the
// list as it was; any later failure raises the engine's Error, keeping the entries appended so far.
void ListLibraryMacros(Office& office, const std::string& libraryPath, MacroEntryList& list);

// Fills the record from the library's Title, Author and Comments.
void ReadLibraryProperties(Office& office, LibraryProperties& item, const std::string& libraryPath);

// Writes the record's three fields into the library and saves it over itself in its own format.
void WriteLibraryProperties(Office& office, const LibraryProperties& item, const std::string& libraryPath);

} // namespace zarododi
