/*
 * Drives Excel through late-bound calls by member name. Excel::start creates the application,
 * silences it and hands it to an ExcelSession, which keeps the workbooks it reached in a list and
 * gives out their places as ids. Workbook operations look their id up through workbook() and call
 * the object found there. quit empties the list and ends Excel; the destructor does this when
 * nobody asked before.
 */
#include "engines/com/ExcelEngine.h"

#include "core/PathRules.h"
#include "engines/com/ComDispatch.h"
#include "engines/com/ComErrors.h"

#include <exception>

namespace zarododi::com {

namespace {

// Workbook.SaveAs takes eleven arguments by position; these are the ones used.
constexpr std::size_t SaveAsArgumentCount = 11;
constexpr std::size_t SaveAsFileName = 0;
constexpr std::size_t SaveAsFileFormat = 1;
constexpr std::size_t SaveAsAddToMru = 7;

DispatchPtr member(DispatchObject& object, const std::string& name, const std::vector<Variant>& args = {})
{
    return object.get(name, args).toObject();
}

class ExcelSession final : public OfficeSession
{
public:
    explicit ExcelSession(DispatchPtr application) : application_(std::move(application)) {}

    ~ExcelSession() override
    {
        if (quit_)
            return;
        try {
            quit();
        } catch (const std::exception&) {
            // Nothing to tell anyone any more; Excel ends when its last reference goes.
        }
    }

    WorkbookId openHidden(const std::string& path) override
    {
        // The id is the list's size after the push, so the first workbook gets 1. An Open that
        // throws adds nothing.
        workbooks_.push_back({path, member(*application_, "Workbooks")->call("Open", {Variant(path)}).toObject()});
        return static_cast<WorkbookId>(workbooks_.size());
    }

    // The path stays empty here, which makes runMacro ask the workbook for its FullName.
    WorkbookId workbookAt(int position) override
    {
        workbooks_.push_back({"", member(*application_, "Workbooks", {Variant(static_cast<std::int32_t>(position))})});
        return static_cast<WorkbookId>(workbooks_.size());
    }

    void runMacro(WorkbookId library, const MacroName& macro, const MacroArguments& arguments) override
    {
        // Application.Run takes the macro as "<workbook file>!<macro>", the file name as it is.
        Workbook& book = workbook(library);
        const std::string path = book.path.empty() ? book.object->get("FullName").toString() : book.path;
        // A file Tools.xlsm with macro text Mod.Fill gives "Tools.xlsm!Mod.Fill"; the macro's own
        // arguments follow it.
        std::vector<Variant> runArguments{Variant(FileNamePart(path) + "!" + macro.text())};
        runArguments.insert(runArguments.end(), arguments.begin(), arguments.end());
        application_->call("Run", runArguments);
    }

    std::string saveAs(WorkbookId id, const std::string& path, SaveFormat format) override
    {
        // Places not used must hold omitted values, since the arguments are matched by position.
        std::vector<Variant> args(SaveAsArgumentCount, Variant::omitted());
        args[SaveAsFileName] = Variant(path);
        // Own leaves the format out, so Excel chooses; other values are sent as their number, so
        // the enum must hold Excel's own file format codes.
        if (format != SaveFormat::Own)
            args[SaveAsFileFormat] = Variant(static_cast<std::int32_t>(format));
        args[SaveAsAddToMru] = Variant(false);
        return workbook(id).object->call("SaveAs", args).toString();
    }

    // False discards unsaved changes. The entry stays in the list, so the ids of the other
    // workbooks keep their meaning.
    void close(WorkbookId id) override { workbook(id).object->call("Close", {Variant(false)}); }

    std::vector<LibraryModule> modules(WorkbookId id) override
    {
        // Excel refuses VBProject unless its settings allow access to the VBA project model; that
        // failure goes to the caller.
        const DispatchPtr components = member(*member(*workbook(id).object, "VBProject"), "VBComponents");
        const std::int32_t count = components->get("Count").toInt();
        std::vector<LibraryModule> modules;
        // Excel counts components and code lines from 1; a module with no lines gives empty text
        // without asking for Lines.
        for (std::int32_t i = 1; i <= count; ++i) {
            const DispatchPtr component = components->call("Item", {Variant(i)}).toObject();
            const DispatchPtr code = member(*component, "CodeModule");
            const std::int32_t lines = code->get("CountOfLines").toInt();
            modules.push_back({component->get("Name").toString(), component->get("Type").toInt(),
                               lines > 0 ? code->get("Lines", {Variant(1), Variant(lines)}).toString() : ""});
        }
        return modules;
    }

    WorkbookProperties properties(WorkbookId id) override
    {
        DispatchObject& book = *workbook(id).object;
        return {book.get("Title").toString(), book.get("Author").toString(), book.get("Comments").toString()};
    }

    void setProperties(WorkbookId id, const WorkbookProperties& properties) override
    {
        DispatchObject& book = *workbook(id).object;
        book.put("Title", Variant(properties.title));
        book.put("Author", Variant(properties.author));
        book.put("Comments", Variant(properties.comments));
    }

    std::vector<ModuleCompilation> compileCheck(WorkbookId) override { throw Error(ExcelCompileCheckMessage); }

    void quit() override
    {
        if (quit_)
            return;
        // Workbook references are released before Quit, and quit_ is set before the call, so a
        // Quit that throws is not tried again by the destructor. Afterwards every id fails in
        // workbook().
        workbooks_.clear();
        quit_ = true;
        application_->call("Quit");
    }

private:
    struct Workbook
    {
        std::string path; // as opened; empty for one reached by its position
        DispatchPtr object;
    };

    Workbook& workbook(WorkbookId id)
    {
        // Ids run from 1 to the list's size; testing below 1 first keeps a negative id from
        // becoming a huge index in the cast.
        if (id < 1 || static_cast<std::size_t>(id) > workbooks_.size())
            throw Error("Subscript out of range");
        return workbooks_[static_cast<std::size_t>(id) - 1];
    }

    DispatchPtr application_;
    std::vector<Workbook> workbooks_;
    bool quit_ = false;
};

class Excel final : public Office
{
public:
    explicit Excel(ComCreator creator) : creator_(std::move(creator)) {}

    std::unique_ptr<OfficeSession> start() override
    {
        // COM must run on this thread before the creator asks for an object.
        EnsureComInitialized();
        IDispatch* dispatch = nullptr;
        try {
            dispatch = creator_(ExcelProgId);
        } catch (const Error& e) {
            throw OfficeUnavailable(std::string(ExcelNotFoundMessage) + ": " + e.what());
        }
        // A creator may also return null without raising; E_NOINTERFACE then supplies the reason.
        if (!dispatch)
            throw OfficeUnavailable(std::string(ExcelNotFoundMessage) + ": " +
                                    CreationFailureMessage(HResultText(E_NOINTERFACE), ExcelProgId));
        const DispatchPtr application = AdoptDispatch(dispatch);
        // No alert waits for an answer nobody gives, and no window shows the workbooks.
        try {
            application->put("DisplayAlerts", Variant(false));
            application->put("Visible", Variant(false));
        } catch (...) {
            // Excel is already running here, so it is told to quit before the error goes on;
            // otherwise a hidden instance could stay behind.
            try {
                application->call("Quit");
            } catch (const std::exception&) {
                // The instance is on its way out either way; the first error is the one to report.
            }
            throw;
        }
        return std::make_unique<ExcelSession>(application);
    }

    // Excel runs in a process of its own, which a call waits on: there is nothing to give up on this side.
    void abortOnThread(std::thread::id) override {}

private:
    ComCreator creator_;
};

} // namespace

std::unique_ptr<Office> MakeExcel(ComCreator creator)
{
    return std::make_unique<Excel>(std::move(creator));
}

} // namespace zarododi::com
