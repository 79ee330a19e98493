#include "engines/libreoffice/OfficeInstance.h"

#include "core/PathRules.h"
#include "core/WholeFile.h"
#include "engines/libreoffice/DocumentBasic.h"
#include "engines/libreoffice/DocumentView.h"
#include "engines/libreoffice/ExitCleanup.h"
#include "engines/libreoffice/ModuleText.h"
#include "engines/libreoffice/OfficeReports.h"
#include "engines/libreoffice/SourceFacts.h"
#include "engines/libreoffice/UnoSupport.h"
#include "engines/libreoffice/ViewDependentCode.h"
#include "engines/libreoffice/WorkbookKind.h"
#include "vba/VbaSourceText.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

namespace {

bool isSpreadsheet(const OfficeInstance::Document& document)
{
    return Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY).is();
}

void closeDocument(const OfficeInstance::Document& document)
{
    Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
    if (closeable.is())
        closeable->close(true);
    else
        document->dispose();
}

} // namespace

OfficeInstance::OfficeInstance(std::shared_ptr<OfficePool> pool) : pool_(std::move(pool))
{
    process_ = pool_->acquire();
    kept_ = std::exchange(process_->keptLibrary, std::nullopt);
    TrackInstance(this);
}

OfficeInstance::~OfficeInstance()
{
    ForgetInstance(this);
    try {
        quit();
    } catch (const std::exception&) {
        // a destructor cannot report; quit() has ended the process in any case
    }
}

void OfficeInstance::checkLive() const
{
    if (quit_ || !process_)
        throw Error(DisconnectedMessage);
}

void OfficeInstance::fail(const css::uno::Exception& e, bool runtime)
{
    failed_ = true;
    // A dead office shows as a disposed bridge; the process may need a moment before it can be reaped.
    if (runtime) {
        for (int i = 0; i < 50 && process_->running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!process_->running())
        throw Error(OfficeEndedMessage);
    throw Error(ExceptionText(e));
}

OfficeInstance::WorkbookId OfficeInstance::open(const std::string& path)
{
    checkLive();
    std::error_code ec;
    const fs::path file = fs::absolute(fs::path(path), ec);
    if (ec || !fs::exists(file, ec))
        throw Error("'" + path +
                    "' could not be found. Check the spelling of the file name, and verify that the file location is "
                    "correct");
    if (fs::is_directory(file, ec))
        throw Error("'" + path + "' is a folder, not a workbook");
    // Reading a FIFO waits for a writer, a device may never end: neither is opened.
    if (IsStreamOrDevice(file.string()))
        throw Error("'" + path + "' is " + NotRegularFileWords + ", not a workbook");

    const std::string normal = file.lexically_normal().string();
    if (const WorkbookId reused = reuseKeptLibrary(normal))
        return reused;
    std::optional<FileStamp> stamp;
    if (pool_->options().keepLibrary)
        stamp = StampOf(normal); // taken before the load: a later change of the file is seen
    ReadSourceFactsAhead(normal);
    const WorkbookId id = add(load(path, file.string()), normal);
    workbooks_.back().stamp = stamp;
    workbooks_.back().factsReadAhead = true;
    takeLoaded(workbooks_.back());
    return id;
}

void OfficeInstance::takeLoaded(Workbook& w)
{
    // A file without macro code gives the office none to load: its modules need not be asked for.
    const std::optional<SourceFacts> facts = w.factsReadAhead ? SourceFactsReadAhead(w.path) : std::nullopt;
    const bool withoutCode = facts && facts->withoutCode;
    guard([&] {
        makeActive(w);
        w.loadedCode = withoutCode ? std::map<std::string, std::string>() : ModuleTextsOf(w.document);
    });
    w.codeKnown = true;
    w.codeSteady = true;
}

void OfficeInstance::makeActive(Workbook& w)
{
    if (!w.run->vbaMode.is())
        w.run->vbaMode = VbaModeSwitchOf(w.document);
    w.run->vbaMode->setVBACompatibilityMode(true);
}

bool SameCodeAsLoaded(const std::map<std::string, std::string>& loaded, const std::map<std::string, std::string>& now)
{
    for (const auto& [name, text] : loaded) {
        const auto found = now.find(name);
        if (found == now.end() || found->second != text)
            return false;
    }
    // The office gives a sheet a macro added a document module of its own lines only (Excel makes it when it
    // opens the workbook); any other module is the macro's.
    for (const auto& [name, text] : now)
        if (!loaded.count(name)) {
            const bool documentModule = text.rfind("Rem Attribute VBA_ModuleType=VBADocumentModule", 0) == 0;
            const auto lines = EditorLines(text);
            const bool empty = std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find_first_not_of(" \t") == std::string::npos;
            });
            if (!documentModule || !empty)
                return false;
        }
    return true;
}

bool OfficeInstance::codeAsLoaded(WorkbookId id, const VbaLibrary& library)
{
    return guard([&] { return SameCodeAsLoaded(entry(id).loadedCode, ModuleTextsOf(library)); });
}

OfficeInstance::WorkbookId OfficeInstance::reuseKeptLibrary(const std::string& file)
{
    if (!kept_)
        return 0;
    KeptLibrary kept = std::move(*kept_);
    kept_.reset();
    if (!workbooks_.empty() || kept.path != file || StampOf(file) != kept.stamp) {
        guard([&] { closeDocument(kept.document); });
        listedCurrent_ = false;
        return 0;
    }
    const WorkbookId id = add(kept.document, kept.path);
    Workbook& w = workbooks_.back();
    w.run = kept.state;
    w.stamp = kept.stamp;
    w.reused = true;
    reusedLibrary_ = true;
    guard([&] {
        ResetBasicState(*w.run);
        makeActive(w);
    });
    return id;
}

OfficeInstance::Document OfficeInstance::load(const std::string& path, const std::string& file)
{
    listedCurrent_ = false;
    // Refused before anything is loaded: an empty file, or content that is not the workbook the name says.
    const std::optional<std::string> usual = ReadingFilterOfUsualWorkbook(file);
    const std::string filter = usual ? *usual : guard([&] { return DetectReadingFilter(process_->context(), file); });
    if (const std::string reason = RefusalReason(file, filter); !reason.empty())
        throw Error(RefusalMessage(path, reason));

    OfficeReports reports;
    // A load the office gave up on after it reported why fails for that reason.
    auto refuseWhenReported = [&] {
        if (!reports.empty())
            throw Error(RefusalMessage(path, LoadRefusalReason(reports)));
    };
    Document document = guard([&] {
        const auto arguments = Properties(
            {Property("Hidden", css::uno::Any(true)), Property("MacroExecutionMode", css::uno::Any(sal_Int16(4))),
             Property("UpdateDocMode", css::uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
             Property("FilterName", css::uno::Any(ToOUString(filter))),
             Property("InteractionHandler", css::uno::Any(reports.handler()))});
        try {
            return Document(process_->desktop()->loadComponentFromURL(FileUrl(file), "_blank", 0, arguments));
        } catch (const css::lang::IllegalArgumentException&) {
            refuseWhenReported();
            throw Error("'" + path + "' cannot be opened because the file format or file extension is not valid");
        } catch (const css::uno::RuntimeException&) {
            throw; // the office may have gone: the guard tells
        } catch (const css::uno::Exception& e) {
            refuseWhenReported();
            throw Error("'" + path + "' could not be opened: " + ExceptionText(e));
        }
    });
    if (!document.is()) {
        refuseWhenReported();
        throw Error("'" + path + "' could not be opened as a workbook");
    }
    if (!reports.empty()) {
        // Loaded, but its filter reported what it could not read: the workbook would be saved without it.
        guard([&] { closeDocument(document); });
        throw Error(RefusalMessage(path, LoadRefusalReason(reports)));
    }
    if (!guard([&] { return isSpreadsheet(document); })) {
        guard([&] { closeDocument(document); });
        throw Error("'" + path + "' is not a workbook");
    }
    return document;
}

OfficeInstance::WorkbookId OfficeInstance::add(const Document& document, std::string path)
{
    const WorkbookId id = nextId_++;
    Workbook& w = workbooks_.emplace_back();
    w.id = id;
    w.document = document;
    w.path = std::move(path);
    return id;
}

OfficeInstance::WorkbookId OfficeInstance::workbook(std::int32_t index) const
{
    checkLive();
    if (index < 1 || static_cast<std::size_t>(index) > workbooks_.size())
        throw Error("Subscript out of range");
    return workbooks_[static_cast<std::size_t>(index) - 1].id;
}

OfficeInstance::WorkbookId OfficeInstance::workbookNamed(const std::string& name) const
{
    checkLive();
    for (const auto& w : workbooks_)
        if (SameTextIgnoringCase(FileNamePart(w.path), name))
            return w.id;
    throw Error("Subscript out of range");
}

OfficeInstance::WorkbookId OfficeInstance::activeWorkbook() const
{
    checkLive();
    if (workbooks_.empty())
        throw Error("No workbook is open");
    return workbooks_.back().id;
}

OfficeInstance::Workbook& OfficeInstance::entry(WorkbookId id)
{
    checkLive();
    for (auto& w : workbooks_)
        if (w.id == id)
            return w;
    throw Error(DisconnectedMessage);
}

OfficeInstance::Document OfficeInstance::document(WorkbookId id)
{
    Workbook& w = entry(id);
    restoreAsLoaded(w);
    return w.document;
}

void OfficeInstance::restoreAsLoaded(Workbook& w)
{
    if (w.reused) {
        // What reaches the document now (its properties, its project, a save) must find the file's own content,
        // not the copy the runs prepared.
        guard([&] { closeDocument(w.document); });
        w.document = Document();
        w.reused = false;
        w.viewShown = false;
        w.factsReadAhead = false; // loaded again: what was read ahead may be of another file
        w.ranFrom = false;
        w.run = std::make_shared<LibraryRunState>();
        w.document = load(w.path, w.path);
        takeLoaded(w);
        guard([&] {
            if (&w != &workbooks_.back())
                makeActive(workbooks_.back()); // the active workbook stays the one opened last
        });
        return;
    }
    if (!w.run->callerModule.empty())
        guard([&] { RemoveCallingModule(*w.run); });
}

std::string OfficeInstance::pathOf(WorkbookId id) const
{
    for (const auto& w : workbooks_)
        if (w.id == id)
            return w.path;
    return {};
}

void OfficeInstance::close(WorkbookId id)
{
    const Document closing = entry(id).document;
    listedCurrent_ = false;
    guard([&] { closeDocument(closing); });
    std::erase_if(workbooks_, [&](const Workbook& w) { return w.id == id; });
}

void OfficeInstance::closeAfterMacro(const Document& document)
{
    for (const Workbook& w : workbooks_)
        if (w.document == document) {
            close(w.id);
            return;
        }
    listedCurrent_ = false;
    guard([&] { closeDocument(document); });
}

std::vector<OfficeInstance::Document> OfficeInstance::desktopDocuments() const
{
    std::vector<Document> documents;
    Reference<css::container::XEnumerationAccess> components(process_->desktop()->getComponents(), UNO_QUERY_THROW);
    const auto enumeration = components->createEnumeration();
    while (enumeration->hasMoreElements()) {
        Document document(enumeration->nextElement(), UNO_QUERY);
        if (document.is())
            documents.push_back(document);
    }
    return documents;
}

namespace {

// True when a module of the texts (module name -> text) declares a procedure.
bool holdsProcedures(const std::map<std::string, std::string>& modules)
{
    for (const auto& [name, text] : modules)
        if (!FindProcedures(EditorLines(text)).empty())
            return true;
    return false;
}

} // namespace

bool OfficeInstance::codeMayReachView(Workbook& w)
{
    if (!w.run->codeReachesView) {
        if (!w.codeKnown)
            return true; // a workbook a macro opened, or a kept library not looked at: its code is not known
        w.run->codeReachesView = CodeMayReachView(w.loadedCode);
    }
    return *w.run->codeReachesView;
}

bool OfficeInstance::viewNeededForStore(WorkbookId id)
{
    Workbook& w = entry(id);
    if (w.viewShown || !pool_->options().viewsWhereNeeded)
        return !w.viewShown;
    if (!w.factsReadAhead)
        return true; // a new workbook, or one a macro opened
    const auto facts = SourceFactsReadAhead(w.path);
    return !facts || facts->viewSettings;
}

void OfficeInstance::showViewsForMacro()
{
    if (!pool_->options().viewsForMacros)
        return;
    // Shown only when code that may run can reach a view: the code of every open workbook, since a macro may call
    // into any of them and the source's event procedures run on what the macro does.
    if (pool_->options().viewsWhereNeeded &&
        std::none_of(workbooks_.begin(), workbooks_.end(), [&](Workbook& w) { return codeMayReachView(w); }))
        return;
    bool shown = false;
    for (Workbook& w : workbooks_) {
        if (w.viewShown)
            continue;
        guard([&] { ShowView(w.document); });
        w.viewShown = shown = true;
        // A shown view that draws a cell calling one of the workbook's own functions makes the office compile the
        // workbook's code while the macro runs, and code that does not compile then fails the macro with an office
        // error instead of the workbook being refused with its reason when it is saved. So the view of a workbook
        // with procedures of its own (not a library whose macro runs: that one compiles) draws nothing until the
        // macro has ended.
        if (!w.run->prepared && holdsProcedures(w.loadedCode)) {
            guard([&] { LockDrawing(w.document); });
            w.drawingLocked = true;
        }
    }
    if (shown)
        guard([&] {
            SettleShownViews(process_->context());
            makeActive(workbooks_.back());
        });
}

void OfficeInstance::endMacroViews()
{
    for (Workbook& w : workbooks_)
        if (std::exchange(w.drawingLocked, false))
            guard([&] { UnlockDrawing(w.document); });
}

void OfficeInstance::syncWorkbooks()
{
    guard([&] {
        listed_ = desktopDocuments();
        listedCurrent_ = true;
        const std::vector<Document>& open = listed_;
        auto isOpen = [&](const Document& d) {
            for (const auto& o : open)
                if (o == d)
                    return true;
            return false;
        };
        std::erase_if(workbooks_, [&](const Workbook& w) { return !isOpen(w.document); });
        for (const auto& document : open) {
            bool known = false;
            for (const auto& w : workbooks_)
                known = known || w.document == document;
            if (known || !isSpreadsheet(document))
                continue;
            std::string path;
            Reference<css::frame::XModel> model(document, UNO_QUERY);
            if (model.is())
                path = SystemPath(model->getURL());
            add(document, path);
        }
    });
}

std::optional<KeptLibrary> OfficeInstance::libraryToKeep(const std::vector<Document>& open)
{
    if (!pool_->options().keepLibrary || !pool_->options().reuseProcess)
        return std::nullopt;
    std::optional<KeptLibrary> candidate = std::move(kept_);
    kept_.reset();
    for (const auto& w : workbooks_)
        if (w.ranFrom && w.stamp && !candidate)
            candidate = KeptLibrary{w.document, w.path, *w.stamp, w.run};
    if (!candidate || std::find(open.begin(), open.end(), candidate->document) == open.end())
        return std::nullopt; // the macro closed it
    // A macro that changed the library, or saved it under another name, leaves a copy that is no longer the file.
    Reference<css::frame::XModel> model(candidate->document, UNO_QUERY);
    if (IsModified(candidate->document) || !model.is() ||
        fs::path(SystemPath(model->getURL())).lexically_normal() != fs::path(candidate->path))
        return std::nullopt;
    return candidate;
}

bool OfficeInstance::closeAllDocuments()
{
    bool clean = true;
    try {
        const std::vector<Document> open = listedCurrent_ ? listed_ : desktopDocuments();
        std::optional<KeptLibrary> keep = failed_ ? std::nullopt : libraryToKeep(open);
        for (const auto& document : open) {
            if (keep && document == keep->document)
                continue;
            try {
                closeDocument(document);
            } catch (const css::uno::Exception&) {
                clean = false;
            }
        }
        if (keep && clean)
            process_->keptLibrary = std::move(keep);
        else if (keep)
            closeDocument(keep->document);
    } catch (const css::uno::Exception&) {
        clean = false;
    }
    return clean;
}

int OfficeInstance::storeSeconds() const
{
    return pool_->options().storeSeconds;
}

void OfficeInstance::quit()
{
    if (quit_ || !process_)
        return;
    quit_ = true;
    bool clean = !failed_ && process_->running();
    if (process_->running()) {
        // A close that does not come back leaves the results whole: they were written before.
        try {
            clean = bounded(pool_->options().answerSeconds, [&] { return closeAllDocuments(); }) && clean;
        } catch (const Error&) {
            clean = false;
        }
    }
    workbooks_.clear();
    kept_.reset();
    listed_.clear();
    pool_->release(std::move(process_), clean);
    pool_.reset(); // a quit instance keeps nothing of the engine alive
}

} // namespace zarododi::lo
