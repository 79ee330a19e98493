#include "engines/libreoffice/SourceFacts.h"

#include "core/WholeFile.h"
#include "engines/libreoffice/SheetViewSettings.h"
#include "formats/VbaProjectTransfer.h"

#include <deque>
#include <future>
#include <mutex>
#include <utility>

namespace zarododi::lo {

namespace {

// The files read ahead, the latest last. Each worker has a source and a library open at a time; a few more
// are kept so that none is dropped before it is used.
constexpr std::size_t KeptFacts = 64;

struct ReadAhead
{
    std::string path;
    std::shared_future<std::optional<SourceFacts>> facts;
};

std::mutex factsMutex;
std::deque<ReadAhead>& readAhead()
{
    static std::deque<ReadAhead> files;
    return files;
}

std::optional<SourceFacts> readFacts(const std::string& path)
{
    std::string bytes;
    if (ReadWholeFile(path, bytes))
        return std::nullopt; // the office's load tells why it cannot be read
    return SourceFactsOfBytes(bytes);
}

} // namespace

SourceFacts SourceFactsOfBytes(const std::string& bytes)
{
    return SourceFacts{formats::SpecialSheetsOfBytes(bytes), HoldsSheetViewSettings(bytes),
                       formats::HoldsNoMacroCode(bytes)};
}

void ReadSourceFactsAhead(const std::string& path)
{
    auto facts = std::async(std::launch::async, readFacts, path).share();
    std::lock_guard lock(factsMutex);
    auto& files = readAhead();
    std::erase_if(files, [&](const ReadAhead& file) { return file.path == path; });
    files.push_back({path, std::move(facts)});
    if (files.size() > KeptFacts)
        files.pop_front();
}

std::optional<SourceFacts> SourceFactsReadAhead(const std::string& path)
{
    std::shared_future<std::optional<SourceFacts>> facts;
    {
        std::lock_guard lock(factsMutex);
        for (const ReadAhead& file : readAhead())
            if (file.path == path)
                facts = file.facts;
    }
    if (!facts.valid())
        return std::nullopt;
    return facts.get();
}

} // namespace zarododi::lo
