#pragma once

#include "batch/ReportRecords.h"
#include "batch/RunExecution.h"

#include <cstdio>
#include <optional>
#include <string>

namespace zarododi {

// The size and time of last change of a file, nothing when there is no such file.
std::optional<TargetStamp> StampOf(const std::string& path);

// Appends a run's records to a report file, each line flushed as it is written, so that a run killed at any
// point leaves every record written before it whole. A CSV report that is new (or empty) gets the header line
// first. Observes a run: every workbook that ends gets its record, a done workbook with its target's stamp.
class ReportWriter : public RunObserver
{
public:
    // Opens (or creates) the file for appending. Raises Error("Cannot create file \"<path>\". <reason>").
    explicit ReportWriter(const std::string& path);
    ~ReportWriter() override;
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    const std::string& path() const { return path_; }

    // Raise Error("Cannot write to \"<path>\". <reason>") when the line cannot be written.
    void write(const ReportRunRecord& record);
    void write(const ReportWorkbookRecord& record);

    void workbookEnded(std::size_t index, const WorkItem& item, const WorkbookOutcome& outcome) override;

private:
    // A record a killed run left cut short would run into the first record written after it: it goes (it was
    // never whole, so it counts for nothing).
    void dropCutLastRecord();
    void writeLine(const std::string& line);

    std::string path_;
    ReportFormat format_;
    std::FILE* file_ = nullptr;
};

} // namespace zarododi
