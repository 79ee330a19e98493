/*
 * Makes a document's view visible, holds back its drawing and lets the office work off the events
 * that showing sets off. The window is reached from the model through its current controller and
 * frame, and a link that is missing turns the call into a no-op. ShowView leaves the resulting
 * events pending, while ShowViewSettled and SettleShownViews run them before returning.
 */
#include "engines/libreoffice/DocumentView.h"

#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;

void ShowView(const Reference<css::lang::XComponent>& document)
{
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    // Each step passes an empty reference on to the next, so one test of the window at the end
    // covers them all.
    const Reference<css::frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
    const Reference<css::frame::XFrame> frame = controller.is() ? controller->getFrame() : nullptr;
    const Reference<css::awt::XWindow> window = frame.is() ? frame->getContainerWindow() : nullptr;
    if (window.is())
        window->setVisible(true);
}

void ShowViewSettled(const Reference<css::lang::XComponent>& document)
{
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    const Reference<css::frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
    const Reference<css::frame::XFrame> frame = controller.is() ? controller->getFrame() : nullptr;
    const Reference<css::awt::XWindow> window = frame.is() ? frame->getContainerWindow() : nullptr;
    if (!window.is())
        return;
    window->setVisible(true);
    Reference<css::awt::XWindowPeer> peer(window, UNO_QUERY);
    // The toolkit comes from the window's own peer, so no component context is needed here, unlike
    // in SettleShownViews.
    Reference<css::awt::XToolkitExperimental> toolkit(peer.is() ? peer->getToolkit() : nullptr, UNO_QUERY);
    if (toolkit.is())
        toolkit->processEventsToIdle();
}

void LockDrawing(const Reference<css::lang::XComponent>& document)
{
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    // Locks are counted: the views draw again only after as many unlocks.
    if (model.is())
        model->lockControllers();
}

void UnlockDrawing(const Reference<css::lang::XComponent>& document)
{
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    // Asked first so that an unlock without a matching lock is not passed on to the model.
    if (model.is() && model->hasControllersLocked())
        model->unlockControllers();
}

void SettleShownViews(const Reference<css::uno::XComponentContext>& context)
{
    Reference<css::awt::XToolkitExperimental> toolkit(css::awt::Toolkit::create(context), UNO_QUERY);
    if (toolkit.is())
        toolkit->processEventsToIdle();
}

} // namespace zarododi::lo
