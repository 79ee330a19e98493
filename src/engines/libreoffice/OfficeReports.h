#pragma once

// What the office reports while it reads or writes a document: the warnings and questions its filters pass to
// an interaction handler. Without a handler they are dropped, and a workbook read or written only in part looks
// like a success. Internal to the LibreOffice engine.

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/uno/Reference.hxx>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zarododi::lo {

// The reports of one load or store. The handler made by handler() answers every request with Abort (else
// Disapprove): nothing the office asks is ever approved on the user's behalf, and the caller decides from
// the list what the reports mean. The office calls the handler over the bridge, on another thread.
class OfficeReports
{
public:
    OfficeReports();

    // The handler to pass as "InteractionHandler" in the load or store arguments.
    css::uno::Reference<css::task::XInteractionHandler> handler() const { return handler_; }

    struct Report
    {
        // The request's type name, e.g. "com.sun.star.task.ErrorCodeRequest" (a filter's warning or error) or
        // "com.sun.star.task.DocumentMSPasswordRequest2".
        std::string type;
    };
    std::vector<Report> reports() const;
    bool empty() const { return reports().empty(); }

    struct Shared
    {
        std::mutex mutex;
        std::vector<Report> reports;
    };

private:
    std::shared_ptr<Shared> shared_;
    css::uno::Reference<css::task::XInteractionHandler> handler_;
};

} // namespace zarododi::lo
