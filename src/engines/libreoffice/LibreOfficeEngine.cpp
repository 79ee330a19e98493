/*
 * Starts LibreOffice sessions on a shared pool of office processes. Each start makes a new
 * instance on the pool and hands it to a session, while the engine's own hold on the pool keeps it
 * alive between sessions. The free functions at the end look behind a session and give a neutral
 * answer for one of another engine.
 */
#include "engines/libreoffice/LibreOfficeEngine.h"

#include "engines/libreoffice/ExitCleanup.h"
#include "engines/libreoffice/LibreOfficeSession.h"
#include "engines/libreoffice/OfficeInstallation.h"
#include "engines/libreoffice/OfficePool.h"

namespace zarododi::lo {

namespace {

// Why no office could be started, naming the office program that was tried; a ZARODODI_OFFICE that names no office
// program is its own reason.
std::string startFailureText(const std::string& reason)
{
    std::string program;
    try {
        program = OfficeProgramFolder() + "/soffice.bin";
    } catch (const Error&) {
        // Without a program folder there is no path to name, so the reason stands alone.
        return reason;
    }
    return "LibreOffice (" + program + ") could not be started: " + reason;
}

class LibreOffice final : public Office
{
public:
    explicit LibreOffice(std::shared_ptr<OfficePool> pool) : pool_(std::move(pool)) {}

    std::unique_ptr<OfficeSession> start() override
    {
        try {
            return std::make_unique<LibreOfficeSession>(std::make_shared<OfficeInstance>(pool_));
        } catch (const OfficeUnavailable&) {
            // Passed on as it is, so that its text is not wrapped a second time.
            throw;
        } catch (const Error& e) {
            throw OfficeUnavailable(startFailureText(e.what()));
        }
    }

    // Goes by the thread alone; the pool is not consulted.
    void abortOnThread(std::thread::id thread) override { KillProcessesOfThread(thread); }

private:
    std::shared_ptr<OfficePool> pool_;
};

} // namespace

std::unique_ptr<Office> OfficeOnPool(const std::shared_ptr<OfficePool>& pool)
{
    return std::make_unique<LibreOffice>(pool);
}

std::unique_ptr<Office> MakeLibreOffice(const LibreOfficeEngineOptions& options)
{
    return OfficeOnPool(std::make_shared<OfficePool>(options));
}

int LibreOfficeProcessId(OfficeSession& session)
{
    auto* ours = dynamic_cast<LibreOfficeSession*>(&session);
    // The cast gives null for a session of another engine, hence -1.
    return ours ? static_cast<int>(ours->instance().processId()) : -1;
}

bool LibreOfficeReusedLibrary(OfficeSession& session)
{
    auto* ours = dynamic_cast<LibreOfficeSession*>(&session);
    return ours && ours->instance().reusedKeptLibrary();
}

} // namespace zarododi::lo
