#pragma once

// Parts of the VBA language that Excel compiles and the office's Basic does not, each rewritten in a module's text as
// the same program in a form the office takes. Every rewrite keeps the line count and the number of every line.
// No office types here; AdaptToOfficeParser (SourceAdaptation.h) applies them with the others.

#include "vba/AdaptationNote.h"
#include "vba/ProjectConstants.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// "VBA.Mid$(s, 2)", "VBA.Strings.Len(s)", "VBA.vbBinaryCompare": a name qualified by the VBA library (and one of its
// modules) is written without the qualifier, which names the same function or constant. The office reports such
// names as undefined variables only when the line runs.
void DropVbaQualifiers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// vbObjectError and vbLongLong, which the office's Basic does not know, are written as their values (-2147221504,
// 20), unless the module declares its own.
void WriteVbaConstantsTheOfficeLacks(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// A Type's member named like a keyword of the office's Basic ("Output As String") is named ZzOutput, in its Type and
// in every ".Output" of the module.
void RenameTypeMembersNamedLikeKeywords(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// An Enum member set to a constant expression ("= vbObjectError + 512", "= vbTextCompare", "= Other.Member + 1")
// gets the expression's value as a number; so does an optional parameter's default that names an Enum member
// ("Optional c As Colour = Colour.Blue") or one of VBA's constants ("Optional d As VbDayOfWeek = vbMonday"), which the
// office takes in no default. Expressions naming anything but numbers, VBA's numeric constants, the module's Enum
// members and those the project declares for all its modules stay as they are.
void WriteEnumValuesAsNumbers(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                              const ProjectConstants& project);

// "ReDim [Preserve] x.Items(1 To n) As Long" (also ".Items" inside With): the office's Basic does not ReDim a
// Type's array member; the same program dims a local array of the type, ReDims that (after taking the member's
// elements for Preserve, when the member already is an array) and assigns it to the member, on the same line. Only
// a ReDim that starts its line and names its element type is rewritten.
void ReDimMembersThroughLocalArrays(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// "Function F() As String()": a procedure's result declared as an array of a type is declared As Variant, which
// holds the same array.
void DeclareArrayResultsAsVariant(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// "Attribute Item.VB_UserMemId = 0" and the other Attribute lines inside a procedure (the VBA editor hides them)
// become comments.
void CommentOutProcedureAttributes(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// "Dim s As Shade", "Optional s As Base.Shade = 1": a variable, parameter or result of a type that is an Enum the
// project declares for all its modules is declared As Long, the type of every Enum's values. The office takes such a
// type from another module for an object's class and fails the call with "Object variable not set".
void DeclareProjectEnumsAsLong(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                               const ProjectConstants& project);

// "Dim compare As Long", "Optional ByVal base As Long": a variable, constant, parameter or procedure named Compare or
// Base, which the office's parser takes for the keywords of Option Compare and Option Base, is named ZzCompare or
// ZzBase wherever the module writes the name (not as a member, ".Compare", nor as a named argument, "Compare:=",
// which names a parameter of VBA's functions, nor as the project's module that qualifies a member, "Base.Limit").
// Every module of a project is rewritten alike, so that a procedure keeps its name for the others.
void RenameNamesTheOfficeTakesForKeywords(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                                          const ProjectConstants& project);

// "TimeSerial(h, m, s)": the office stops with "Invalid procedure call" when a part is negative, where Excel counts it
// back from the next larger unit (TimeSerial(-1, -1, -1) is 1 hour, 1 minute and 1 second before midnight). The same
// value is written "CDate((CDbl(h) * 3600 + CDbl(m) * 60 + CDbl(s)) / 86400)", each argument evaluated once, unless
// the module declares its own TimeSerial.
void WriteTimeSerialAsItsValue(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

// "#12:00:00 PM#", "#1/31/2024 6:30 AM#": the office's parser takes date literals without a time only, and gives a date
// literal in an expression as a Double (TypeName(#1/31/2024#) is "Double"). Every date literal in an expression is
// written as its date value, "CDate(0.5)", which gives the same Date; one with a time in a Const or a parameter's
// default as the number alone, where the office takes no function (it keeps a Const's value as a Double there, as
// it does for every date Const).
void WriteTimeLiteralsAsDateValues(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes);

} // namespace zarododi::vba
