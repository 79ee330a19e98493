/*
 * Notes the type name of every request the office raises during a load or store and turns the
 * request down. The handler and the OfficeReports object share one list guarded by a mutex, and
 * each holds it by shared pointer. A request that arrives after the OfficeReports object is gone
 * therefore still finds a valid list.
 */
#include "engines/libreoffice/OfficeReports.h"

#include "engines/libreoffice/UnoSupport.h"

#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <cppuhelper/implbase1.hxx>

namespace zarododi::lo {

using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace {

class RecordingHandler final : public cppu::WeakImplHelper1<css::task::XInteractionHandler>
{
public:
    explicit RecordingHandler(std::shared_ptr<OfficeReports::Shared> shared) : shared_(std::move(shared)) {}

    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override
    {
        OfficeReports::Report report;
        const css::uno::Any what = request->getRequest();
        report.type = ToUtf8(what.getValueTypeName());
        {
            // Held only for the push: selecting a continuation below calls out to the office, and
            // reports() must not wait for that.
            std::lock_guard lock(shared_->mutex);
            shared_->reports.push_back(report);
        }
        // The whole list is searched for Abort before Disapprove is considered, so the order of
        // the continuations does not matter.
        const auto continuations = request->getContinuations();
        for (sal_Int32 i = 0; i < continuations.getLength(); ++i)
            if (Reference<css::task::XInteractionAbort> abort(continuations[i], UNO_QUERY); abort.is()) {
                abort->select();
                return;
            }
        for (sal_Int32 i = 0; i < continuations.getLength(); ++i)
            if (Reference<css::task::XInteractionDisapprove> no(continuations[i], UNO_QUERY); no.is()) {
                no->select();
                return;
            }
    }

private:
    std::shared_ptr<OfficeReports::Shared> shared_;
};

} // namespace

OfficeReports::OfficeReports() : shared_(std::make_shared<Shared>()), handler_(new RecordingHandler(shared_)) {}

std::vector<OfficeReports::Report> OfficeReports::reports() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->reports;
}

} // namespace zarododi::lo
