/*
 * Appends the records of a run to a report file in the format its path selects. Opening first cuts
 * off an unfinished last record, then adds the header to an empty CSV report. The write calls and
 * workbookEnded all pass through writeLine, which flushes the line or throws. Thrown from
 * workbookEnded, that error ends the run, as with other observers.
 */
#include "batch/RunReport.h"
#include "batch/CsvText.h"
#include "core/WholeFile.h"

#include "core/Error.h"
#include "core/PathRules.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zarododi {

namespace fs = std::filesystem;

// Uses the error code overloads, so a file that vanishes between two queries gives nothing instead
// of an exception.
std::optional<TargetStamp> StampOf(const std::string& path)
{
    std::error_code error;
    const fs::path file = PathFromUtf8(path);
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    const auto modified = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(modified);
    return TargetStamp{size,
                       UtcTimestamp(std::chrono::time_point_cast<std::chrono::system_clock::duration>(system), true)};
}

ReportWriter::ReportWriter(const std::string& path) : path_(path), format_(ReportFormatFor(path))
{
    // Must come before the file is opened for appending, as it may shorten it; a CSV report cut to
    // nothing then gets its header again.
    dropCutLastRecord();
    // Cleared so that the message cannot show the reason of an earlier call; EIO stands in when
    // none is set.
    errno = 0;
#ifdef _WIN32
    file_ = _wfopen(PathFromUtf8(path).c_str(), L"ab");
#else
    file_ = std::fopen(path.c_str(), "ab");
#endif
    if (!file_)
        throw Error("Cannot create file \"" + path + "\". " + std::strerror(errno != 0 ? errno : EIO));
    // The position right after opening in append mode depends on the C library, so ftell could
    // give 0 for a file with content without this seek.
    std::fseek(file_, 0, SEEK_END);
    if (format_ == ReportFormat::Csv && std::ftell(file_) == 0)
        writeLine(CsvHeaderLine());
}

void ReportWriter::dropCutLastRecord()
{
    std::string text;
    if (const std::error_code error = ReadWholeFile(path_, text)) {
        // A new report has nothing cut; a stream (a FIFO, /dev/stdout) is written as it is.
        if (error == std::errc::no_such_file_or_directory || error == WholeFileError::NotRegular)
            return;
        throw Error("Cannot write to \"" + path_ + "\". " + error.message());
    }
    // Outside CSV a record ends at its line break: "a\nb\ncu" is 7 characters long counting from
    // "a" to "u", has its last break at 3, and keeps 4. CSV needs its own scan, since a quoted
    // field may hold line breaks.
    const std::size_t whole = format_ == ReportFormat::Csv            ? CsvEndOf(text).wholeLength
                              : text.rfind('\n') == std::string::npos ? 0
                                                                      : text.rfind('\n') + 1;
    if (whole == text.size())
        return;
    std::error_code error;
    std::filesystem::resize_file(PathFromUtf8(path_), whole, error);
    if (error)
        throw Error("Cannot write to \"" + path_ + "\". " + error.message());
}

ReportWriter::~ReportWriter()
{
    if (file_)
        std::fclose(file_);
}

void ReportWriter::write(const ReportRunRecord& record)
{
    writeLine(FormatRecord(format_, record));
}

void ReportWriter::write(const ReportWorkbookRecord& record)
{
    writeLine(FormatRecord(format_, record));
}

void ReportWriter::workbookEnded(std::size_t /*index*/, const WorkItem& item, const WorkbookOutcome& outcome)
{
    ReportWorkbookRecord record;
    record.time = UtcTimestamp(std::chrono::system_clock::now());
    record.source = item.source;
    record.target = item.target;
    record.status = outcome.status;
    record.message = outcome.message;
    record.seconds = outcome.seconds;
    // After another outcome, a file at the target may be left from an earlier run, so it gets no
    // stamp.
    if (outcome.status == WorkbookStatus::Done)
        record.result = StampOf(item.target);
    write(record);
}

void ReportWriter::writeLine(const std::string& line)
{
    errno = 0;
    // Nothing is added to the line here, so it must bring its own line break.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        throw Error("Cannot write to \"" + path_ + "\". " + std::strerror(errno != 0 ? errno : EIO));
}

} // namespace zarododi
