/*
 * Routes a workbook's bytes by their signature to the compound file that holds the project, runs
 * the caller's rewrite on it and puts the result back where it came from. The file-level function
 * wraps this with reading, error texts naming the workbook, and a write that is skipped when the
 * bytes come out equal.
 */
#include "formats/VbaProjectRewrite.h"

#include "core/Error.h"
#include "core/WholeFile.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

namespace zarododi::formats {

namespace {

const std::string ZipMember = "xl/vbaProject.bin";

} // namespace

std::string WithProjectRewritten(const std::string& bytes, const ProjectRewrite& rewrite)
{
    // An .xls is itself the compound file, so the rewrite's result is already the whole new
    // workbook. In a zip the result is one member and still has to be packed back in, below.
    if (CompoundFile::HasSignature(bytes))
        return rewrite(CompoundFile(bytes), "_VBA_PROJECT_CUR/").value_or(bytes);
    if (!ZipArchive::HasSignature(bytes))
        return bytes;
    const ZipArchive zip(bytes);
    const auto project = zip.member(ZipMember);
    if (!project)
        return bytes;
    const auto rewritten = rewrite(CompoundFile(*project), "");
    return rewritten ? zip.withMember(ZipMember, *rewritten) : bytes;
}

void RewriteProjectOfWrittenFile(const std::string& path, const std::string& what, const ProjectRewrite& rewrite)
{
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        throw Error("The workbook '" + path + "' cannot be read: " + error.message());
    std::string rewritten;
    try {
        rewritten = WithProjectRewritten(bytes, rewrite);
    } catch (const VbaFormatError& e) {
        throw Error(what + ": " + e.what());
    }
    if (rewritten == bytes)
        return;
    if (const std::error_code error = OverwriteUnpublishedFile(path, rewritten))
        throw Error("The workbook '" + path + "' cannot be written: " + error.message());
}

} // namespace zarododi::formats
