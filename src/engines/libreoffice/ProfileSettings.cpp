#include "engines/libreoffice/ProfileSettings.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"

#include <filesystem>
#include <system_error>

namespace zarododi::lo {

namespace fs = std::filesystem;

namespace {

std::string xcuItem(const char* path, const char* name, const char* value)
{
    return std::string("<item oor:path=\"") + path + "\"><prop oor:name=\"" + name + "\" oor:op=\"fuse\"><value>" +
           value + "</value></prop></item>\n";
}

// The stored state of a child window of the document views (by its slot id): not shown.
std::string xcuWindowHidden(const char* id)
{
    return std::string("<item oor:path=\"/org.openoffice.Office.Views/Windows\"><node oor:name=\"") + id +
           "\" oor:op=\"replace\"><prop oor:name=\"Visible\" oor:op=\"fuse\"><value>false</value></prop></node>"
           "</item>\n";
}

// The stored state of a bar of the spreadsheet frames ("toolbar/standardbar", "statusbar/statusbar"): not shown.
std::string xcuCalcBarHidden(const char* resource)
{
    return std::string("<item oor:path=\"/org.openoffice.Office.UI.CalcWindowState/UIElements/States\"><node "
                       "oor:name=\"private:resource/") +
           resource +
           "\" oor:op=\"replace\"><prop oor:name=\"Visible\" oor:op=\"fuse\"><value>false</value></prop></node>"
           "</item>\n";
}

} // namespace

void PrepareProfileFolder(const std::string& folder)
{
    const fs::path settings = fs::path(folder) / "user" / "registrymodifications.xcu";
    std::error_code ec;
    if (fs::exists(settings, ec))
        return;
    fs::create_directories(settings.parent_path(), ec);
    if (ec)
        throw Error("The office profile folder '" + folder + "' could not be made: " + ec.message());
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                       "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    // A version newer than any installed one: the office would otherwise spend seconds on its graphics
    // self tests at every start, since a headless start never records the version it has seen.
    text += xcuItem("/org.openoffice.Setup/Product", "ooSetupLastVersion", "99.9");
    text += xcuItem("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    // No ".~lock.<name>#" files beside the user's workbooks (they would be left behind by a killed office). The
    // lock file settings alone do not stop them for local files; switching locking off does.
    text += xcuItem("/org.openoffice.Office.Common/Misc", "UseLocking", "false");
    text += xcuItem("/org.openoffice.Office.Common/Misc", "UseDocumentOOoLockFile", "false");
    text += xcuItem("/org.openoffice.Office.Common/Misc", "UseDocumentSystemFileLocking", "false");
    text += xcuItem("/org.openoffice.Office.Calc/Filter/Import/VBA", "Load", "true");
    text += xcuItem("/org.openoffice.Office.Calc/Filter/Import/VBA", "Executable", "true");
    text += xcuItem("/org.openoffice.Office.Calc/Filter/Import/VBA", "Save", "true");
    // A macro's Workbooks.Open and Workbooks.Add load into a visible window, unlike our own loads. The office
    // packages without a GUI lack the layout file of the sheet view's input line (modules/scalc/ui/inputbar.ui):
    // building that child window fails, and with it the whole load, so the macro got no workbook. With the input
    // line (child window 26100) switched off the visible view builds. The buffered overlay of a visible sheet
    // window brought the headless office down (its timer asks for a window the headless view does not have).
    text += xcuWindowHidden("26100");
    // A workbook's view is shown before it is stored (see StoreFidelity.h). Shown, a frame builds the sidebar
    // (slot 10336, its Calc state overrides the general one), the toolbars and the status bar, which nobody sees
    // here: without them a store takes a third less time. (The menu bar does not follow its stored state.)
    text += xcuWindowHidden("scalc/10336");
    for (const char* bar : {"toolbar/standardbar", "toolbar/formatobjectbar", "statusbar/statusbar"})
        text += xcuCalcBarHidden(bar);
    text += xcuItem("/org.openoffice.Office.Common/Drawinglayer", "OverlayBuffer", "false");
    text += xcuItem("/org.openoffice.Office.Common/Drawinglayer", "OverlayBuffer_Calc", "false");
    text += xcuItem("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false");
    text += xcuItem("/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", "false");
    text += "</oor:items>\n";
    if (const std::error_code error = ReplaceWholeFile(Utf8FromPath(settings), text))
        throw Error("The office profile settings could not be written to '" + settings.string() +
                    "': " + error.message());
}

} // namespace zarododi::lo
