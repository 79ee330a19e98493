/*
 * Plays Excel over IDispatch: FakeDispatch takes the COM calls and passes them to the handle
 * method of the object called. A client starts with the creator or newApplication, opens a
 * workbook copied from the server's files, and walks down through objects made anew for each
 * request. Objects that need the open workbooks share one Instance through a shared_ptr and refer
 * to a workbook by its number, so two objects for the same workbook see the same state. What a
 * test checks afterwards, such as saved copies, formats and quits, lands in the FakeExcel, which
 * must outlive the objects.
 */
#include "FakeExcel.h"

#include "core/Error.h"
#include "vba/VbaSourceText.h"

#include <memory>
#include <sstream>

namespace zarododi::fake {

namespace {

// The literal has its top bit set, so as a signed HRESULT it is negative and counts as a failure.
const HRESULT ExcelError = static_cast<HRESULT>(0x800A03EC);

[[noreturn]] void excelFails(const std::string& description)
{
    throw Failure{ExcelError, Wide(description), true, false};
}

// One instance: its open workbooks, in opening order.
struct Instance
{
    // A plain reference: the Instance does not keep the FakeExcel alive.
    FakeExcel& server;
    std::vector<FakeBook> books;

    // Numbers start at 1 as in Excel, so index 1 is books[0]; 0 and anything past the end fail.
    // The reference holds only until the next Open, which may move the vector's elements.
    FakeBook& book(long index)
    {
        if (index < 1 || static_cast<std::size_t>(index) > books.size())
            throw Failure{DISP_E_BADINDEX, L"Subscript out of range", true, false};
        return books[static_cast<std::size_t>(index - 1)];
    }
    long active() const
    {
        if (books.empty())
            excelFails("Object variable or With block variable not set");
        return static_cast<long>(books.size());
    }
    // Whether the workbook at the index is still open.
    bool open(long index) const
    {
        return index >= 1 && static_cast<std::size_t>(index) <= books.size() &&
               !closed[static_cast<std::size_t>(index - 1)];
    }
    // Runs parallel to books, one flag for each entry, so both must grow together. Closing sets
    // the flag and erases nothing; erasing would shift the numbers that existing objects hold.
    std::vector<bool> closed;
};
using InstancePtr = std::shared_ptr<Instance>;

class CodeModuleObject : public FakeDispatch
{
public:
    // The code is split once, here, so the object answers from its own lines. The journal is taken
    // from the parameter because the base is built before any member.
    CodeModuleObject(InstancePtr instance, FakeModule module)
        : FakeDispatch("CodeModule", {"CountOfLines", "Lines"}, instance->server.journal),
          lines_(SplitLines(module.code))
    {
    }

protected:
    void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) override
    {
        RequireRead(flags);
        if (member == "CountOfLines") {
            RequireCount(args, 0);
            SetInteger(result, static_cast<long>(lines_.size()));
            return;
        }
        RequireCount(args, 2);
        const long first = args.integer(0);
        const long count = args.integer(1);
        // The sign checks come first, so the casts see no negative number. With 3 lines, Lines(2,
        // 2) gives 2 - 1 + 2 = 3 and passes, while Lines(3, 2) gives 4 and fails; Lines(4, 0)
        // passes and returns an empty text.
        if (first < 1 || count < 0 || static_cast<std::size_t>(first - 1 + count) > lines_.size())
            throw Failure{E_INVALIDARG, L"Invalid procedure call or argument", true, false};
        std::string text;
        // The line break goes before each line but the first, so the text has none at its end.
        for (long i = 0; i < count; ++i)
            text += (i ? "\r\n" : "") + lines_[static_cast<std::size_t>(first - 1 + i)];
        SetString(result, text);
    }

private:
    std::vector<std::string> lines_;
};

class ComponentObject : public FakeDispatch
{
public:
    // Keeps its own copy of the module, so it needs no index into the workbook's list.
    ComponentObject(InstancePtr instance, FakeModule module)
        : FakeDispatch("VBComponent", {"Name", "Type", "CodeModule"}, instance->server.journal), instance_(instance),
          module_(std::move(module))
    {
    }

protected:
    void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) override
    {
        RequireRead(flags);
        RequireCount(args, 0);
        if (member == "Name")
            SetString(result, module_.name);
        else if (member == "Type")
            SetInteger(result, module_.type);
        else
            SetObject(result, new CodeModuleObject(instance_, module_));
    }

private:
    InstancePtr instance_;
    FakeModule module_;
};

class ComponentsObject : public FakeDispatch
{
public:
    ComponentsObject(InstancePtr instance, long book)
        : FakeDispatch("VBComponents", {"Count", "Item"}, instance->server.journal), instance_(instance), book_(book)
    {
    }

protected:
    void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) override
    {
        // The workbook is looked up again on each call; a reference kept from the constructor
        // would dangle once another Open made the vector grow.
        const auto& modules = instance_->book(book_).modules;
        if (member == "Count") {
            RequireRead(flags);
            RequireCount(args, 0);
            SetInteger(result, static_cast<long>(modules.size()));
            return;
        }
        // Item has to arrive as a method call, unlike Count, which is a read.
        RequireMethod(flags);
        RequireCount(args, 1);
        const long index = args.integer(0);
        if (index < 1 || static_cast<std::size_t>(index) > modules.size())
            throw Failure{DISP_E_BADINDEX, L"Subscript out of range", true, false};
        SetObject(result, new ComponentObject(instance_, modules[static_cast<std::size_t>(index - 1)]));
    }

private:
    InstancePtr instance_;
    long book_;
};

class ProjectObject : public FakeDispatch
{
public:
    ProjectObject(InstancePtr instance, long book)
        : FakeDispatch("VBProject", {"VBComponents"}, instance->server.journal), instance_(instance), book_(book)
    {
    }

protected:
    void handle(const std::string&, WORD flags, const Arguments& args, VARIANT& result) override
    {
        RequireRead(flags);
        RequireCount(args, 0);
        SetObject(result, new ComponentsObject(instance_, book_));
    }

private:
    InstancePtr instance_;
    long book_;
};

class WorkbookObject : public FakeDispatch
{
public:
    WorkbookObject(InstancePtr instance, long index)
        : FakeDispatch("Workbook", {"Title", "Author", "Comments", "SaveAs", "VBProject", "Close"},
                       instance->server.journal),
          instance_(instance), index_(index)
    {
    }

protected:
    void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) override
    {
        // Checked before any member, so a client that goes on using a closed workbook gets an
        // error, even for a second Close.
        if (!instance_->open(index_))
            excelFails("Object variable or With block variable not set");
        FakeBook& book = instance_->book(index_);
        if (member == "VBProject") {
            RequireRead(flags);
            RequireCount(args, 0);
            SetObject(result, new ProjectObject(instance_, index_));
            return;
        }
        if (member == "Close") {
            RequireMethod(flags);
            RequireCount(args, 1);
            // Close insists on an explicit False, so a caller that would save on closing fails the
            // test.
            if (args.boolean(0))
                excelFails("Close was asked to save the workbook");
            instance_->closed[static_cast<std::size_t>(index_ - 1)] = true;
            return;
        }
        if (member == "SaveAs") {
            RequireMethod(flags);
            // Excel's SaveAs takes its arguments by position: file name, file format, ..., AddToMru (8th), ...
            RequireCount(args, 11);
            // Positions count from 0: 0 is the file name, 1 the optional format, 7 AddToMru. The
            // others must be passed as omitted, which keeps all 11 in place.
            for (std::size_t i : {2, 3, 4, 5, 6, 8, 9, 10})
                if (!args.omitted(i))
                    excelFails("SaveAs got an argument the caller should leave out");
            if (args.boolean(7))
                excelFails("SaveAs was asked to add the file to the recent files");
            // Stores a copy of the workbook as it is now; later changes to the open one do not
            // reach it. Saving to the same path again replaces the copy.
            instance_->server.saved[args.utf8(0)] = book;
            if (!args.omitted(1))
                instance_->server.formats[args.utf8(0)] = args.integer(1);
            return;
        }
        // Picks the field once, by reference, so that the put and the read below serve all three
        // text properties.
        std::string& property = member == "Title" ? book.title : member == "Author" ? book.author : book.comments;
        if (flags & DISPATCH_PROPERTYPUT) {
            RequireCount(args, 1);
            property = args.utf8(0);
            return;
        }
        RequireRead(flags);
        RequireCount(args, 0);
        SetString(result, property);
    }

private:
    InstancePtr instance_;
    long index_;
};

class WorkbooksObject : public FakeDispatch
{
public:
    explicit WorkbooksObject(InstancePtr instance)
        : FakeDispatch("Workbooks", {"Open"}, instance->server.journal), instance_(instance)
    {
    }

protected:
    void handle(const std::string&, WORD flags, const Arguments& args, VARIANT& result) override
    {
        RequireMethod(flags);
        RequireCount(args, 1);
        const std::string path = args.utf8(0);
        const auto file = instance_->server.files.find(path);
        if (file == instance_->server.files.end())
            excelFails("'" + path +
                       "' could not be found. Check the spelling of the file name, and verify that the "
                       "file location is correct.  \r\n");
        // The opened workbook is a copy, so edits leave the server's file as it was, and opening
        // one path twice gives two independent workbooks. Its number is the list's size after the
        // push.
        instance_->books.push_back(file->second);
        instance_->closed.push_back(false);
        SetObject(result, new WorkbookObject(instance_, static_cast<long>(instance_->books.size())));
    }

private:
    InstancePtr instance_;
};

class ApplicationObject : public FakeDispatch
{
public:
    explicit ApplicationObject(InstancePtr instance)
        : FakeDispatch("Application", {"DisplayAlerts", "Visible", "Workbooks", "Run", "Quit"},
                       instance->server.journal),
          instance_(instance)
    {
    }

protected:
    void handle(const std::string& member, WORD flags, const Arguments& args, VARIANT& result) override
    {
        if (member == "DisplayAlerts" || member == "Visible") {
            RequirePut(flags);
            RequireCount(args, 1);
            // The value is read but not kept: neither property changes anything in the instance.
            args.boolean(0);
        } else if (member == "Workbooks") {
            RequireRead(flags);
            if (args.size() == 0) {
                SetObject(result, new WorkbooksObject(instance_));
                return;
            }
            // Workbooks(n): the n-th workbook still open.
            RequireCount(args, 1);
            // Counts open workbooks only. With three opened and the first closed, Workbooks(1)
            // skips index 1, raises the count to 1 at index 2 and returns that one, under its
            // lasting number 2.
            long open = 0;
            for (long index = 1; index <= static_cast<long>(instance_->books.size()); ++index)
                if (instance_->open(index) && ++open == args.integer(0)) {
                    SetObject(result, new WorkbookObject(instance_, index));
                    return;
                }
            throw Failure{DISP_E_BADINDEX, L"Subscript out of range", true, false};
        } else if (member == "Run") {
            RequireMethod(flags);
            run(args);
        } else {
            RequireMethod(flags);
            RequireCount(args, 0);
            ++instance_->server.quits;
        }
    }

private:
    void run(const Arguments& args)
    {
        // The reference plus at most 30 macro arguments. This failure carries no exception
        // information, so it comes back as the plain result of Invoke.
        if (args.size() < 1 || args.size() > 31)
            throw Failure{DISP_E_BADPARAMCOUNT, L"", false, false};
        const std::string reference = args.utf8(0);
        const auto macro = instance_->server.macros.find(reference);
        if (macro == instance_->server.macros.end())
            excelFails("Cannot run the macro '" + reference +
                       "'. The macro may not be available in this workbook or all macros may be disabled.");
        std::vector<std::string> values;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string described = args.describe(i);
            // Cuts at the first equals sign, which ends the form: "&VARIANT:I4=12" becomes "12",
            // and "&BSTR='a=b'" becomes "'a=b'", with its quotes and its own equals sign kept.
            values.push_back(described.substr(described.find('=') + 1));
        }
        // The macro gets the workbook itself, so what it changes is there for a later SaveAs. With
        // no workbook ever opened, active fails before the macro runs.
        macro->second(instance_->book(instance_->active()), values);
    }

    InstancePtr instance_;
};

} // namespace

IDispatch* FakeExcel::newApplication()
{
    ++created;
    // Each call starts an Instance with no workbooks, but all of them report to this one
    // FakeExcel.
    return new ApplicationObject(std::make_shared<Instance>(Instance{*this, {}, {}}));
}

com::ComCreator FakeExcel::creator()
{
    // The function captures this, so it must not be called after the FakeExcel is gone.
    return [this](const std::string& progId) -> IDispatch* {
        if (progId != "Excel.Application")
            throw Error(CreationFailureMessage("Class not registered", progId));
        return newApplication();
    };
}

} // namespace zarododi::fake
