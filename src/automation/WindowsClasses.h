#pragma once

// The Windows classes (COM ProgIDs) whose objects the LibreOffice engine provides to macros itself, for
// CreateObject("Library.Class"), New Library.Class and As Library.Class. Every other Windows class is refused.

#include <array>
#include <cctype>
#include <string_view>

namespace zarododi {

struct WindowsClass
{
    std::string_view library;   // the type library's name, as in "Scripting.Dictionary"
    std::string_view type;      // the class's name, as New and As give it without its library
    std::string_view reference; // the library's name in early binding (New Reference.Type), when it differs
};

inline constexpr std::array<WindowsClass, 3> ProvidedWindowsClasses{{{"Scripting", "Dictionary", "Scripting"},
                                                                     {"VBScript", "RegExp", "VBScript_RegExp_55"},
                                                                     {"Scripting", "FileSystemObject", "Scripting"}}};

// What the prepared copy of a library gives CreateObject in place of a Windows class the engine does not
// provide: this, the class, the module and the line, separated by "|". The engine then refuses the class by
// name, module and line when the macro runs the line.
inline constexpr std::string_view RefusedClassPrefix = "zarododi-refused|";

// The provided class a macro names, with its library ("Scripting.Dictionary") or without ("Dictionary"), letter
// case ignored; nullptr when none.
inline const WindowsClass* ProvidedWindowsClass(std::string_view name)
{
    const auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const WindowsClass& provided : ProvidedWindowsClasses) {
        const std::size_t dot = name.rfind('.');
        const bool libraryMatches = dot == std::string_view::npos || same(name.substr(0, dot), provided.library) ||
                                    same(name.substr(0, dot), provided.reference);
        const std::string_view type = dot == std::string_view::npos ? name : name.substr(dot + 1);
        if (libraryMatches && same(type, provided.type))
            return &provided;
    }
    return nullptr;
}

} // namespace zarododi
