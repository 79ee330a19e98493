/*
 * Locates the VBA project in a workbook's bytes and copies it, as stored, from one workbook into
 * another. The lookup yields a compound file plus a storage path inside it, and that pair lets
 * .xls and zip workbooks be mixed as source and target. The transfer on files reads the written
 * workbook, does the work in memory and writes once at the end, so an error before that leaves the
 * file untouched.
 */
#include "formats/VbaProjectTransfer.h"
#include "core/Error.h"
#include "core/WholeFile.h"
#include "formats/CompoundFile.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

#include <cctype>

namespace zarododi::formats {

namespace {

const std::string ProjectMember = "xl/vbaProject.bin";
const std::string ProjectStorage = "_VBA_PROJECT_CUR";

// A file's project: the compound file that holds it and the storage it lies in.
struct ProjectPlace
{
    std::string container; // the bytes of the compound file
    std::string storage;   // "" for the root of xl/vbaProject.bin
    bool inZip = false;
};

std::optional<ProjectPlace> projectOf(const std::string& bytes)
{
    if (CompoundFile::HasSignature(bytes)) {
        const CompoundFile file(bytes);
        // The dir stream decides, not the storage alone: a _VBA_PROJECT_CUR without VBA/dir counts
        // as no project here.
        if (!file.contains(ProjectStorage + "/VBA/dir"))
            return std::nullopt;
        return ProjectPlace{bytes, ProjectStorage, false};
    }
    if (!ZipArchive::HasSignature(bytes))
        return std::nullopt;
    auto member = ZipArchive(bytes).member(ProjectMember);
    // The signature is tested before the member is parsed, so a member that is no compound file
    // means "no project" instead of an error.
    if (!member || !CompoundFile::HasSignature(*member) || !CompoundFile(*member).contains("VBA/dir"))
        return std::nullopt;
    return ProjectPlace{std::move(*member), "", true};
}

} // namespace

bool HoldsVbaProject(const std::string& bytes)
{
    return projectOf(bytes).has_value();
}

bool HoldsNoMacroCode(const std::string& bytes)
{
    try {
        if (CompoundFile::HasSignature(bytes)) {
            const CompoundFile file(bytes);
            // Stricter than projectOf: the bare storage is enough to say no. A file with an
            // incomplete project can therefore fail both this test and HoldsVbaProject.
            return !file.contains(ProjectStorage) && !file.contains("_VBA_PROJECT");
        }
        if (!ZipArchive::HasSignature(bytes))
            return false;
        for (std::string name : ZipArchive(bytes).names()) {
            // std::tolower is undefined for negative values, which a plain char can hold for
            // non-ASCII bytes, hence the cast through unsigned char.
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name.find("vba") != std::string::npos || name.find("basic") != std::string::npos)
                return false;
        }
        return true;
    } catch (const VbaFormatError&) {
        return false;
    }
}

bool FileHoldsVbaProject(const std::string& path)
{
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        throw Error("The workbook '" + path + "' cannot be read: " + error.message());
    try {
        return HoldsVbaProject(bytes);
    } catch (const VbaFormatError& e) {
        throw Error("The workbook '" + path + "' cannot be read: " + e.what());
    }
}

std::optional<std::string> WithVbaProjectOf(const std::string& written, const std::string& donor)
{
    const auto from = projectOf(donor);
    if (!from)
        return std::nullopt;
    const auto to = projectOf(written);
    if (!to)
        return std::nullopt;
    // Both projects are complete compound files of their own, so the donor's member replaces the
    // other one whole, without being parsed again.
    if (to->inZip && from->inZip)
        return ZipArchive(written).withMember(ProjectMember, from->container);
    // At least one side is an .xls, where the project shares its compound file with the sheets, so
    // just the storage is carried over. From .xlsm to .xls, for instance, the donor's root "" goes
    // into _VBA_PROJECT_CUR.
    const std::string project =
        CompoundFile(to->container).withStorageFrom(to->storage, CompoundFile(from->container), from->storage);
    return to->inZip ? ZipArchive(written).withMember(ProjectMember, project) : project;
}

bool GiveSourceProject(const std::string& writtenPath, const std::string& sourceBytes, const std::string& sourceName)
{
    std::string written;
    if (const std::error_code error = ReadWholeFile(writtenPath, written))
        throw Error("The saved workbook '" + writtenPath + "' cannot be read: " + error.message());
    std::optional<std::string> withProject;
    try {
        withProject = WithVbaProjectOf(written, sourceBytes);
    } catch (const VbaFormatError& e) {
        throw Error("The VBA project of '" + sourceName + "' cannot be kept: " + e.what());
    }
    if (!withProject)
        return false;
    if (const std::error_code error = OverwriteUnpublishedFile(writtenPath, *withProject))
        throw Error("The saved workbook '" + writtenPath + "' cannot be written: " + error.message());
    return true;
}

} // namespace zarododi::formats
