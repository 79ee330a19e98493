#include "unit/FakeEngine.h"

#include "automation/ExcelCalls.h"
#include "automation/MacroNames.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/VbaSourceText.h"

#include <utility>

namespace zarododi::fake {

namespace {

struct FailureRule
{
    std::string prefix;
    std::string message;
};

// A workbook open in one instance: where it was opened from and its in-memory copy.
struct OpenBook
{
    std::string path;
    FakeWorkbook data;
};
using BookPtr = std::shared_ptr<OpenBook>;

struct Instance
{
    bool displayAlerts = true;
    bool visible = true;
    bool quit = false;
    std::vector<BookPtr> books; // in the order opened; the last one is the active workbook
};
using InstancePtr = std::shared_ptr<Instance>;

std::string describe(const Variant& value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
        return "empty";
    case Variant::Kind::Omitted:
        return "omitted";
    case Variant::Kind::Object:
        return "object";
    default:
        return value.toString();
    }
}

// True when a standard module of the workbook defines the procedure (optionally qualified by its module).
bool definesMacro(const FakeWorkbook& book, const std::string& name)
{
    std::string module;
    std::string procedure = name;
    if (auto dot = name.find('.'); dot != std::string::npos) {
        module = name.substr(0, dot);
        procedure = name.substr(dot + 1);
    }
    for (const auto& m : book.modules) {
        if (m.type != StandardModuleType || (!module.empty() && m.name != module))
            continue;
        for (const auto& line : SplitLines(m.text)) {
            auto pos = line.find("Sub " + procedure);
            if (pos == std::string::npos)
                continue;
            auto rest = line.find_first_not_of(' ', pos + 4 + procedure.size());
            if (rest != std::string::npos && line[rest] == '(')
                return true;
        }
    }
    return false;
}

} // namespace

struct FakeEngine::State
{
    std::map<std::string, FakeWorkbook> files;
    std::vector<FailureRule> failures;
    std::string creationRefusal;
    FakeMacro macro;
    std::vector<std::string> log;
    std::vector<FakeCall> calls;
    std::vector<FakeSave> saves;
    std::vector<InstancePtr> instances;
};

namespace {

using StatePtr = std::shared_ptr<FakeEngine::State>;

// The common part of every fake object: recording, the failure rules, the instance's liveness.
class FakeObject : public DispatchObject
{
public:
    FakeObject(StatePtr state, InstancePtr instance, std::string label)
        : state_(std::move(state)), instance_(std::move(instance)), label_(std::move(label))
    {
    }

    Variant get(const std::string& name, const std::vector<Variant>& args) override
    {
        record("get", name, args);
        return doGet(name, args);
    }

    void put(const std::string& name, const Variant& value) override
    {
        record("put", name, {value});
        doPut(name, value);
    }

    Variant call(const std::string& name, const std::vector<Variant>& args) override
    {
        record("call", name, args);
        return doCall(name, args);
    }

protected:
    virtual Variant doGet(const std::string& name, const std::vector<Variant>&) { unsupported(name); }
    virtual void doPut(const std::string& name, const Variant&) { unsupported(name); }
    virtual Variant doCall(const std::string& name, const std::vector<Variant>&) { unsupported(name); }

    [[noreturn]] static void unsupported(const std::string& name) { throw Error(UnsupportedMemberMessage(name)); }

    static const Variant& argument(const std::vector<Variant>& args, std::size_t index)
    {
        if (index >= args.size())
            throw Error("Argument not optional");
        return args[index];
    }

    StatePtr state_;
    InstancePtr instance_;

private:
    void record(const std::string& verb, const std::string& member, const std::vector<Variant>& args)
    {
        std::string line = verb + " " + (label_.empty() ? member : label_ + "." + member);
        for (const auto& a : args)
            line += " " + describe(a);
        state_->log.push_back(line);
        state_->calls.push_back({verb, label_, member, args, line});
        if (instance_->quit)
            throw Error("The object invoked has disconnected from its clients");
        for (const auto& rule : state_->failures) {
            if (line.compare(0, rule.prefix.size(), rule.prefix) == 0)
                throw Error(rule.message);
        }
    }

    std::string label_;
};

class CodeModuleObject : public FakeObject
{
public:
    CodeModuleObject(StatePtr s, InstancePtr i, BookPtr book, std::size_t index)
        : FakeObject(std::move(s), std::move(i), "CodeModule(" + std::to_string(index + 1) + ")"),
          book_(std::move(book)), index_(index)
    {
    }

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>& args) override
    {
        const auto lines = SplitLines(book_->data.modules.at(index_).text);
        if (name == "CountOfLines")
            return static_cast<std::int32_t>(lines.size());
        if (name == "Lines") {
            const std::int32_t start = argument(args, 0).toInt();
            const std::int32_t count = argument(args, 1).toInt();
            if (start < 1 || count < 0 || start - 1 + count > static_cast<std::int32_t>(lines.size()))
                throw Error("Invalid procedure call or argument");
            std::string text;
            for (std::int32_t k = start - 1; k < start - 1 + count; ++k)
                text += (k == start - 1 ? "" : "\r\n") + lines[k];
            return text;
        }
        unsupported(name);
    }

private:
    BookPtr book_;
    std::size_t index_;
};

class ComponentObject : public FakeObject
{
public:
    ComponentObject(StatePtr s, InstancePtr i, BookPtr book, std::size_t index)
        : FakeObject(std::move(s), std::move(i), "VBComponent(" + std::to_string(index + 1) + ")"),
          book_(std::move(book)), index_(index)
    {
    }

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>&) override
    {
        const auto& module = book_->data.modules.at(index_);
        if (name == "Type")
            return module.type;
        if (name == "CodeModule")
            return DispatchPtr(std::make_shared<CodeModuleObject>(state_, instance_, book_, index_));
        unsupported(name);
    }

private:
    BookPtr book_;
    std::size_t index_;
};

class ComponentsObject : public FakeObject
{
public:
    ComponentsObject(StatePtr s, InstancePtr i, BookPtr book)
        : FakeObject(std::move(s), std::move(i), "VBComponents"), book_(std::move(book))
    {
    }

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>&) override
    {
        if (name == "Count")
            return static_cast<std::int32_t>(book_->data.modules.size());
        unsupported(name);
    }

    Variant doCall(const std::string& name, const std::vector<Variant>& args) override
    {
        if (name == "Item") {
            const std::int32_t index = argument(args, 0).toInt();
            if (index < 1 || index > static_cast<std::int32_t>(book_->data.modules.size()))
                throw Error("Subscript out of range");
            return DispatchPtr(std::make_shared<ComponentObject>(state_, instance_, book_, index - 1));
        }
        unsupported(name);
    }

private:
    BookPtr book_;
};

class ProjectObject : public FakeObject
{
public:
    ProjectObject(StatePtr s, InstancePtr i, BookPtr book)
        : FakeObject(std::move(s), std::move(i), "VBProject"), book_(std::move(book))
    {
    }

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>&) override
    {
        if (name == "VBComponents")
            return DispatchPtr(std::make_shared<ComponentsObject>(state_, instance_, book_));
        unsupported(name);
    }

private:
    BookPtr book_;
};

BookPtr activeBook(const Instance& instance)
{
    if (instance.books.empty())
        throw Error("Object variable or With block variable not set");
    return instance.books.back();
}

class VbeObject : public FakeObject
{
public:
    VbeObject(StatePtr s, InstancePtr i) : FakeObject(std::move(s), std::move(i), "VBE") {}

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>&) override
    {
        if (name == "ActiveVBProject")
            return DispatchPtr(std::make_shared<ProjectObject>(state_, instance_, activeBook(*instance_)));
        unsupported(name);
    }
};

class WorkbookObject : public FakeObject
{
public:
    WorkbookObject(StatePtr s, InstancePtr i, BookPtr book)
        : FakeObject(std::move(s), std::move(i), "Workbook(" + book->path + ")"), book_(std::move(book))
    {
    }

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>&) override
    {
        if (auto field = property(name))
            return *field;
        unsupported(name);
    }

    void doPut(const std::string& name, const Variant& value) override
    {
        if (auto field = property(name)) {
            *field = value.toString();
            return;
        }
        unsupported(name);
    }

    Variant doCall(const std::string& name, const std::vector<Variant>& args) override
    {
        if (name == "SaveAs") {
            const std::string target = argument(args, 0).toString();
            state_->files[target] = book_->data;
            state_->saves.push_back({book_->path, target, args.size() > 1 ? args[1] : Variant::omitted()});
            return {};
        }
        unsupported(name);
    }

private:
    std::string* property(const std::string& name)
    {
        if (name == "Title")
            return &book_->data.title;
        if (name == "Author")
            return &book_->data.author;
        if (name == "Comments")
            return &book_->data.comments;
        return nullptr;
    }

    BookPtr book_;
};

DispatchPtr workbookAt(const StatePtr& state, const InstancePtr& instance, const Variant& index)
{
    const std::int32_t n = index.toInt();
    if (n < 1 || n > static_cast<std::int32_t>(instance->books.size()))
        throw Error("Subscript out of range");
    return std::make_shared<WorkbookObject>(state, instance, instance->books[n - 1]);
}

class WorkbooksObject : public FakeObject
{
public:
    WorkbooksObject(StatePtr s, InstancePtr i) : FakeObject(std::move(s), std::move(i), "Workbooks") {}

protected:
    Variant doCall(const std::string& name, const std::vector<Variant>& args) override
    {
        if (name == "Open") {
            const std::string path = argument(args, 0).toString();
            auto file = state_->files.find(path);
            if (file == state_->files.end())
                throw Error("Sorry, we couldn't find " + path + ". Is it possible it was moved, renamed or deleted?");
            auto book = std::make_shared<OpenBook>(OpenBook{path, file->second});
            instance_->books.push_back(book);
            return DispatchPtr(std::make_shared<WorkbookObject>(state_, instance_, book));
        }
        unsupported(name);
    }
};

class ApplicationObject : public FakeObject
{
public:
    ApplicationObject(StatePtr s, InstancePtr i) : FakeObject(std::move(s), std::move(i), "") {}

protected:
    Variant doGet(const std::string& name, const std::vector<Variant>& args) override
    {
        if (name == "Workbooks") {
            if (args.empty())
                return DispatchPtr(std::make_shared<WorkbooksObject>(state_, instance_));
            return workbookAt(state_, instance_, args[0]);
        }
        if (name == "ActiveWorkbook")
            return DispatchPtr(std::make_shared<WorkbookObject>(state_, instance_, activeBook(*instance_)));
        if (name == "VBE")
            return DispatchPtr(std::make_shared<VbeObject>(state_, instance_));
        unsupported(name);
    }

    void doPut(const std::string& name, const Variant& value) override
    {
        if (name == "DisplayAlerts")
            instance_->displayAlerts = value.toBool();
        else if (name == "Visible")
            instance_->visible = value.toBool();
        else
            unsupported(name);
    }

    Variant doCall(const std::string& name, const std::vector<Variant>& args) override
    {
        if (name == "Quit") {
            instance_->quit = true;
            return {};
        }
        if (name == "Run")
            return run(args);
        unsupported(name);
    }

private:
    Variant run(const std::vector<Variant>& args)
    {
        const std::string reference = argument(args, 0).toString();
        const auto bang = reference.find('!');
        const std::string file = bang == std::string::npos ? std::string() : reference.substr(0, bang);
        const std::string macro = bang == std::string::npos ? reference : reference.substr(bang + 1);
        bool found = false;
        for (const auto& book : instance_->books) {
            if ((file.empty() || SameTextIgnoringCase(FileNamePart(book->path), file)) &&
                definesMacro(book->data, macro))
                found = true;
        }
        if (!found)
            throw Error(MacroNotFoundMessage(reference));
        if (state_->macro)
            state_->macro(*this, std::vector<Variant>(args.begin() + 1, args.end()));
        return {};
    }
};

} // namespace

FakeEngine::FakeEngine() : state_(std::make_shared<State>()) {}

std::map<std::string, FakeWorkbook>& FakeEngine::files()
{
    return state_->files;
}

void FakeEngine::addFile(const std::string& path, FakeWorkbook workbook)
{
    state_->files[path] = std::move(workbook);
}

void FakeEngine::failOn(const std::string& linePrefix, const std::string& message)
{
    state_->failures.push_back({linePrefix, message});
}

void FakeEngine::refuseCreation(const std::string& reason)
{
    state_->creationRefusal = reason;
}

void FakeEngine::setMacro(FakeMacro macro)
{
    state_->macro = std::move(macro);
}

AutomationFactory FakeEngine::factory() const
{
    return [state = state_](const std::string& progId) -> DispatchPtr {
        const std::string line = "create " + progId;
        state->log.push_back(line);
        state->calls.push_back({"create", "", progId, {}, line});
        if (!state->creationRefusal.empty())
            throw Error(CreationFailureMessage(state->creationRefusal, progId));
        if (progId != "Excel.Application")
            throw Error(CreationFailureMessage("Invalid class string", progId));
        auto instance = std::make_shared<Instance>();
        state->instances.push_back(instance);
        return std::make_shared<ApplicationObject>(state, instance);
    };
}

const std::vector<std::string>& FakeEngine::log() const
{
    return state_->log;
}

const std::vector<FakeCall>& FakeEngine::calls() const
{
    return state_->calls;
}

const std::vector<FakeSave>& FakeEngine::saves() const
{
    return state_->saves;
}

int FakeEngine::instancesCreated() const
{
    return static_cast<int>(state_->instances.size());
}

int FakeEngine::instancesRunning() const
{
    int running = 0;
    for (const auto& instance : state_->instances)
        running += instance->quit ? 0 : 1;
    return running;
}

} // namespace zarododi::fake
