#pragma once

#include "automation/MacroArguments.h"
#include "automation/MacroNames.h"
#include "core/Error.h"
#include "engines/libreoffice/AnswerWatchdog.h"
#include "engines/libreoffice/ExitCleanup.h"
#include "engines/libreoffice/KeptLibrary.h"
#include "engines/libreoffice/LibraryPreparation.h"
#include "engines/libreoffice/OfficePool.h"
#include "engines/libreoffice/OfficeProcess.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarododi::lo {

// The text raised by any call after Quit.
inline constexpr const char* DisconnectedMessage = "The object invoked has disconnected from its clients";

// One instance of the office (a session) on an office process: the workbooks it opened, in order, and
// the process it holds until Quit. Every office call of the instance's objects goes through guard(), which
// turns office exceptions into Error and a vanished process into OfficeEndedMessage.
//
// The instance is the only holder of references to its documents; the objects handed out name a workbook by
// its id. So everything that refers into the office can be let go at once, which the program's exit needs
// (see ExitCleanup.h).
//
// With a kept library (LibreOfficeEngineOptions::keepLibrary) the library a macro ran from stays loaded in the
// process when the instance quits, unless the macro changed or closed it, and serves the next instance whose
// first workbook it is: its Basic state is reset instead of the file being loaded again (KeptLibrary.h).
// Everything but Run sees that workbook as loaded from its file: it is loaded afresh before anything else
// reaches its document.
// True when the modules the office holds now (name -> its text) are those it loaded: each loaded one with its
// text, and none besides but the empty document modules the office gives sheets a macro added.
bool SameCodeAsLoaded(const std::map<std::string, std::string>& loaded, const std::map<std::string, std::string>& now);

class OfficeInstance final : public TrackedInstance
{
public:
    using Document = css::uno::Reference<css::lang::XComponent>;
    using WorkbookId = int;

    explicit OfficeInstance(std::shared_ptr<OfficePool> pool);
    ~OfficeInstance();
    OfficeInstance(const OfficeInstance&) = delete;
    OfficeInstance& operator=(const OfficeInstance&) = delete;

    template <class F> auto guard(F&& work) -> decltype(work())
    {
        checkLive();
        try {
            return work();
        } catch (const css::uno::RuntimeException& e) {
            fail(e, true);
        } catch (const css::uno::Exception& e) {
            fail(e, false);
        }
    }

    // Office work that comes back at once unless the office stopped answering: past the bound (seconds, 0: none)
    // the office process is killed and the work fails with OfficeStoppedAnsweringText.
    template <class F> auto bounded(int seconds, F&& work) -> decltype(work())
    {
        AnswerWatchdog watchdog([this] { process_->kill(); }, seconds);
        try {
            return work();
        } catch (const Error&) {
            if (watchdog.fired())
                throw Error(OfficeStoppedAnsweringText(seconds));
            throw;
        }
    }
    // The bound of writing a workbook.
    int storeSeconds() const;

    pid_t processId() const { return process_ ? process_->pid() : -1; }

    // Loads the file hidden, with macros allowed, as the new active workbook.
    WorkbookId open(const std::string& path);
    std::size_t workbookCount() const { return workbooks_.size(); }
    // The workbook at a position from 1 (Error "Subscript out of range" outside), or by file name.
    WorkbookId workbook(std::int32_t index) const;
    WorkbookId workbookNamed(const std::string& name) const;
    // The workbook opened last.
    WorkbookId activeWorkbook() const;
    // The document of a workbook that is still open, as loaded from its file; Error once it was closed or the
    // instance quit.
    Document document(WorkbookId id);
    std::string pathOf(WorkbookId id) const;
    // True when the workbook's VBA code is as the office loaded it from its file: no macro changed, added or
    // removed a module of it since (SameCodeAsLoaded). library is the VBA library of its document (document(id)).
    bool codeAsLoaded(WorkbookId id, const VbaLibrary& library);
    // True when the workbook's VBA code is known to be as the office loaded it without asking the office (false
    // tells nothing).
    bool codeKnownAsLoaded(WorkbookId id) { return entry(id).codeSteady; }
    // Notes that the engine changed the workbook's VBA code.
    void noteCodeChanged(WorkbookId id) { entry(id).codeSteady = false; }
    // True when the office loaded VBA code with the workbook.
    bool loadedWithCode(WorkbookId id) { return !entry(id).loadedCode.empty(); }
    // Notes that a document property of the workbook was set.
    void notePropertySet(WorkbookId id) { entry(id).propertiesSet = true; }
    // True when the workbook differs from its file by document properties alone: some were set, and no macro
    // ran in the instance.
    bool onlyPropertiesSet(WorkbookId id) { return !macroRan_ && entry(id).propertiesSet; }
    // Closes one workbook without saving it.
    void close(WorkbookId id);

    // True when the workbook's view is to be shown before it is stored: it has none yet, and its file holds sheet
    // view settings a store from a hidden view would lose, or it has no file the engine read (SourceFacts.h). The
    // one place that decides where a view is shown for a store.
    bool viewNeededForStore(WorkbookId id);

    // Makes the workbook's library ready to compile as Excel compiles it (PrepareLoadedLibrary), once per
    // loaded workbook, and returns what that resolved and rewrote.
    const std::vector<PreparationNote>& prepareToRun(WorkbookId id);

    // Runs the macro of the library workbook; raises Error with the macro's failure text.
    void run(WorkbookId library, const MacroName& macro, const MacroArguments& arguments);

    // Closes every document the instance opened or its macros opened, and hands the process back (it is
    // ended unless it is kept for reuse). Harmless after the process died, and when called again.
    void quit() override;

    OfficeProcess& process() { return *process_; }
    // True when the instance's first workbook was the library its process kept loaded (for tests and
    // diagnostics); stays true after Quit.
    bool reusedKeptLibrary() const { return reusedLibrary_; }

private:
    struct Workbook
    {
        WorkbookId id = 0;
        Document document;
        std::string path;
        std::shared_ptr<LibraryRunState> run = std::make_shared<LibraryRunState>();
        std::optional<FileStamp> stamp;                // of its file when it was loaded
        bool reused = false;                           // the library the process kept, reset instead of loaded
        bool ranFrom = false;                          // a macro of it ran
        std::map<std::string, std::string> loadedCode; // its modules' text as the office loaded them
        bool propertiesSet = false;
        bool viewShown = false;
        bool drawingLocked = false; // its view draws nothing while a macro runs
        bool codeKnown = false;     // loadedCode was taken
        // Its code is known to be as loaded without asking the office: nothing changed it since it was loaded but
        // macros whose calls saw its code unchanged (CallingModule.h).
        bool codeSteady = false;
        bool factsReadAhead = false; // its file's facts were read while it loaded (SourceFacts.h)
    };

    void checkLive() const;
    [[noreturn]] void fail(const css::uno::Exception& e, bool runtime);
    std::vector<Document> desktopDocuments() const;
    // Loads the file as a workbook (the checks and refusals of Workbooks.Open).
    Document load(const std::string& path, const std::string& file);
    WorkbookId add(const Document& document, std::string path);
    // Makes the loaded document the active workbook of VBA code and notes its code as loaded.
    void takeLoaded(Workbook& w);
    // Makes the workbook the active one of VBA code, as the workbook opened last is in Excel.
    void makeActive(Workbook& w);
    Workbook& entry(WorkbookId id);
    // Makes the workbook's library ready to compile as Excel compiles it, once per load.
    const std::vector<PreparationNote>& prepare(Workbook& w);
    // Takes the process's kept library for the instance's first workbook when it is that file, unchanged;
    // otherwise closes it. Returns the new workbook's id, 0 when the file is to be loaded.
    WorkbookId reuseKeptLibrary(const std::string& file);
    // Replaces a reused library by the file loaded afresh, and takes the calling module out of a library.
    void restoreAsLoaded(Workbook& w);
    // The library to keep loaded for the next instance, among the open documents.
    std::optional<KeptLibrary> libraryToKeep(const std::vector<Document>& open);
    // True when the workbook's code may reach a view (ViewDependentCode.h); true when its code is not known.
    bool codeMayReachView(Workbook& w);
    // Shows the view of every open workbook that has none yet, before a macro runs, so that the macro finds in each
    // one what Excel gives it: an active cell, a selection, Range.End, Activate and Select (DocumentView.h); only
    // when the code of an open workbook may reach a view. The workbook opened last stays the active one. The one
    // place that decides where a view is shown for a macro.
    void showViewsForMacro();
    // Lets the views draw again that showViewsForMacro kept from drawing while the macro ran.
    void endMacroViews();
    // Brings the workbook list up to date after a macro: workbooks it closed leave the list, those it opened
    // join at the end.
    void syncWorkbooks();
    // Closes, without saving, a workbook whose macro asked to close it (OwnDocumentCommands.h).
    void closeAfterMacro(const Document& document);
    bool closeAllDocuments();

    std::shared_ptr<OfficePool> pool_;
    std::unique_ptr<OfficeProcess> process_;
    std::vector<Workbook> workbooks_;
    std::optional<KeptLibrary> kept_; // taken from the process until the first workbook is opened
    // The office's documents as last listed, while nothing opened or closed any since.
    std::vector<Document> listed_;
    bool listedCurrent_ = false;
    bool reusedLibrary_ = false;
    bool macroRan_ = false;
    WorkbookId nextId_ = 1;
    bool quit_ = false;
    bool failed_ = false;
};

} // namespace zarododi::lo
