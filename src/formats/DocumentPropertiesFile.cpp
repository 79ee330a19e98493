/*
 * Reads or sets the three properties in a workbook's raw bytes, choosing between two container
 * formats by signature, compound file first. A compound file leads to its summary stream; a zip
 * leads through the package relationships to the core properties part, and writing there may also
 * touch the relationships and the content types. Both writers compute the new part or stream first
 * and return the input bytes themselves when it would not change, so the container is rebuilt only
 * for a real change. Text is checked before a container is opened.
 */
#include "formats/DocumentPropertiesFile.h"
#include "core/Error.h"
#include "core/PathRules.h"
#include "formats/CompoundFile.h"
#include "formats/CoreProperties.h"
#include "formats/PackageParts.h"
#include "formats/SummaryInformation.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

#include <cstdint>
#include <map>
#include <utility>

namespace zarododi::formats {

namespace {

// The name begins with the byte 5, written in octal: an octal escape ends after three digits, so
// the S stays a letter.
const std::string SummaryStream = "\005SummaryInformation";
const std::string ContentTypesPart = "[Content_Types].xml";
const std::string RelationshipsPart = "_rels/.rels";
const std::string DefaultCorePart = "docProps/core.xml";
const std::string CoreRelationship =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const std::string CoreContentType = "application/vnd.openxmlformats-package.core-properties+xml";

// The length of the UTF-8 sequence starting with this byte, 0 when no sequence starts with it.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms of
    // ASCII; both ranges fall through to 0.
    if (lead >= 0xC2 && lead < 0xE0)
        return 2;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    // From 0xF5 on, a lead byte would give a character beyond U+10FFFF.
    if (lead >= 0xF0 && lead < 0xF5)
        return 4;
    return 0;
}

// True for UTF-8 text of characters XML can hold: no control character but tab and line breaks, no surrogate,
// nothing beyond U+10FFFF.
bool storable(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(lead);
        // A sequence cut off by the end of the text is refused here, so the loop below can read
        // its continuation bytes without a check.
        if (length == 0 || i + length > text.size())
            return false;
        if (length == 1) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return false;
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for length 2, 3 or
        // 4. For C3 A9 that is 3, and (3 << 6) | 0x29 gives 0xE9.
        std::uint32_t c = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest character that needs each length, indexed by the length. E0 80 AF decodes
        // to 0x2F, which is below 0x800, so this overlong form is refused.
        const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < shortest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

void requireStorable(const DocumentPropertyValues& values)
{
    const std::pair<const char*, const std::string*> properties[] = {
        {"Title", &values.title}, {"Author", &values.author}, {"Comments", &values.comments}};
    for (const auto& [name, value] : properties)
        if (!storable(*value))
            throw Error(std::string("The document property ") + name +
                        " cannot be stored in a workbook: it holds a control character or is not valid UTF-8");
}

// The zip member of that part name, letters compared ignoring case as in part names; nothing when there is none.
std::optional<std::string> memberNamed(const ZipArchive& zip, const std::string& part)
{
    // Returns the name as the zip spells it, because the later look-up and replacement of the
    // member go by that spelling.
    for (const std::string& name : zip.names())
        if (SameTextIgnoringCase(name, part))
            return name;
    return std::nullopt;
}

// The text of a package part; a part that is no well-formed XML is damage named after the part.
template <typename Change> auto inPart(const std::string& part, Change change)
{
    // Only VbaFormatError is caught and given the part's name; other exceptions pass unchanged.
    // The result of the callable is passed on, which may also be void.
    try {
        return change();
    } catch (const VbaFormatError& e) {
        throw VbaFormatError("its part " + part + " is damaged: " + e.what());
    }
}

std::optional<std::string> partText(const ZipArchive& zip, const std::string& part)
{
    const auto name = memberNamed(zip, part);
    return name ? zip.member(*name) : std::nullopt;
}

// The core properties part as the package's relationships name it, docProps/core.xml when they name none.
std::string corePart(const std::optional<std::string>& rels)
{
    if (!rels)
        return DefaultCorePart;
    return inPart(RelationshipsPart, [&] { return PackageRelationshipTarget(*rels, CoreRelationship); })
        .value_or(DefaultCorePart);
}

DocumentPropertyValues readPackage(const std::string& bytes)
{
    const ZipArchive zip(bytes);
    const std::string part = corePart(partText(zip, RelationshipsPart));
    // A package without the part is not damaged: it reads as three empty values.
    const auto core = partText(zip, part);
    if (!core)
        return {};
    return inPart(part, [&] { return ReadCoreProperties(*core); });
}

std::string writePackage(const std::string& bytes, const DocumentPropertyValues& values)
{
    const ZipArchive zip(bytes);
    const auto rels = partText(zip, RelationshipsPart);
    const std::string part = corePart(rels);
    const auto coreMember = memberNamed(zip, part);
    const auto core = coreMember ? zip.member(*coreMember) : std::nullopt;
    const std::string newCore =
        inPart(part, [&] { return core ? WithCoreProperties(*core, values) : NewCoreProperties(values); });
    // An absent part never equals the new text, so the second half covers it: with nothing to
    // store, no part is created.
    if (core == newCore || (!core && values.title.empty() && values.author.empty() && values.comments.empty()))
        return bytes;

    // The part, the relationship that makes it the package's core properties, and its content type.
    std::map<std::string, std::string> replaced;
    std::vector<std::pair<std::string, std::string>> added;
    // An existing member is replaced under the zip's own spelling; a new one takes the name the
    // relationships give, or the default.
    if (coreMember)
        replaced[*coreMember] = newCore;
    else
        added.emplace_back(part, newCore);
    const auto typesMember = memberNamed(zip, ContentTypesPart);
    const auto relsMember = memberNamed(zip, RelationshipsPart);
    // Checked only once a change is due, so a package lacking these parts can still be returned
    // unchanged. Nothing has been written yet when this throws.
    if (!typesMember || !rels)
        throw VbaFormatError("its package has no part " + (typesMember ? RelationshipsPart : ContentTypesPart));
    const std::string types = *zip.member(*typesMember);
    const std::string newTypes =
        inPart(ContentTypesPart, [&] { return WithContentTypeOverride(types, part, CoreContentType); });
    // Text that already names the part comes back as it was, and the member is then left out of
    // the replacements.
    if (newTypes != types)
        replaced[*typesMember] = newTypes;
    // A relationship is missing when corePart fell back to the default name; without a new one, a
    // reader following the relationships would not find the part. An existing one already points
    // to it.
    inPart(RelationshipsPart, [&] {
        if (!PackageRelationshipTarget(*rels, CoreRelationship))
            replaced[*relsMember] = WithPackageRelationship(*rels, CoreRelationship, part);
    });
    return zip.withMembers(replaced, added);
}

DocumentPropertyValues readCompoundFile(const std::string& bytes)
{
    const CompoundFile file(bytes);
    const auto stream = file.stream(SummaryStream);
    return stream ? ReadSummaryInformation(*stream) : DocumentPropertyValues{};
}

std::string writeCompoundFile(const std::string& bytes, const DocumentPropertyValues& values)
{
    const CompoundFile file(bytes);
    const auto stream = file.stream(SummaryStream);
    // With no stream and nothing to store, the file stays without a stream.
    if (!stream && values.title.empty() && values.author.empty() && values.comments.empty())
        return bytes;
    const std::string newStream = stream ? WithSummaryInformation(*stream, values) : NewSummaryInformation(values);
    // An absent stream never compares equal, so a newly made one is always written.
    if (newStream == stream)
        return bytes;
    return file.withStreams({{SummaryStream, newStream}});
}

} // namespace

DocumentPropertyValues ReadDocumentProperties(const std::string& bytes)
{
    if (CompoundFile::HasSignature(bytes))
        return readCompoundFile(bytes);
    if (ZipArchive::HasSignature(bytes))
        return readPackage(bytes);
    throw VbaFormatError("it is neither a zip package nor a compound file");
}

std::string WithDocumentProperties(const std::string& bytes, const DocumentPropertyValues& values)
{
    // Comes before the container is looked at, so a bad value raises Error even for bytes of
    // neither format.
    requireStorable(values);
    if (CompoundFile::HasSignature(bytes))
        return writeCompoundFile(bytes, values);
    if (ZipArchive::HasSignature(bytes))
        return writePackage(bytes, values);
    throw VbaFormatError("it is neither a zip package nor a compound file");
}

} // namespace zarododi::formats
