#pragma once

// Parameters' defaults Excel takes and the office's Basic does not, written so that a call that leaves the parameter
// out gets Excel's value. No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "Optional t As Date = #1/31/2024#": the office stops such a call with "Data type mismatch" (it keeps a default as
// text and reads a date's text only in the ISO form), so the default is written "2024-01-31" (with " 06:30:00" for a
// time). "Optional v As Variant = Empty" (also "= Null", "= #1/31/2024#", and an untyped "Optional v = Empty"),
// which the office does not compile or gives a Double: the default goes, and the declaration's line goes on with
// "Do While IsMissing(v): v = Empty: Loop", which gives the parameter Excel's value when the call leaves it out.
// "Optional s As String = Empty" and other plain types get the type's empty value ("", 0, False).
void WriteDefaultsTheOfficeLacks(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// The ISO text of a date's value (days since 30 December 1899): "2024-01-31", with the time when it has one.
std::string IsoTextOfDate(double value, bool withTime);

} // namespace zarododi::vba
