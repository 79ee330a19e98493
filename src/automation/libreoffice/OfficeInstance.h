#pragma once

#include "automation/Variant.h"
#include "automation/libreoffice/LibraryPreparation.h"
#include "automation/libreoffice/OfficePool.h"
#include "automation/libreoffice/OfficeProcess.h"
#include "core/Error.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zarododi::lo {

// The text raised by any call after Quit.
inline constexpr const char* DisconnectedMessage = "The object invoked has disconnected from its clients";

// One automation instance ("Excel.Application") on an office process: the workbooks it opened, in order, and
// the process it holds until Quit. Every office call of the instance's objects goes through guard(), which
// turns office exceptions into Error and a vanished process into OfficeEndedMessage.
//
// The instance is the only holder of references to its documents; the objects handed out name a workbook by
// its id. So everything that refers into the office can be let go at once, which the program's exit needs
// (see ExitCleanup.h).
class OfficeInstance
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

    pid_t processId() const { return process_ ? process_->pid() : -1; }
    bool displayAlerts = true;
    bool visible = false;

    // Workbooks.Open: loads the file hidden, with macros allowed, as the new active workbook.
    WorkbookId open(const std::string& path);
    std::size_t workbookCount() const { return workbooks_.size(); }
    // The workbook at a position from 1 (Error "Subscript out of range" outside), or by file name.
    WorkbookId workbook(std::int32_t index) const;
    WorkbookId workbookNamed(const std::string& name) const;
    // The workbook opened last.
    WorkbookId activeWorkbook() const;
    // The document of a workbook that is still open; Error once it was closed or the instance quit.
    Document document(WorkbookId id) const;
    std::string pathOf(WorkbookId id) const;
    // Closes one workbook without saving it.
    void close(WorkbookId id);

    // Makes the workbook's library ready to compile as Excel compiles it (PrepareLoadedLibrary), once per
    // loaded workbook, and returns what that resolved and rewrote.
    const std::vector<PreparationNote>& prepareToRun(WorkbookId id);

    // Application.Run.
    Variant run(const std::string& reference, const std::vector<Variant>& arguments);

    // Closes every document the instance opened or its macros opened, and hands the process back (it is
    // ended unless it is kept for reuse). Harmless after the process died, and when called again.
    void quit();

    OfficeProcess& process() { return *process_; }

private:
    struct Workbook
    {
        WorkbookId id;
        Document document;
        std::string path;
        bool preparedToRun = false; // its library made ready to compile as Excel (PrepareLoadedLibrary)
        std::vector<PreparationNote> preparationNotes;
    };

    void checkLive() const;
    [[noreturn]] void fail(const css::uno::Exception& e, bool runtime);
    std::vector<Document> desktopDocuments() const;
    WorkbookId add(Document document, std::string path);
    // Brings the workbook list up to date after a macro: workbooks it closed leave the list, those it opened
    // join at the end.
    void syncWorkbooks();
    bool closeAllDocuments();

    std::shared_ptr<OfficePool> pool_;
    std::unique_ptr<OfficeProcess> process_;
    std::vector<Workbook> workbooks_;
    WorkbookId nextId_ = 1;
    bool quit_ = false;
    bool failed_ = false;
};

} // namespace zarododi::lo
