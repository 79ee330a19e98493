/*
 * Judges from the words of a workbook's macro code whether running it may touch a view. One
 * telling word is enough and ends the search; changes to sheets count only together with a word
 * that names sheets. Nothing is parsed beyond single words and the character before them, so the
 * answer leans towards true: a variable called zoom counts too.
 */
#include "engines/libreoffice/ViewDependentCode.h"

#include "core/PathRules.h"
#include "engines/libreoffice/ModuleText.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace zarododi::lo {

namespace {

// Names that reach a view wherever they stand.
const std::set<std::string> ViewNames = {"activecell",
                                         "activesheet",
                                         "activechart",
                                         "activepane",
                                         "selectedsheets",
                                         "freezepanes",
                                         "splitrow",
                                         "splitcolumn",
                                         "scrollrow",
                                         "scrollcolumn",
                                         "smallscroll",
                                         "largescroll",
                                         "zoom",
                                         "visiblerange",
                                         "names",
                                         "goto",
                                         "paste",
                                         "pastespecial",
                                         "copy",
                                         "cut",
                                         "cutcopymode",
                                         "sendkeys",
                                         "screenupdating",
                                         "run",
                                         "callbyname",
                                         "evaluate",
                                         "executeexcel4macro",
                                         "ontime",
                                         "onkey",
                                         "autofilter",
                                         "showalldata",
                                         "printout",
                                         "printpreview",
                                         "displaygridlines",
                                         "displayheadings",
                                         "displayformulas",
                                         "displayzeros",
                                         "displayworkbooktabs",
                                         "displayrighttoleft",
                                         "scrollworkbooktabs"};
// Parts of names that reach a view: Activate, ActiveWindow, Windows, Selection and the events named after them
// (Worksheet_SelectionChange, Workbook_WindowActivate...).
const char* const ViewNameParts[] = {"activate", "selection", "window"};
// Members that reach a view only as members (".End(xlUp)", ".Select"), since the bare words are statements.
const std::set<std::string> ViewMembers = {"end", "select"};
// Changes of a workbook's sheets, which change its active sheet in Excel; counted where the code names sheets.
const std::set<std::string> SheetNames = {"sheets", "worksheets", "charts"};
// These words are common on other objects, a Collection's Add for one, so they do not count alone.
const std::set<std::string> SheetChanges = {"add", "move", "delete", "visible"};

} // namespace

// False means that no module holds a telling word; with no modules it is false as well.
bool CodeMayReachView(const std::map<std::string, std::string>& modules)
{
    // Both flags live across all lines and modules, so "Worksheets" in one module and ".Delete" in
    // another together give true, even when the two have nothing to do with each other.
    bool namesSheets = false, changesSheets = false;
    for (const auto& [name, text] : modules)
        for (const std::string& line : EditorLines(text))
            for (const CodeWord& word : CodeWords(line)) {
                // VBA ignores case and the sets hold lower-case names, so the word is lowered
                // before each lookup.
                const std::string w = AsciiLowerCase(word.text);
                if (ViewNames.count(w))
                    return true;
                // Matches anywhere in the word: "Workbook_Deactivate" is found by "activate" and
                // "ActiveWindow" by "window".
                for (const char* part : ViewNameParts)
                    if (w.find(part) != std::string::npos)
                        return true;
                // The position is tested first because a word at the start of a line has no
                // character before it. "End Sub" and "Select Case" therefore do not count, while
                // ".Select" inside a With block does.
                if (ViewMembers.count(w) && word.position > 0 && line[word.position - 1] == '.')
                    return true;
                namesSheets = namesSheets || SheetNames.count(w) > 0;
                changesSheets = changesSheets || SheetChanges.count(w) > 0;
            }
    // Reached only when no single word settled it. "Worksheets(1).Visible = False" sets both flags
    // and gives true; "Worksheets(1).Range" sets only the first and gives false.
    return namesSheets && changesSheets;
}

} // namespace zarododi::lo
