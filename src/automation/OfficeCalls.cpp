#include "automation/OfficeCalls.h"

#include <exception>

namespace zarododi {

void WorkThenQuit(Office& office, const std::function<void(OfficeSession& session)>& work)
{
    const std::unique_ptr<OfficeSession> session = office.start();
    try {
        work(*session);
    } catch (...) {
        try {
            session->quit();
        } catch (const std::exception&) {
            // The instance is on its way out either way; the work's error is the one to report.
        }
        throw;
    }
    session->quit();
}

} // namespace zarododi
