#pragma once

#include <optional>
#include <string>

namespace zarododi {

// A macro of a library by its parts: the procedure, and the standard module that holds it when the name gives one
// (empty: the first standard module, in project order, that declares the procedure).
struct MacroName
{
    std::string module;
    std::string procedure;

    // As the user writes it: "Module.Procedure", or the procedure alone.
    std::string text() const { return module.empty() ? procedure : module + "." + procedure; }
    friend bool operator==(const MacroName&, const MacroName&) = default;
};

// True when the macro name can name a procedure of a library: a VBA identifier, or a module name and a
// procedure name joined by one ".". An identifier begins with a letter and goes on with letters, digits
// and "_". Letters are the ASCII letters and, for names written in other scripts, any well-formed UTF-8
// character from U+00C0 upwards outside the ranges that hold no letters: the signs U+00D7 and U+00F7,
// punctuation and symbols U+2000 to U+2BFF, CJK punctuation U+3000 to U+303F, private use (U+E000 to
// U+F8FF and the planes from U+F0000), variation selectors and small forms U+FE00 to U+FE6F, the
// byte-order mark and the specials U+FFF0 to U+FFFF. Blanks, quotes, brackets, line breaks and every
// other sign are refused, so a valid name can be placed into generated macro source and script
// addresses as it is.
bool IsValidMacroName(const std::string& name);

// The parts of a valid macro name (IsValidMacroName); nothing for any other text.
std::optional<MacroName> ParseMacroName(const std::string& name);

// The macro as messages name it: the library's file name, "!", the macro name ("Lib.izi!Module1.Fix").
std::string MacroReference(const std::string& libraryPath, const std::string& macroName);

// The text raised when the macro of a reference ("<library file>!<macro>") cannot be run because the
// library lacks it or its name is not valid. As with every engine text, the final full stop is left to
// the error dialog.
std::string MacroNotFoundMessage(const std::string& reference);

} // namespace zarododi
