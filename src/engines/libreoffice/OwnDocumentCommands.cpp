/*
 * Puts an interceptor in front of the dispatch providers of a document's window and turns its
 * close and save commands into flags. Queries for these two commands get a dispatch object that
 * only sets its flag, and other queries go on to the slave provider. The flags are atomics held by
 * shared pointers, so the office may set them from another thread, and a dispatch object it still
 * holds stays usable after OwnDocumentCommands is gone. The destructor takes the interceptor out
 * of the window again.
 */
#include "engines/libreoffice/OwnDocumentCommands.h"

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProviderInterception.hpp>
#include <com/sun/star/frame/XDispatchProviderInterceptor.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <atomic>
#include <mutex>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

namespace {

// The commands the office's VBA Close and Save dispatch to the document's window.
constexpr const char* CloseCommand = ".uno:CloseDoc";
constexpr const char* SaveCommand = ".uno:Save";

class NotedCommand final : public cppu::WeakImplHelper1<css::frame::XDispatch>
{
public:
    explicit NotedCommand(std::shared_ptr<std::atomic<bool>> asked) : asked_(std::move(asked)) {}

    void SAL_CALL dispatch(const css::util::URL&, const Sequence<css::beans::PropertyValue>&) override
    {
        *asked_ = true;
    }
    // Listeners are neither kept nor told a state, so removing one has nothing to undo.
    void SAL_CALL addStatusListener(const Reference<css::frame::XStatusListener>&, const css::util::URL&) override {}
    void SAL_CALL removeStatusListener(const Reference<css::frame::XStatusListener>&, const css::util::URL&) override {}

private:
    std::shared_ptr<std::atomic<bool>> asked_;
};

// Answers the close and save commands with a NotedCommand each and passes every other query on to the window's own
// providers.
class CommandInterceptor final : public cppu::WeakImplHelper1<css::frame::XDispatchProviderInterceptor>
{
public:
    CommandInterceptor(std::shared_ptr<std::atomic<bool>> closeAsked, std::shared_ptr<std::atomic<bool>> saveAsked)
        : close_(new NotedCommand(std::move(closeAsked))), save_(new NotedCommand(std::move(saveAsked)))
    {
    }

    Reference<css::frame::XDispatch> SAL_CALL queryDispatch(const css::util::URL& url, const rtl::OUString& target,
                                                            sal_Int32 flags) override
    {
        // The complete URL has to match: ".uno:Save" is taken, while ".uno:SaveAs" goes on to the
        // slave.
        if (url.Complete.equalsAscii(CloseCommand))
            return close_;
        if (url.Complete.equalsAscii(SaveCommand))
            return save_;
        // The slave is copied under the lock and called without it, so a call that leads back into
        // this object cannot deadlock on mutex_. Without a slave the answer is an empty reference,
        // which means that nobody serves the command.
        const Reference<css::frame::XDispatchProvider> slave = this->slave();
        return slave.is() ? slave->queryDispatch(url, target, flags) : Reference<css::frame::XDispatch>();
    }

    Sequence<Reference<css::frame::XDispatch>>
        SAL_CALL queryDispatches(const Sequence<css::frame::DispatchDescriptor>& requests) override
    {
        // Each answer stands at the index of its request, and a command nobody serves leaves an
        // empty reference in its place.
        Sequence<Reference<css::frame::XDispatch>> answers(requests.getLength());
        auto* answer = answers.getArray();
        for (sal_Int32 i = 0; i < requests.getLength(); ++i)
            answer[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
        return answers;
    }

    Reference<css::frame::XDispatchProvider> SAL_CALL getSlaveDispatchProvider() override { return slave(); }
    void SAL_CALL setSlaveDispatchProvider(const Reference<css::frame::XDispatchProvider>& provider) override
    {
        // The window links the chain through these setters when an interceptor is registered or
        // released, possibly while another thread asks for a dispatch; hence the lock here and in
        // slave().
        std::lock_guard lock(mutex_);
        slave_ = provider;
    }
    Reference<css::frame::XDispatchProvider> SAL_CALL getMasterDispatchProvider() override
    {
        std::lock_guard lock(mutex_);
        return master_;
    }
    void SAL_CALL setMasterDispatchProvider(const Reference<css::frame::XDispatchProvider>& provider) override
    {
        std::lock_guard lock(mutex_);
        master_ = provider;
    }

private:
    Reference<css::frame::XDispatchProvider> slave()
    {
        std::lock_guard lock(mutex_);
        return slave_;
    }

    Reference<css::frame::XDispatch> close_;
    Reference<css::frame::XDispatch> save_;
    std::mutex mutex_;
    Reference<css::frame::XDispatchProvider> slave_;
    Reference<css::frame::XDispatchProvider> master_;
};

} // namespace

std::string OwnSaveRefusedText(const std::string& path)
{
    return "The macro saves the workbook it runs from ('" + path +
           "', ThisWorkbook.Save), which LibreOffice cannot write as Excel does: that workbook was left as it was, "
           "and the result was not saved";
}

// An empty window means that nothing was registered; the constructor and the destructor both go by
// it. The interceptor is kept because the release must name the same object as the registration.
struct OwnDocumentCommands::State
{
    std::shared_ptr<std::atomic<bool>> closeAsked = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> saveAsked = std::make_shared<std::atomic<bool>>(false);
    Reference<css::frame::XDispatchProviderInterception> window;
    Reference<css::frame::XDispatchProviderInterceptor> interceptor;
};

OwnDocumentCommands::OwnDocumentCommands(const Reference<css::lang::XComponent>& document)
    : state_(std::make_unique<State>())
{
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    // Each step gives null when the one before did, so a document that is no model, or has no
    // controller or frame, ends with an empty window and both flags staying false.
    const Reference<css::frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
    const Reference<css::frame::XFrame> frame = controller.is() ? controller->getFrame() : nullptr;
    state_->window.set(frame, UNO_QUERY);
    if (!state_->window.is())
        return;
    state_->interceptor = new CommandInterceptor(state_->closeAsked, state_->saveAsked);
    state_->window->registerDispatchProviderInterceptor(state_->interceptor);
}

OwnDocumentCommands::~OwnDocumentCommands()
{
    if (!state_->window.is())
        return;
    try {
        state_->window->releaseDispatchProviderInterceptor(state_->interceptor);
    } catch (const css::uno::Exception&) {
        // the window went with its document, and the interceptor with it
    }
}

// The interceptor stays registered and only the flags are cleared. This has to happen before the
// next macro starts: a Close noted for the previous macro would otherwise count for the new one,
// and a call made later would lose what the new one asked.
void OwnDocumentCommands::forget()
{
    *state_->closeAsked = false;
    *state_->saveAsked = false;
}

bool OwnDocumentCommands::closeAsked() const
{
    return *state_->closeAsked;
}

bool OwnDocumentCommands::saveAsked() const
{
    return *state_->saveAsked;
}

} // namespace zarododi::lo
