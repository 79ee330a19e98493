// Application, Workbooks and Workbook of the Excel object model on a LibreOffice instance.
#include "automation/libreoffice/ExcelObjects.h"

#include "automation/CompileResults.h"
#include "automation/ExcelCalls.h"
#include "automation/libreoffice/CompileCheck.h"
#include "automation/libreoffice/DocumentBasic.h"
#include "automation/libreoffice/DocumentPropertiesFile.h"
#include "automation/libreoffice/FormatLimits.h"
#include "automation/libreoffice/ProjectModules.h"
#include "automation/libreoffice/SheetKindCheck.h"
#include "automation/libreoffice/StoreFidelity.h"
#include "automation/libreoffice/UnoSupport.h"
#include "automation/libreoffice/VbaFormatError.h"
#include "automation/libreoffice/VbaProjectOrder.h"
#include "automation/libreoffice/VbaProjectTransfer.h"
#include "automation/libreoffice/WorkbookFunctions.h"
#include "automation/libreoffice/WorkbookStore.h"
#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/io/IOException.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

bool IsMember(const std::string& name, const char* member)
{
    return SameTextIgnoringCase(name, member);
}

// Only the last required argument is tested for omission. With count 1, an empty list fails the
// size test and a list holding one omitted value fails the second test, so both raise the same
// error. The count > 0 test keeps args[count - 1] from indexing before the start when nothing is
// required.
void RequireArguments(const std::string& member, const std::vector<Variant>& args, std::size_t count)
{
    if (args.size() < count || (count > 0 && args[count - 1].isOmitted()))
        throw Error("Argument not optional: " + member);
}

namespace {

using WorkbookId = OfficeInstance::WorkbookId;

// Name of the module saveAs adds to the document when the office would otherwise write a file
// without any VBA project.
constexpr const char* PlaceholderModule = "ZarododiProjectPlace";

// Handed back as the result of SaveAs, not raised: the file is written all the same, and the
// caller decides whether to show the note.
constexpr const char* CodeChangedNote =
    "The macro changed the workbook's VBA code: the result holds the office's text of its modules, which may differ "
    "from Excel's (one-line procedures, Static procedures, attribute lines)";

// One module of a compile check: Name, Compiles, Line (0 when it compiles or the line is not known), Notes.
class CompileResultObject final : public MemberObject
{
public:
    CompileResultObject(ModuleCompileResult result, std::string notes)
        : result_(std::move(result)), notes_(std::move(notes))
    {
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>&) override
    {
        if (IsMember(name, "Name"))
            return Variant(result_.module);
        if (IsMember(name, "Compiles"))
            return Variant(result_.compiles);
        if (IsMember(name, "Line"))
            return Variant(static_cast<std::int32_t>(result_.line));
        if (IsMember(name, "Notes"))
            return Variant(notes_);
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    ModuleCompileResult result_;
    std::string notes_;
};

// The modules of a compile check, Count and Item(i) from 1.
class CompileResultsObject final : public MemberObject
{
public:
    // Results and notes come as two separate lists; Item brings them together by module name when
    // it is asked for.
    CompileResultsObject(std::vector<ModuleCompileResult> results, std::vector<PreparationNote> notes)
        : results_(std::move(results)), notes_(std::move(notes))
    {
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "Count"))
            return Variant(static_cast<std::int32_t>(results_.size()));
        if (IsMember(name, "Item")) {
            RequireArguments(name, args, 1);
            const std::int32_t i = args[0].toInt();
            // The test for i < 1 comes first, so a negative index never reaches the cast to an
            // unsigned type. With three results, Item(3) reads results_[2], while Item(0) and
            // Item(4) raise.
            if (i < 1 || static_cast<std::size_t>(i) > results_.size())
                throw Error("Subscript out of range");
            const ModuleCompileResult& result = results_[static_cast<std::size_t>(i) - 1];
            std::string notes;
            for (const PreparationNote& note : notes_)
                if (SameTextIgnoringCase(note.module, result.module))
                    notes += std::to_string(note.line) + ": " + note.text + "\n";
            // The new object gets its own copy of the result, so it stays usable after this
            // collection is gone.
            return Variant(DispatchPtr(std::make_shared<CompileResultObject>(result, std::move(notes))));
        }
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::vector<ModuleCompileResult> results_;
    std::vector<PreparationNote> notes_;
};

// Holds the workbook's id and asks the instance for the document at every use, so no office
// reference is kept here between calls. What has happened to the workbook (properties set, code
// changed) is recorded in the instance, which is why several of these objects can stand for one
// workbook.
class WorkbookObject final : public MemberObject
{
public:
    WorkbookObject(std::shared_ptr<OfficeInstance> instance, WorkbookId workbook)
        : instance_(std::move(instance)), workbook_(workbook)
    {
    }

    void put(const std::string& name, const Variant& value) override
    {
        // The conversion to text comes first, so a value that cannot be converted fails before the
        // document is touched.
        const std::string text = value.toString();
        instance_->guard([&] {
            const auto properties = documentProperties();
            if (IsMember(name, "Title"))
                properties->setTitle(ToOUString(text));
            else if (IsMember(name, "Author"))
                properties->setAuthor(ToOUString(text));
            else if (IsMember(name, "Comments"))
                properties->setDescription(ToOUString(text));
            else
                throw Error(UnsupportedMemberMessage(name));
            // Reached only after a setter has succeeded; an unknown member name has thrown by
            // then. saveAs relies on this record, through onlyPropertiesSet, to choose between
            // patching the file and storing the whole workbook.
            instance_->notePropertySet(workbook_);
        });
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "Title"))
            return instance_->guard([&] { return Variant(ToUtf8(documentProperties()->getTitle())); });
        if (IsMember(name, "Author"))
            return instance_->guard([&] { return Variant(ToUtf8(documentProperties()->getAuthor())); });
        // Excel's Comments is the description among the office's document properties, for reading
        // here as for writing in put.
        if (IsMember(name, "Comments"))
            return instance_->guard([&] { return Variant(ToUtf8(documentProperties()->getDescription())); });
        // The value of the call is the note from saveAs, an empty string when there is nothing to
        // report.
        if (IsMember(name, "SaveAs"))
            return Variant(saveAs(args));
        if (IsMember(name, "FileFormat"))
            return Variant(
                instance_->guard([&] { return FileFormatNumber(LoadedFilter(instance_->document(workbook_))); }));
        if (IsMember(name, "FullName"))
            return Variant(instance_->pathOf(workbook_));
        if (IsMember(name, "Name"))
            return Variant(FileNamePart(instance_->pathOf(workbook_)));
        // This engine's own member: which modules of the workbook's VBA project compile (see CompileCheck.h).
        // The library is compiled as a run compiles it: prepared first.
        if (IsMember(name, CompileResultsMember)) {
            // This has to be a statement of its own: the order in which the arguments of the call
            // below are evaluated is not fixed, and the check must see the modules as the
            // preparation left them.
            std::vector<PreparationNote> notes = instance_->prepareToRun(workbook_);
            return Variant(DispatchPtr(std::make_shared<CompileResultsObject>(
                instance_->guard([&] { return CheckModulesCompile(instance_->document(workbook_)); }),
                std::move(notes))));
        }
        // The arguments are not looked at, so asking Close to save changes has no effect; saving
        // takes a SaveAs beforehand.
        if (IsMember(name, "Close")) {
            instance_->close(workbook_);
            return Variant();
        }
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    // Calls the office directly, so the callers run it inside instance_->guard. The query raises
    // when the document does not offer the interface, so the result needs no null check for that.
    Reference<css::document::XDocumentProperties> documentProperties()
    {
        return Reference<css::document::XDocumentPropertiesSupplier>(instance_->document(workbook_), UNO_QUERY_THROW)
            ->getDocumentProperties();
    }

    // Returns a note on how the saved project differs from the source's, empty when it does not.
    std::string saveAs(const std::vector<Variant>& args)
    {
        RequireArguments("SaveAs", args, 1);
        const std::string target = args[SaveAsFileName].toString();
        // The format is optional: left out, the choice of filter rests on the target's name and
        // the filter the workbook was loaded with.
        const Variant format = args.size() > SaveAsFileFormat ? args[SaveAsFileFormat] : Variant::omitted();
        // Both conditions are needed. Any other change to the workbook would be lost by patching
        // the file, and another target needs a whole file written. The result is empty because the
        // project in the file is not touched.
        if (instance_->onlyPropertiesSet(workbook_) && PathKey(target) == PathKey(instance_->pathOf(workbook_))) {
            writePropertiesIntoFile(target);
            return {};
        }
        // The bound covers everything from the choice of the filter to the ordering of the
        // modules, not the store alone.
        return instance_->bounded(instance_->storeSeconds(), [&] {
            return instance_->guard([&] {
                const auto document = instance_->document(workbook_);
                const std::string filter = ChooseSaveFilter(target, format, LoadedFilter(document));
                const std::string source = instance_->pathOf(workbook_);
                // Both checks come before the document is prepared or stored, so a refusal leaves
                // an existing target file as it was.
                RefuseSheetKindLoss(instance_->process().context(), document, source);
                RefuseCellsTheFormatCannotHold(document, filter, source, target);
                // The office writes the project as its import rewrote it, in an order of its own. Unless a macro
                // changed the workbook's code, the result gets the source file's project as stored there; otherwise
                // the office's project in the workbook's order. The source file is read once, for that and for the
                // cells that call its functions.
                const bool codeChanged = !instance_->codeAsLoaded(workbook_);
                // An empty source means the workbook has no file behind it, so there is neither a
                // project to take over nor code it was loaded with.
                const bool loadedWithCode = !source.empty() && instance_->loadedWithCode(workbook_);
                std::optional<std::string> sourceBytes;
                // Two uses need the bytes: checking cells that call the project's functions
                // (loadedWithCode) and handing the project on (code not changed). A workbook
                // loaded without code that has since been given some needs neither, and its file
                // is not read.
                if (!source.empty() && (loadedWithCode || !codeChanged)) {
                    sourceBytes.emplace();
                    if (const std::error_code error = ReadWholeFile(source, *sourceBytes))
                        throw Error("The workbook '" + source + "' cannot be read: " + error.message());
                }
                // loadedWithCode implies a source path, so the block above has filled sourceBytes.
                // The function names come from the project as stored in the file, even if a macro
                // has changed the code since.
                if (loadedWithCode)
                    if (const auto project = ParseVbaProject(*sourceBytes, source))
                        RefuseUncomputedWorkbookFunctions(document, WorkbookFunctionNames(*project), source);
                // From here on, sourceBytes being set means that the result is to get the source's
                // project. Without this reset, a macro's changes to the code would be overwritten
                // by the old project.
                if (codeChanged)
                    sourceBytes.reset();
                // Taken before the store, because the store may add the placeholder module to the
                // document, and that module has no place in the workbook's order.
                std::vector<std::string> order;
                for (const ProjectModule& module : ProjectModulesOf(VbaLibraryOf(document), source))
                    order.push_back(module.name);
                // A workbook without a file of its own goes by the name of its target.
                PrepareForExcelStore(document, filter, source.empty() ? target : source,
                                     instance_->viewNeededForStore(workbook_));
                // Only the office's input/output failure is reworded here, to name the target;
                // other exceptions pass on to the surrounding guard.
                try {
                    // The callback works on the file at the path it is given, which need not be
                    // the target; WriteDocumentFile is therefore told both.
                    StoreDocument(document, target, filter, [&](const std::string& written) {
                        // All four conditions must hold: the source's project is wanted, the
                        // format can hold macros, the office wrote no project, and the source does
                        // have one. A source without macros fails the last one and gets no
                        // placeholder.
                        if (sourceBytes && FilterKeepsMacros(filter) && !FileHoldsVbaProject(written) &&
                            HoldsVbaProject(*sourceBytes)) {
                            // The office writes no project whose modules hold no code (document modules with nothing
                            // but their attributes). With a module of one comment line it writes one, with everything
                            // a workbook needs to have it; the source's project then takes its place.
                            AddVbaModule(document, PlaceholderModule,
                                         "' The workbook's project is written in its place.");
                            // Writes the same file a second time, now with the placeholder in it,
                            // so that GiveSourceProject below finds a project to replace.
                            WriteDocumentFile(document, written, filter, target);
                        }
                        // The office's modules are put in order when the source's project is not
                        // wanted, and also when GiveSourceProject returns false.
                        if (!sourceBytes || !GiveSourceProject(written, *sourceBytes, source))
                            PutModulesInOrder(written, order);
                    });
                } catch (const css::io::IOException& e) {
                    throw Error("The result could not be written to '" + target + "': " + ExceptionText(e));
                }
                // A format without macros drops the project altogether, so there is no module text
                // left that could differ.
                return codeChanged && FilterKeepsMacros(filter) ? std::string(CodeChangedNote) : std::string();
            });
        });
    }

    // A workbook saved over its own file with nothing changed but its document properties: they are written
    // into the file, which keeps every other byte (the office would write the whole workbook anew).
    void writePropertiesIntoFile(const std::string& path)
    {
        // Only the reading of the properties involves the office. The values are plain strings by
        // the time the guard ends, and the rest is work on the file alone.
        const DocumentPropertyValues values = instance_->guard([&] {
            const auto properties = documentProperties();
            return DocumentPropertyValues{ToUtf8(properties->getTitle()), ToUtf8(properties->getAuthor()),
                                          ToUtf8(properties->getDescription())};
        });
        std::string bytes;
        if (const std::error_code error = ReadWholeFile(path, bytes))
            throw Error("'" + path + "' cannot be read: " + error.message());
        std::string written;
        try {
            // The new content is built completely in memory, so a failure here leaves the file as
            // it is; both handlers only add the path to the message.
            written = WithDocumentProperties(bytes, values);
        } catch (const VbaFormatError& e) {
            throw Error("The properties of '" + path + "' cannot be written: " + e.what());
        } catch (const Error& e) {
            throw Error("The properties of '" + path + "' cannot be written: " + e.what());
        }
        // Equal bytes mean there is nothing to save. The file keeps its time stamp, and a
        // read-only file raises no error in this case.
        if (written == bytes)
            return;
        if (const std::error_code error = ReplaceWholeFile(path, written))
            throw Error(
                "'" + path + "' cannot be saved: " +
                (error == std::errc::permission_denied ? std::string("the file is read-only") : error.message()));
    }

    std::shared_ptr<OfficeInstance> instance_;
    WorkbookId workbook_;
};

// Makes a new object at each call, so two requests for one workbook give different pointers that
// carry the same id.
DispatchPtr makeWorkbook(const std::shared_ptr<OfficeInstance>& instance, WorkbookId workbook)
{
    return std::make_shared<WorkbookObject>(instance, workbook);
}

// The kind of the value decides, not its content: the string "2" is looked up as a workbook name,
// the number 2 as an index. Anything that is not a string has to convert to an integer.
DispatchPtr workbookAt(const std::shared_ptr<OfficeInstance>& instance, const Variant& index)
{
    if (index.kind() == Variant::Kind::String)
        return makeWorkbook(instance, instance->workbookNamed(index.toString()));
    return makeWorkbook(instance, instance->workbook(index.toInt()));
}

class WorkbooksObject final : public MemberObject
{
public:
    explicit WorkbooksObject(std::shared_ptr<OfficeInstance> instance) : instance_(std::move(instance)) {}

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "Open")) {
            RequireArguments(name, args, 1);
            // Only the path is used; further arguments of Open are ignored.
            return Variant(makeWorkbook(instance_, instance_->open(args[0].toString())));
        }
        if (IsMember(name, "Count"))
            return Variant(static_cast<std::int32_t>(instance_->workbookCount()));
        if (IsMember(name, "Item")) {
            RequireArguments(name, args, 1);
            return Variant(workbookAt(instance_, args[0]));
        }
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::shared_ptr<OfficeInstance> instance_;
};

class ApplicationObject final : public MemberObject
{
public:
    explicit ApplicationObject(std::shared_ptr<OfficeInstance> instance) : instance_(std::move(instance)) {}

    const std::shared_ptr<OfficeInstance>& instance() const { return instance_; }

    void put(const std::string& name, const Variant& value) override
    {
        if (IsMember(name, "DisplayAlerts"))
            instance_->displayAlerts = value.toBool();
        else if (IsMember(name, "Visible"))
            instance_->visible = value.toBool(); // the office stays headless whatever is asked
        else
            throw Error(UnsupportedMemberMessage(name));
    }

protected:
    Variant member(const std::string& name, const std::vector<Variant>& args) override
    {
        if (IsMember(name, "Workbooks")) {
            // Workbooks(x) is short for Workbooks.Item(x). Without an argument, or with an omitted
            // one, the collection itself is returned.
            if (!args.empty() && !args[0].isOmitted())
                return Variant(workbookAt(instance_, args[0]));
            return Variant(DispatchPtr(std::make_shared<WorkbooksObject>(instance_)));
        }
        if (IsMember(name, "ActiveWorkbook"))
            return Variant(makeWorkbook(instance_, instance_->activeWorkbook()));
        if (IsMember(name, "Run")) {
            RequireArguments(name, args, 1);
            // The first argument names the macro and the rest are passed to it: Run("M", 1, 2)
            // runs M with 1 and 2. The check above makes begin() + 1 valid; with the name alone
            // the range is empty.
            return instance_->run(args[0].toString(), std::vector<Variant>(args.begin() + 1, args.end()));
        }
        if (IsMember(name, "VBE"))
            return Variant(MakeVbe(instance_));
        if (IsMember(name, "Quit")) {
            instance_->quit();
            return Variant();
        }
        if (IsMember(name, "DisplayAlerts"))
            return Variant(instance_->displayAlerts);
        if (IsMember(name, "Visible"))
            return Variant(instance_->visible);
        throw Error(UnsupportedMemberMessage(name));
    }

private:
    std::shared_ptr<OfficeInstance> instance_;
};

} // namespace

DispatchPtr MakeApplication(std::shared_ptr<OfficeInstance> instance)
{
    return std::make_shared<ApplicationObject>(std::move(instance));
}

std::shared_ptr<OfficeInstance> InstanceOf(const DispatchPtr& application)
{
    // The cast gives nullptr for a null pointer as well as for an object of another class, so both
    // end in the nullptr result.
    const auto* object = dynamic_cast<const ApplicationObject*>(application.get());
    return object ? object->instance() : nullptr;
}

} // namespace zarododi::lo
