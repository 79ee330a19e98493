#pragma once

// What the engine needs to know of a source workbook's file after loading it and before it stores the workbook,
// read from the file's bytes with the engine's own readers. The reading starts when the workbook is opened and runs on
// a thread of its own while the office loads the workbook and runs the macro, so that the office waits for none of it,
// and asks the office nothing. Internal to the LibreOffice engine.

#include "formats/SpecialSheets.h"

#include <optional>
#include <string>
#include <vector>

namespace zarododi::lo {

struct SourceFacts
{
    // The chart sheets, Excel 4 macro sheets and dialog sheets of the file; no value when these readers cannot
    // tell (the office's readers then look).
    std::optional<std::vector<formats::SpecialSheet>> specialSheets;
    // The file holds sheet view settings that only a store from a shown view keeps (SheetViewSettings.h); true
    // when that cannot be told.
    bool viewSettings = true;
    // The file holds no macro code (formats::HoldsNoMacroCode): the office loads none with it. False when that
    // cannot be told.
    bool withoutCode = false;
};

// The facts of a file's bytes.
SourceFacts SourceFactsOfBytes(const std::string& bytes);

// Starts reading the facts of the file at path (an absolute, normal path), replacing what was read of it before:
// the file as it is now is the one the office is about to load.
void ReadSourceFactsAhead(const std::string& path);

// The facts of the file at path as read ahead, waiting for the reading to end; nothing when it was not read ahead
// (a workbook a macro opened).
std::optional<SourceFacts> SourceFactsReadAhead(const std::string& path);

} // namespace zarododi::lo
