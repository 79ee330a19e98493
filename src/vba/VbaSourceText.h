#pragma once

// The text of a VBA module: its lines, the code of a line outside string literals and comments, and the
// procedures it declares. Every reader of module sources (the macro catalogue, the engine differences, the
// LibreOffice engine's rewrites and checks) goes through these rules. No office involved.

#include "vba/VbaLexer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zarododi {

// True when the line's first words (after blanks) are the keyword's, letter case ignored: "End Sub" matches
// "  end sub ' done" but not "End Subtotal".
bool LineStartsWithKeyword(const std::string& line, const std::string& keyword);

// True when the line is an "Attribute ..." line: stored and exported with a module, hidden by the VBA editor.
bool IsAttributeLine(const std::string& line);

// Where the line's code ends: at a "'" comment or a Rem statement outside string literals and bracketed names, else
// at the line's end.
std::size_t CodeEnd(const std::string& line);

// True when the line holds code from pos on: not only blanks, a comment or nothing.
bool CodeFollows(const std::string& line, std::size_t pos);

// A word of a line's code and where it starts.
struct CodeWord
{
    std::size_t position = 0;
    std::string text;

    bool operator==(const CodeWord&) const = default;
};

// The words of a line's code, in order: names and keywords outside string literals, up to CodeEnd. Numbers count
// as words; symbols are skipped.
std::vector<CodeWord> CodeWords(const std::string& line);

// The statements of a line, split at ":" outside string literals and bracketed names (not at the ":" of ":="), up to
// a "'" comment or a Rem statement. A line without code gives one empty statement.
std::vector<std::string> CodeStatements(const std::string& line);

// A conditional-compilation directive: "#Const", "#If", "#ElseIf", "#Else", "#End If" (or "#EndIf").
enum class Directive { None, Const, If, ElseIf, Else, EndIf };

// The directive the line holds (blanks allowed before and after "#", letter case ignored), and in `rest` the text
// after its keyword ("#If Win64 Then" gives If and " Win64 Then").
Directive DirectiveOf(const std::string& line, std::string& rest);

enum class ProcedureKind { Sub, Function, Property };

// What a procedure's first line declares.
struct ProcedureHeading
{
    ProcedureKind kind = ProcedureKind::Sub;
    std::string name; // the name's identifier characters; for a Property, the name after Get, Let or Set

    bool operator==(const ProcedureHeading&) const = default;
};

// The procedure the line declares: after blanks and any of Public, Private, Friend and Static (each followed by
// blanks), the keyword Sub, Function or Property, followed by a blank or the end of the line.
std::optional<ProcedureHeading> ProcedureDeclaredBy(const std::string& line);

// The kind of procedure the statement ends: End Sub, End Function or End Property (blanks between the words), followed
// by the end, a blank, a comment or a statement separator.
std::optional<ProcedureKind> ProcedureEndedBy(const std::string& statement);

// A procedure of a module: its heading and its first and last lines (from 0, both included).
struct VbaProcedure
{
    ProcedureHeading heading;
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    bool closed = true; // false when no End of its kind follows: lastLine is then the module's last line

    bool operator==(const VbaProcedure&) const = default;
};

// The procedures of a module in line order. A procedure ends at the first later line that starts with the End of its
// kind, or on its own first line when a later statement there is that End ("Sub A(): End Sub"). Lines inside a
// procedure are not searched for further declarations. With `only`, procedures of the other kinds are not taken
// as procedures: their lines are searched like any others.
std::vector<VbaProcedure> FindProcedures(const std::vector<std::string>& lines,
                                         std::optional<ProcedureKind> only = std::nullopt);

// True when the statement that starts the line opens or closes a block, or goes on within one (Sub, Type, Enum,
// If ... Then with nothing after Then, For, Do, While, With, Select, their Ends, Next, Loop, Wend, Else, ElseIf,
// Case): blanking such a line alone breaks the structure of the code around it.
bool ShapesBlocks(const std::string& line);

// True when the module source declares a Sub or Function of that name (letter case ignored).
bool DeclaresProcedure(const std::string& source, const std::string& procedure);

// The position just after the string literal whose opening quote is at `quote` (as the lexer reads it); npos when
// the line does not close it.
std::size_t PastStringLiteral(const std::string& line, std::size_t quote);

} // namespace zarododi
