/*
 * Implements an office in memory, whose sessions log each operation and work on copies of the fake
 * files. FakeEngine::start hands out a FakeSession that refers back to the engine, so the engine
 * must outlive it. Operations go through record, which logs the line and then raises a failure
 * planned for it, before they change any state. Workbooks are reached through book, which checks
 * the id.
 */
#include "unit/FakeEngine.h"

#include "vba/VbaLexer.h"

namespace zarododi::fake {

namespace {

// Omitted is tested before empty, so that the log tells a left-out argument from an empty one.
std::string argumentText(const Variant& value)
{
    return value.isOmitted() ? "omitted" : value.isEmpty() ? "empty" : value.toString();
}

// True when a standard module of the workbook (the named one, if any) has a Sub of the procedure.
bool definesMacro(const FakeWorkbook& book, const MacroName& macro)
{
    // This is a plain, case-sensitive text search. The opening parenthesis right after the name
    // keeps a macro M from matching Sub Main(.
    for (const FakeModule& module : book.modules)
        if (module.type == StandardModuleType && (macro.module.empty() || module.name == macro.module))
            for (const std::string& line : SplitLines(module.text))
                if (line.find("Sub " + macro.procedure + "(") != std::string::npos)
                    return true;
    return false;
}

class FakeSession final : public OfficeSession
{
public:
    explicit FakeSession(FakeEngine& engine) : engine_(engine) {}

    WorkbookId openHidden(const std::string& path) override
    {
        record("open " + path);
        const auto file = engine_.files.find(path);
        if (file == engine_.files.end())
            throw Error("Sorry, we couldn't find " + path + ". Is it possible it was moved, renamed or deleted?");
        books_.push_back({path, file->second, false});
        // Ids are positions in books_ counted from 1. Closed books stay in the list, so ids never
        // shift or get reused.
        return static_cast<WorkbookId>(books_.size());
    }

    WorkbookId workbookAt(int position) override
    {
        record("workbookAt " + std::to_string(position));
        int open = 0;
        // Only open workbooks count: if the first of three is closed, position 1 gives id 2.
        for (std::size_t i = 0; i < books_.size(); ++i)
            if (!books_[i].closed && ++open == position)
                return static_cast<WorkbookId>(i + 1);
        throw Error("Subscript out of range");
    }

    void runMacro(WorkbookId library, const MacroName& macro, const MacroArguments& arguments) override
    {
        // The path is looked up before recording, so an id that is unknown or closed raises its
        // error without leaving a log line.
        std::string line = "run " + book(library).path + " " + macro.text();
        for (const Variant& argument : arguments)
            line += " " + argumentText(argument);
        record(line);
        // A run of a macro the library lacks is still listed, but one stopped by a planned failure
        // is not.
        engine_.macrosRun.push_back(macro);
        if (!definesMacro(book(library).data, macro))
            throw Error(MacroNotFoundMessage(MacroReference(book(library).path, macro.text())));
        // The macro gets this session and may open or close workbooks in it, so no Book reference
        // is held across the call.
        if (engine_.macro)
            engine_.macro(*this, arguments);
    }

    std::string saveAs(WorkbookId workbook, const std::string& path, SaveFormat format) override
    {
        record("saveAs " + book(workbook).path + " " + path);
        // The book keeps the path it was opened from, and later log lines go on naming that one.
        engine_.files[path] = book(workbook).data;
        engine_.saves.push_back({book(workbook).path, path, format});
        return {};
    }

    void close(WorkbookId workbook) override
    {
        record("close " + book(workbook).path);
        book(workbook).closed = true;
    }

    std::vector<LibraryModule> modules(WorkbookId workbook) override
    {
        record("modules " + book(workbook).path);
        std::vector<LibraryModule> modules;
        for (const FakeModule& module : book(workbook).data.modules) {
            std::string text;
            const std::vector<std::string> lines = SplitLines(module.text);
            // Lines are joined by CR LF whatever the source used, with none after the last line.
            for (std::size_t i = 0; i < lines.size(); ++i)
                text += (i == 0 ? "" : "\r\n") + lines[i];
            modules.push_back({module.name, module.type, text});
        }
        return modules;
    }

    WorkbookProperties properties(WorkbookId workbook) override
    {
        record("properties " + book(workbook).path);
        return book(workbook).data.properties;
    }

    void setProperties(WorkbookId workbook, const WorkbookProperties& properties) override
    {
        record("setProperties " + book(workbook).path + " " + properties.title + "|" + properties.author + "|" +
               properties.comments);
        book(workbook).data.properties = properties;
    }

    std::vector<ModuleCompilation> compileCheck(WorkbookId workbook) override
    {
        record("compileCheck " + book(workbook).path);
        // Looked up by the path the workbook was opened from, not by a path it was saved to.
        const auto known = engine_.compiled.find(book(workbook).path);
        if (known == engine_.compiled.end())
            throw Error(FakeCannotTellWhatCompiles);
        return known->second;
    }

    void quit() override
    {
        record("quit");
        // Not reached when quit is made to fail, so such a session still counts as running.
        --engine_.sessionsRunning;
    }

private:
    struct Book
    {
        std::string path;
        // A copy of the file's contents; changes reach the engine's files only through saveAs.
        FakeWorkbook data;
        bool closed = false;
    };

    // The reference is valid only until the next openHidden, which may move the elements of
    // books_.
    Book& book(WorkbookId id)
    {
        if (id < 1 || static_cast<std::size_t>(id) > books_.size())
            throw Error("No such workbook");
        if (books_[static_cast<std::size_t>(id) - 1].closed)
            throw Error("The workbook is closed");
        return books_[static_cast<std::size_t>(id) - 1];
    }

    void record(const std::string& line)
    {
        // Logged first, so that a failing operation can still be seen in the log. If several
        // prefixes match, the first in the map's sorted order gives the message.
        engine_.log.push_back(line);
        for (const auto& [prefix, message] : engine_.failures)
            if (line.rfind(prefix, 0) == 0)
                throw Error(message);
    }

    FakeEngine& engine_;
    std::vector<Book> books_;
};

} // namespace

std::unique_ptr<OfficeSession> FakeEngine::start()
{
    // A refused start is logged too, but counts neither as started nor as running.
    log.push_back("start");
    if (!refusal.empty())
        throw OfficeUnavailable(refusal);
    ++sessionsStarted;
    ++sessionsRunning;
    return std::make_unique<FakeSession>(*this);
}

} // namespace zarododi::fake
