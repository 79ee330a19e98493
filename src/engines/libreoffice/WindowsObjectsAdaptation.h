#pragma once

// The statements of a module that give a value to a Windows object's member with arguments, rewritten so that
// LibreOffice Basic runs them as Excel does. Basic reads d(key) and d.Item(key) of the office's objects but drops
// the arguments when it assigns to them; the rewritten statement hands key and value to the object instead.

#include <string>
#include <vector>

namespace zarododi::lo {

struct WindowsObjectsNote
{
    int line; // from 1
    std::string text;
};

struct WindowsObjectsSource
{
    std::string text; // the source's lines, each where it was; a function of the engine's after them where needed
    std::vector<WindowsObjectsNote> notes;
};

// Rewrites, each on its own line, the statements
//   [Set] OBJECT.Item(KEY) = VALUE      [Set] DICTIONARY(KEY) = VALUE      OBJECT.Key(KEY) = NEWKEY
// where OBJECT is a name or a chain of names (a.b.c) and DICTIONARY a name the module declares As
// Scripting.Dictionary, As Object, As Variant or without a type, or sets to a new dictionary, into a statement that
// hands KEY and VALUE to the object when it is one of the office's Windows objects and runs the statement as written
// otherwise (a class of the project, an array). Among several statements of a line or in a single-line If, only the
// assignments to a declared dictionary are rewritten (handed to it without the test). A statement ".Item(KEY) = VALUE"
// in a With block on such an object is rewritten the same way, and "DICTIONARY(A)(KEY) = VALUE" hands KEY and VALUE to
// the item DICTIONARY(A). Reads DICTIONARY(A)(KEY) go through a function added at the module's end (ZzItemOf), which
// takes the item's Item, or indexes it when it is an array. CreateObject("Library.Class") of a class the engine does
// not provide gets the class named with the module and line (RefusedClassPrefix), which the engine refuses by those.
// TypeName calls go through a function added at the module's end (ZzTypeName), which names a Collection and an
// object of one of `classModules` (the project's class modules) as Excel does.
WindowsObjectsSource AdaptWindowsObjects(const std::string& module, const std::string& moduleText,
                                         const std::vector<std::string>& classModules = {});

} // namespace zarododi::lo
