#pragma once

// Text rules for VBA module sources as the engine meets them. No office types here.

#include <string>
#include <vector>

namespace zarododi::lo {

// Splits a text into lines at CR LF, a lone CR or a lone LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

// The source of a module as the VBA editor shows it: without the lines LibreOffice puts at the top of a module
// it imports ("Rem Attribute VBA_ModuleType=...", "Option VBASupport 1", "Option ClassModule").
std::vector<std::string> EditorLines(const std::string& officeSource);

// True when the module source declares a Sub or Function of that name (letter case ignored): a code line whose
// first word, after blanks and optional Public/Private/Friend/Static, is Sub or Function, followed by the name.
bool DeclaresProcedure(const std::string& source, const std::string& procedure);

// True when the code line opens a Sub, Function or Property (after optional Public/Private/Friend/Static), or
// closes one with End Sub, End Function or End Property.
bool OpensProcedure(const std::string& line);
bool ClosesProcedure(const std::string& line);

// True when the line is an "Attribute ..." line: stored and exported with a module, hidden by the VBA editor.
bool IsAttributeLine(const std::string& line);
// True for a character that may be part of a VBA name (letters, digits, "_", any non-ASCII character).
bool IsIdentifierChar(char c);

// True when the line ends with a blank and "_": the statement goes on in the next line.
bool ContinuesOnNextLine(const std::string& line);

// True when the line's first word (after blanks) is the keyword, letter case ignored.
bool LineStartsWithKeyword(const std::string& line, const std::string& keyword);

} // namespace zarododi::lo
