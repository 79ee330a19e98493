/*
 * Puts a link into the dispatch chain of a document's window that answers one command, the close,
 * with an object that sets a flag and closes nothing. The constructor goes from the document
 * through its controller to the frame and registers the link there; the destructor takes it out
 * again. The flag is atomic and jointly owned by the state and the dispatch object, so it stays
 * valid if the office holds on to that object longer than this class lives.
 */
#include "automation/libreoffice/OwnCloseInterception.h"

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

// The command the office's VBA Close dispatches to the document's window.
constexpr const char* CloseCommand = ".uno:CloseDoc";

// Stands in for the office's own close dispatch. Status listeners are neither kept nor called, as
// there is no state to report to them.
class NotedClose final : public cppu::WeakImplHelper1<css::frame::XDispatch>
{
public:
    explicit NotedClose(std::shared_ptr<std::atomic<bool>> asked) : asked_(std::move(asked)) {}

    void SAL_CALL dispatch(const css::util::URL&, const Sequence<css::beans::PropertyValue>&) override
    {
        *asked_ = true;
    }
    void SAL_CALL addStatusListener(const Reference<css::frame::XStatusListener>&, const css::util::URL&) override {}
    void SAL_CALL removeStatusListener(const Reference<css::frame::XStatusListener>&, const css::util::URL&) override {}

private:
    std::shared_ptr<std::atomic<bool>> asked_;
};

// Answers the close command with NotedClose and passes every other query on to the window's own providers.
class CloseInterceptor final : public cppu::WeakImplHelper1<css::frame::XDispatchProviderInterceptor>
{
public:
    explicit CloseInterceptor(std::shared_ptr<std::atomic<bool>> asked) : close_(new NotedClose(std::move(asked))) {}

    Reference<css::frame::XDispatch> SAL_CALL queryDispatch(const css::util::URL& url, const rtl::OUString& target,
                                                            sal_Int32 flags) override
    {
        if (url.Complete.equalsAscii(CloseCommand))
            return close_;
        // Takes a copy under the lock and calls it unlocked: the provider may call back into this
        // object, and std::mutex cannot be locked twice by one thread. Without a next provider the
        // empty reference tells the caller that nothing handles the command.
        const Reference<css::frame::XDispatchProvider> slave = this->slave();
        return slave.is() ? slave->queryDispatch(url, target, flags) : Reference<css::frame::XDispatch>();
    }

    Sequence<Reference<css::frame::XDispatch>>
        SAL_CALL queryDispatches(const Sequence<css::frame::DispatchDescriptor>& requests) override
    {
        // Answers stand in the order of the requests. Going through queryDispatch takes the close
        // out of a batch as well: when it is the second of three, answer 1 is close_ and the other
        // two come from the next provider.
        Sequence<Reference<css::frame::XDispatch>> answers(requests.getLength());
        auto* answer = answers.getArray();
        for (sal_Int32 i = 0; i < requests.getLength(); ++i)
            answer[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
        return answers;
    }

    Reference<css::frame::XDispatchProvider> SAL_CALL getSlaveDispatchProvider() override { return slave(); }
    void SAL_CALL setSlaveDispatchProvider(const Reference<css::frame::XDispatchProvider>& provider) override
    {
        // The window sets these links as interceptors join or leave its chain, possibly while
        // another thread is asking for a dispatch; hence the lock.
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

    // Made once in the constructor and not changed afterwards, so it is read without the mutex.
    Reference<css::frame::XDispatch> close_;
    std::mutex mutex_;
    Reference<css::frame::XDispatchProvider> slave_;
    Reference<css::frame::XDispatchProvider> master_;
};

} // namespace

struct OwnCloseInterception::State
{
    std::shared_ptr<std::atomic<bool>> asked = std::make_shared<std::atomic<bool>>(false);
    Reference<css::frame::XDispatchProviderInterception> window;
    // Kept so that the destructor can release the very object that was registered.
    Reference<css::frame::XDispatchProviderInterceptor> interceptor;
};

OwnCloseInterception::OwnCloseInterception(const Reference<css::lang::XComponent>& document)
    : state_(std::make_unique<State>())
{
    // Any step may come up empty: no model, no controller, no frame. The window then stays empty,
    // the destructor has nothing to undo and closeAsked stays false.
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
    const Reference<css::frame::XFrame> frame = controller.is() ? controller->getFrame() : nullptr;
    state_->window.set(frame, UNO_QUERY);
    if (!state_->window.is())
        return;
    // The reference must hold the new object before it is passed on; a counted object without an
    // owner would be deleted as soon as a temporary reference to it ends.
    state_->interceptor = new CloseInterceptor(state_->asked);
    state_->window->registerDispatchProviderInterceptor(state_->interceptor);
}

OwnCloseInterception::~OwnCloseInterception()
{
    if (!state_->window.is())
        return;
    try {
        state_->window->releaseDispatchProviderInterceptor(state_->interceptor);
    } catch (const css::uno::Exception&) {
        // the window went with its document, and the interceptor with it
    }
}

bool OwnCloseInterception::closeAsked() const
{
    // Once set, the flag stays set for the life of this object.
    return *state_->asked;
}

} // namespace zarododi::lo
