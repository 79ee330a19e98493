/*
 * Drives one LibreOffice process over a named pipe to apply a single library macro to workbook
 * after workbook. The constructor forks the office, retries the connection until it answers, then
 * opens the library and looks up the macro. run() relies on the desktop and macro kept in Office
 * from then on, and the destructor lets go of macro, library and process in that order. UNO
 * exceptions from connecting and from run() leave as ClientError with the UNO message. The
 * connection goes through CountingAnswers, which is how RoundTrips() sees the calls made here.
 */
#include "WarmUnoClient.h"
#include "UrpRoundTrips.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/script/vba/XVBACompatibility.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/ustring.hxx>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace com::sun::star;
using com::sun::star::uno::Any;
using com::sun::star::uno::Reference;
using com::sun::star::uno::Sequence;
using com::sun::star::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace warmclient {

namespace {

OUString toOUString(const std::string& text)
{
    return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string toString(const OUString& text)
{
    return OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

OUString fileUrl(const std::string& path)
{
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(toOUString(path), url) != osl::FileBase::E_None)
        throw ClientError("not a usable path: " + path);
    return url;
}

beans::PropertyValue property(const char* name, const Any& value)
{
    beans::PropertyValue result;
    result.Name = OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

// Hidden, and macros of the document allowed to run without asking. Read-only for a document that other
// offices may have open at the same time (a document opened for editing is locked).
Reference<lang::XComponent> loadHidden(const Reference<frame::XDesktop2>& desktop, const std::string& path,
                                       bool readOnly = false)
{
    const beans::PropertyValue arguments[] = {property("Hidden", Any(true)),
                                              property("MacroExecutionMode", Any(sal_Int16(4))),
                                              property("ReadOnly", Any(readOnly))};
    Reference<lang::XComponent> document =
        desktop->loadComponentFromURL(fileUrl(path), "_blank", 0, Sequence<beans::PropertyValue>(arguments, 3));
    if (!document.is())
        throw ClientError("the office did not load " + path);
    return document;
}

void closeDocument(const Reference<lang::XComponent>& document)
{
    // With true, whoever vetoes the close takes over the duty to close the document later. close()
    // does not save, so unsaved changes are dropped.
    Reference<util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
}

const char* filterFor(const std::string& target)
{
    const auto dot = target.rfind('.');
    // The dot belongs to the extension and case counts: "out/a.xlsm" gives ".xlsm", while "A.XLS"
    // or a name without a dot ends in the ClientError below.
    const std::string extension = dot == std::string::npos ? "" : target.substr(dot);
    if (extension == ".xls")
        return "MS Excel 97";
    if (extension == ".xlsx")
        return "Calc MS Excel 2007 XML";
    if (extension == ".xlsm")
        return "Calc MS Excel 2007 VBA XML";
    throw ClientError("no Excel format for " + target);
}

} // namespace

struct WarmUnoClient::Office
{
    pid_t pid = -1;
    Reference<frame::XDesktop2> desktop;
    Reference<lang::XComponent> library;
    Reference<script::provider::XScript> macro;

    // Ends the office: asks it to quit, and kills it when it has not ended after a while.
    void end()
    {
        // Lets a second call do nothing, and keeps -1 away from kill(), which would take it as
        // every process the user may signal.
        if (pid <= 0)
            return;
        try {
            if (desktop.is())
                desktop->terminate();
        } catch (const uno::Exception&) {
            // The connection drops while the office quits.
        }
        // 100 polls of 50 ms give the office about 5 seconds to quit; waitpid also reaps it, so no
        // zombie remains.
        for (int waited = 0; waited < 100; ++waited) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

WarmUnoClient::WarmUnoClient(const std::string& officeProgram, const std::string& profileFolder,
                             const std::string& library, const std::string& macro)
    : office_(std::make_unique<Office>())
{
    // The strings are built before fork() so that the child only has to redirect its output and
    // exec. The process id in the name keeps client processes running side by side from reaching
    // each other's office.
    const std::string pipe = "zarododi-warm-client-" + std::to_string(::getpid());
    const std::string profileArgument = "-env:UserInstallation=" + toString(fileUrl(profileFolder));
    const std::string acceptArgument = "--accept=pipe,name=" + pipe + ";urp;";
    office_->pid = ::fork();
    if (office_->pid < 0)
        throw ClientError("could not start the office");
    // The child never leaves this block: execl replaces it, or _exit(127) ends it without running
    // the parent's exit handlers.
    if (office_->pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execl(officeProgram.c_str(), officeProgram.c_str(), "--headless", "--invisible", "--norestore", "--nologo",
                "--nodefault", "--nolockcheck", profileArgument.c_str(), acceptArgument.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        // What UnoUrlResolver::resolve does, with the answers over the connection counted for the benchmark.
        const auto local = cppu::defaultBootstrap_InitialComponentContext();
        const auto connector = connection::Connector::create(local);
        const auto bridges = bridge::BridgeFactory::create(local);
        Reference<uno::XComponentContext> context;
        // The office opens its pipe some time after it starts and connect() throws until then, so
        // a failure is retried after 20 ms.
        while (!context.is()) {
            try {
                const auto urp = bridges->createBridge(
                    "", "urp", CountingAnswers(connector->connect(toOUString("pipe,name=" + pipe))), nullptr);
                context.set(urp->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
            } catch (const uno::Exception&) {
                // Gives up after 60 seconds, or sooner when the office process has ended, as it
                // does with 127 when execl fails. ClientError is no uno::Exception, so it reaches
                // the catch-all below with its text intact.
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60) ||
                    ::waitpid(office_->pid, nullptr, WNOHANG) == office_->pid)
                    throw ClientError("could not connect to the office");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        office_->desktop = frame::Desktop::create(context);
        office_->library = loadHidden(office_->desktop, library, true);
        const auto provider = Reference<script::provider::XScriptProviderSupplier>(office_->library, UNO_QUERY_THROW)
                                  ->getScriptProvider();
        // For macro "Module1.Bench" the name ends in
        // "VBAProject.Module1.Bench?language=Basic&location=document". It is looked up once and
        // reused by each run().
        office_->macro = provider->getScript(
            toOUString("vnd.sun.star.script:VBAProject." + macro + "?language=Basic&location=document"));
    } catch (const uno::Exception& e) {
        // A constructor that throws gets no destructor call, so the office has to be ended here or
        // it would outlive the client.
        office_->end();
        throw ClientError(toString(e.Message));
    } catch (...) {
        office_->end();
        throw;
    }
}

WarmUnoClient::~WarmUnoClient()
{
    try {
        // The script comes from the library document, so its reference is released before that
        // document closes.
        office_->macro.clear();
        if (office_->library.is())
            closeDocument(office_->library);
    } catch (const uno::Exception&) {
        // The office is ended below in any case.
    }
    office_->end();
}

void WarmUnoClient::run(const std::string& source, const std::string& target, const std::string& argument)
{
    // The inner try closes the workbook when a step fails; the outer one turns UNO exceptions into
    // ClientError with the source's path. A ClientError from filterFor or fileUrl passes the outer
    // one unchanged.
    try {
        const Reference<lang::XComponent> workbook = loadHidden(office_->desktop, source);
        try {
            // The workbook becomes the macro's ActiveWorkbook.
            Reference<script::vba::XVBACompatibility>(
                Reference<beans::XPropertySet>(workbook, UNO_QUERY_THROW)->getPropertyValue("BasicLibraries"),
                UNO_QUERY_THROW)
                ->setVBACompatibilityMode(true);
            const Any arguments[] = {Any(toOUString(argument))};
            Sequence<sal_Int16> outIndex;
            Sequence<Any> outArguments;
            office_->macro->invoke(Sequence<Any>(arguments, 1), outIndex, outArguments);
            const beans::PropertyValue storeArguments[] = {
                property("FilterName", Any(OUString::createFromAscii(filterFor(target)))),
                property("Overwrite", Any(true))};
            // storeToURL writes a copy and leaves the open document tied to its source, so the
            // macro's changes reach only the target.
            Reference<frame::XStorable>(workbook, UNO_QUERY_THROW)
                ->storeToURL(fileUrl(target), Sequence<beans::PropertyValue>(storeArguments, 2));
        } catch (...) {
            closeDocument(workbook);
            throw;
        }
        closeDocument(workbook);
    } catch (const uno::Exception& e) {
        throw ClientError(source + ": " + toString(e.Message));
    }
}

} // namespace warmclient
