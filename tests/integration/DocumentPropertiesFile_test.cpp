// Writing a workbook's Title, Author and Comments into the file itself: the core properties part of a zip package
// and the SummaryInformation property set of an .xls file, every other byte kept. No office needed.
#include "integration/HandMadeVbaProject.h"
#include "integration/HandMadeZip.h"
#include "support/TestSupport.h"

#include "core/Error.h"
#include "formats/CompoundFile.h"
#include "formats/DocumentPropertiesFile.h"
#include "formats/LittleEndian.h"
#include "formats/SummaryInformation.h"
#include "formats/VbaFormatError.h"
#include "formats/ZipArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>

namespace zarododi::formats {

// Builds zip packages and compound files byte by byte, has the formats code write Title, Author
// and Comments into them, and compares the result with bytes put together by the same builders.
// The first half covers packages, where the core properties part and, if it is missing, its
// content type and relationship change; the second covers the property set stream of .xls files. A
// last group runs the same tests on both containers: unchanged values, refused values, random
// damage and truncation. Expected output is spelled out in full, so a changed order, padding or
// white space fails a test.
void PrintTo(const DocumentPropertyValues& values, std::ostream* out)
{
    *out << "{title: \"" << values.title << "\", author: \"" << values.author << "\", comments: \"" << values.comments
         << "\"}";
}

} // namespace zarododi::formats

namespace zarododi::test {
namespace {

using formats::AppendLittleEndian;
using formats::DocumentPropertyValues;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Test cases print as their description.
template <typename Case>
requires requires(const Case& c)
{
    // GoogleTest finds PrintTo by argument-dependent lookup, so this template has to live in the
    // namespace of the case structs. The constraint keeps it to types with a member `what`;
    // without it the template would also apply to other types of this namespace.
    c.what;
}
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test, and
// the names must differ within a suite. "no set" becomes "no_set"; two descriptions that differ
// only in punctuation would collide.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    // The cast matters for bytes above 0x7F: where char is signed they are negative, and
    // std::isalnum is undefined for such values.
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// ---- zip packages ----

const std::string DublinCore = "http://purl.org/dc/elements/1.1/";
// The relationship type by which _rels/.rels points to the core properties part, whatever that
// part is called.
const std::string CoreRelationship =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const std::string CoreOverride = "<Override PartName=\"/docProps/core.xml\" "
                                 "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
const std::string XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Tests compare whole parts as text, so the order and spacing of these declarations count as part
// of the expected result.
const std::string CoreDeclarations =
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// A core properties part as Excel writes it, with these declarations and children.
std::string coreXml(const std::string& children, const std::string& declarations = CoreDeclarations)
{
    return XmlDeclaration + "<cp:coreProperties " + declarations + ">" + children + "</cp:coreProperties>";
}

// The extra overrides come last, right before the end tag. The test of a missing part compares
// with contentTypes(CoreOverride), so this is also where a new Override is expected.
std::string contentTypes(const std::string& overrides)
{
    return XmlDeclaration +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/>" +
           overrides + "</Types>";
}

// The order of the attributes matters: a relationship added by the code under test is compared
// with this text byte for byte.
std::string relationship(const std::string& id, const std::string& type, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

// Relationships with Ids rId1 and rId3, so that a new one must not simply count them.
std::string packageRelationships(const std::string& more)
{
    // There are two relationships here, so counting them and adding one would give rId3, which is
    // taken. The test that adds a relationship expects the free rId2.
    return XmlDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationship("rId3",
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
                        "docProps/app.xml") +
           relationship("rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                        "xl/workbook.xml") +
           more + "</Relationships>";
}

std::string vbaProjectBytes()
{
    std::string bytes("\xD0\xCF\x11\xE0PK\x03\x04\x00\x00", 12);
    // The step of 13 is odd, so the low byte runs through all 256 values before it repeats, and
    // 700 rounds cover them more than twice. For example, i = 20 gives 260, stored as 4.
    for (int i = 0; i < 700; ++i)
        bytes += static_cast<char>(i * 13);
    return bytes;
}

// An .xlsm-like package with the core part in the middle (none when `core` is empty), a member with a data
// descriptor, one with an extra field, binary content, a comment after the directory.
std::string package(const std::string& core)
{
    // The Override and the relationship for the core part are present exactly when the part is, so
    // an empty `core` gives a consistent package without core properties, not one with a dangling
    // reference.
    std::vector<HandMadeMember> members{
        {"[Content_Types].xml", contentTypes(core.empty() ? "" : CoreOverride)},
        {"_rels/.rels",
         packageRelationships(core.empty() ? "" : relationship("rId2", CoreRelationship, "docProps/core.xml"))},
        {"docProps/app.xml", XmlDeclaration + "<Properties><Application>Microsoft Excel</Application></Properties>",
         true}};
    if (!core.empty())
        members.push_back({"docProps/core.xml", core});
    // The extra field is a two-byte id, a two-byte size of 1 and one byte of data. Its length of 5
    // is given because the size holds a zero byte, at which a plain C string would end.
    members.push_back({"xl/workbook.xml", "<workbook><sheets/></workbook>", false, std::string("UT\x01\x00\x07", 5)});
    members.push_back({"xl/vbaProject.bin", vbaProjectBytes()});
    return HandMadeZipBytes(members, "package comment");
}

// A missing member gives "(none)", so a comparison fails with readable text instead of an
// exception.
std::string memberOf(const std::string& bytes, const std::string& name)
{
    return formats::ZipArchive(bytes).member(name).value_or("(none)");
}

// Every member of `before` but those named is in `after` with the same bytes, stored and in the directory.
void expectOtherMembersKept(const std::string& before, const std::string& after,
                            const std::vector<std::string>& changed)
{
    // This looks only from `before` to `after`: a member added to `after` goes unnoticed here,
    // which is why the callers compare the lists of names as well.
    const auto membersBefore = StoredMembers(before);
    const auto membersAfter = StoredMembers(after);
    for (const auto& [name, stored] : membersBefore) {
        if (std::find(changed.begin(), changed.end(), name) != changed.end())
            continue;
        SCOPED_TRACE(name);
        // The assertion leaves this helper before at() could throw for a missing name. It does not
        // end the calling test, and it needs the helper to return void.
        ASSERT_TRUE(membersAfter.count(name));
        EXPECT_EQ(membersAfter.at(name).local, stored.local);
        EXPECT_EQ(membersAfter.at(name).record, stored.record);
    }
}

struct CoreCase
{
    const char* what;
    // Both texts are the complete docProps/core.xml, with declaration and root element, not just
    // the children.
    std::string before;
    DocumentPropertyValues values;
    std::string after;
};

class CoreProperties : public ::testing::TestWithParam<CoreCase>
{
};

// Each case goes through a full package, so the test also shows that a part growing or shrinking
// in the middle of the archive leaves the members around it intact.
TEST_P(CoreProperties, ThePartGetsTheValuesAndKeepsEveryOtherByte)
{
    const std::string before = package(GetParam().before);
    const std::string after = formats::WithDocumentProperties(before, GetParam().values);

    EXPECT_EQ(memberOf(after, "docProps/core.xml"), GetParam().after);
    // Reading back must give the same three values, so a case that leaves a property empty in
    // `values` needs a part where it ends up empty or absent.
    EXPECT_EQ(formats::ReadDocumentProperties(after), GetParam().values);
    // The lists are compared in order: a rewritten part keeps its place and does not move to the
    // end.
    EXPECT_EQ(formats::ZipArchive(after).names(), formats::ZipArchive(before).names());
    ExpectConsistentZip(after);
    expectOtherMembersKept(before, after, {"docProps/core.xml"});
}

// All three are non-empty plain ASCII, so they need no escaping in XML and fit the single-byte
// code pages used below. They also differ from the values the fixtures start with, so writing them
// always changes something.
const DocumentPropertyValues NewValues{"New title", "Ann Author", "New comments"};

// The expected texts fix the editing rules. Filling <dc:creator /> removes only the slash, which
// leaves <dc:creator > with its space. Missing elements are added before the root's end tag in the
// order title, creator, description, and only for non-empty values. A new namespace declaration
// goes first in the root's start tag, and if dc is bound to something else the new prefix is dc1.
// Each CR is written as &#13;, while LF and tab stay as they are, because an XML parser turns a
// literal CR LF into LF.
INSTANTIATE_TEST_SUITE_P(
    Parts, CoreProperties,
    ::testing::Values(
        CoreCase{"replaces the text of all three",
                 coreXml("<dc:title>Old</dc:title><dc:creator>Old author</dc:creator><cp:lastModifiedBy>Someone"
                         "</cp:lastModifiedBy><dc:description>Old comments</dc:description><dcterms:created "
                         "xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>"),
                 NewValues,
                 coreXml("<dc:title>New title</dc:title><dc:creator>Ann Author</dc:creator><cp:lastModifiedBy>"
                         "Someone</cp:lastModifiedBy><dc:description>New comments</dc:description><dcterms:created "
                         "xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>")},
        CoreCase{"fills empty elements", coreXml("<dc:title/><dc:creator />\r\n<dc:description></dc:description>"),
                 NewValues,
                 coreXml("<dc:title>New title</dc:title><dc:creator >Ann Author</dc:creator>\r\n<dc:description>"
                         "New comments</dc:description>")},
        CoreCase{"adds the missing ones before the end tag",
                 coreXml("<cp:lastModifiedBy>Someone</cp:lastModifiedBy>\n"), NewValues,
                 coreXml("<cp:lastModifiedBy>Someone</cp:lastModifiedBy>\n<dc:title>New title</dc:title><dc:creator>"
                         "Ann Author</dc:creator><dc:description>New comments</dc:description>")},
        CoreCase{"escapes markup and CR, which a reader would drop from CR LF",
                 coreXml("<dc:title>Old</dc:title>"),
                 {"a & b < c > d", "\"Quoted\" 'single'", "one\ntwo\r\nthree\rfour\tfive \xC3\xA9"},
                 coreXml("<dc:title>a &amp; b &lt; c &gt; d</dc:title><dc:creator>&quot;Quoted&quot; &apos;single"
                         "&apos;</dc:creator><dc:description>one\ntwo&#13;\nthree&#13;four\tfive \xC3\xA9"
                         "</dc:description>")},
        CoreCase{"writes in the prefix the part binds Dublin Core to",
                 coreXml("<purl:title>Old</purl:title>",
                         "xmlns:cp=\"urn:cp\" xmlns:purl=\"http://purl.org/dc/elements/1.1/\""),
                 NewValues,
                 coreXml("<purl:title>New title</purl:title><purl:creator>Ann Author</purl:creator><purl:description>"
                         "New comments</purl:description>",
                         "xmlns:cp=\"urn:cp\" xmlns:purl=\"http://purl.org/dc/elements/1.1/\"")},
        CoreCase{"writes in the default namespace when that is Dublin Core",
                 coreXml("<title>Old</title>", "xmlns:cp=\"urn:cp\" xmlns=\"http://purl.org/dc/elements/1.1/\""),
                 NewValues,
                 coreXml("<title>New title</title><creator>Ann Author</creator><description>New comments"
                         "</description>",
                         "xmlns:cp=\"urn:cp\" xmlns=\"http://purl.org/dc/elements/1.1/\"")},
        CoreCase{"declares Dublin Core when the part does not",
                 coreXml("<cp:lastModifiedBy>Someone</cp:lastModifiedBy>", "xmlns:cp=\"urn:cp\""), NewValues,
                 coreXml("<cp:lastModifiedBy>Someone</cp:lastModifiedBy><dc:title>New title</dc:title><dc:creator>"
                         "Ann Author</dc:creator><dc:description>New comments</dc:description>",
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:cp=\"urn:cp\"")},
        CoreCase{"takes another prefix when dc means something else",
                 coreXml("<dc:title>not ours</dc:title>", "xmlns:cp=\"urn:cp\" xmlns:dc=\"urn:other\""), NewValues,
                 coreXml("<dc:title>not ours</dc:title><dc1:title>New title</dc1:title><dc1:creator>Ann Author"
                         "</dc1:creator><dc1:description>New comments</dc1:description>",
                         "xmlns:dc1=\"http://purl.org/dc/elements/1.1/\" xmlns:cp=\"urn:cp\" xmlns:dc=\"urn:other\"")},
        CoreCase{"finds an element that declares Dublin Core itself",
                 coreXml("<x:title xmlns:x=\"http://purl.org/dc/elements/1.1/\">Old</x:title>",
                         "xmlns:cp=\"urn:cp\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
                 {"New title", "", ""},
                 coreXml("<x:title xmlns:x=\"http://purl.org/dc/elements/1.1/\">New title</x:title>",
                         "xmlns:cp=\"urn:cp\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"")},
        CoreCase{"leaves titles of other namespaces alone",
                 coreXml("<cp:title>keep</cp:title><title>keep too</title>"),
                 {"New title", "", ""},
                 coreXml("<cp:title>keep</cp:title><title>keep too</title><dc:title>New title</dc:title>")},
        CoreCase{"empties a present property and adds no empty one",
                 coreXml("<dc:title>Old</dc:title><dc:creator>Old author</dc:creator>"),
                 {"", "Old author", "Only comments"},
                 coreXml("<dc:title></dc:title><dc:creator>Old author</dc:creator><dc:description>Only comments"
                         "</dc:description>")},
        CoreCase{"opens a self-closing root", XmlDeclaration + "<cp:coreProperties " + CoreDeclarations + "/>",
                 NewValues,
                 coreXml("<dc:title>New title</dc:title><dc:creator>Ann Author</dc:creator><dc:description>"
                         "New comments</dc:description>")},
        CoreCase{"replaces text with references, CDATA and comments, keeps a comment around it",
                 coreXml("<!-- before --><dc:title>Caf&#233; <![CDATA[<raw>]]><!-- note --></dc:title>"),
                 {"New title", "", ""},
                 coreXml("<!-- before --><dc:title>New title</dc:title>")}),
    caseName<CoreCase>);

TEST(CorePropertiesRead, ReferencesAndCdataGiveTheirText)
{
    // The title mixes a decimal and a hexadecimal reference, a named entity, CDATA and a comment.
    // Inside CDATA, &amp; is plain text and must come out as those five characters, while the
    // comment adds nothing.
    const std::string bytes =
        package(coreXml("<dc:title>Caf&#233; &amp; &#x4E2D; <![CDATA[<b>&amp;</b>]]><!-- c --></dc:title>"
                        "<dc:creator>  spaced\r\nout  </dc:creator>"));
    // White space at the ends and the CR LF in the creator are kept as they stand; the reader
    // neither trims nor normalizes. The reference &#x4E2D; becomes the three UTF-8 bytes E4 B8 AD.
    EXPECT_EQ(formats::ReadDocumentProperties(bytes),
              (DocumentPropertyValues{"Caf\xC3\xA9 & \xE4\xB8\xAD <b>&amp;</b>", "  spaced\r\nout  ", ""}));
    // A package without the part is no error: it reads as three empty values.
    EXPECT_EQ(formats::ReadDocumentProperties(package("")), DocumentPropertyValues{});
}

TEST(CorePropertiesMissing, ThePartItsContentTypeAndItsRelationshipAreAdded)
{
    const std::string before = package("");
    const DocumentPropertyValues values{"T\xC3\xADtulo", "Ann", "Line 1\r\nLine 2"};
    const std::string after = formats::WithDocumentProperties(before, values);

    // The new part is expected after the existing members, whose order stays the same.
    std::vector<std::string> names = formats::ZipArchive(before).names();
    names.push_back("docProps/core.xml");
    EXPECT_EQ(formats::ZipArchive(after).names(), names);
    EXPECT_EQ(formats::ReadDocumentProperties(after), values);
    EXPECT_THAT(memberOf(after, "docProps/core.xml"),
                AllOf(HasSubstr("<cp:coreProperties "), HasSubstr("xmlns:dc=\"" + DublinCore + "\"")));
    // Both comparisons are of whole parts, so exactly one Override and one relationship may be
    // added, each as the last child of its root.
    EXPECT_EQ(memberOf(after, "[Content_Types].xml"), contentTypes(CoreOverride));
    EXPECT_EQ(memberOf(after, "_rels/.rels"),
              packageRelationships(relationship("rId2", CoreRelationship, "docProps/core.xml")));
    ExpectConsistentZip(after);
    // These two members had to change to announce the new part; the rest must be carried over
    // untouched.
    expectOtherMembersKept(before, after, {"[Content_Types].xml", "_rels/.rels"});
}

TEST(CorePropertiesMissing, ARelationshipToAnotherPartNamesThePartWritten)
{
    // The package's relationship decides where its core properties are: an existing part is written there, a
    // missing one is added there; the relationship and content type present stay as they are.
    const std::string overrideElsewhere =
        "<Override PartName=\"/Meta/Props.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
    // The leading slash makes the target absolute within the package, while the zip member is
    // named without it, meta/props.xml. The Override above spells the name /Meta/Props.xml, and
    // part names are matched without regard to case, so it already covers this part.
    const std::string rels = packageRelationships(relationship("rId2", CoreRelationship, "/meta/props.xml"));
    const std::string withPart = HandMadeZipBytes({{"[Content_Types].xml", contentTypes(overrideElsewhere)},
                                                   {"_rels/.rels", rels},
                                                   {"meta/props.xml", coreXml("<dc:title>Old</dc:title>")}});
    std::string after = formats::WithDocumentProperties(withPart, NewValues);
    // No docProps/core.xml may appear next to the part the relationship names.
    EXPECT_EQ(formats::ZipArchive(after).names(), formats::ZipArchive(withPart).names());
    EXPECT_EQ(formats::ReadDocumentProperties(after), NewValues);
    expectOtherMembersKept(withPart, after, {"meta/props.xml"});

    // The same package without the part itself: content type and relationship are there, but they
    // point to nothing yet.
    const std::string withoutPart = HandMadeZipBytes(
        {{"[Content_Types].xml", contentTypes(overrideElsewhere)}, {"_rels/.rels", rels}, {"x.xml", "<x/>"}});
    after = formats::WithDocumentProperties(withoutPart, NewValues);
    EXPECT_THAT(formats::ZipArchive(after).names(),
                ::testing::ElementsAre("[Content_Types].xml", "_rels/.rels", "x.xml", "meta/props.xml"));
    EXPECT_EQ(formats::ReadDocumentProperties(after), NewValues);
    // With no exceptions listed, this shows that neither a second Override nor a second
    // relationship was written.
    expectOtherMembersKept(withoutPart, after, {});
}

// ---- .xls property sets ----

const std::string SummaryStream = "\005SummaryInformation";
// The format id that marks a set as the summary. Its length is given because it contains a zero
// byte; the same holds for the next one.
const std::string SummaryFormat("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16);
const std::string OtherFormat("\x02\xD5\xCD\xD5\x9C\x2E\x1B\x10\x93\x97\x08\x00\x2B\x2C\xF9\xAE", 16);

// Gives the lowest byte first, so number(0xFFFE, 2) is FE FF.
std::string number(std::uint64_t value, unsigned width)
{
    std::string bytes;
    AppendLittleEndian(bytes, value, width);
    return bytes;
}

// A typed property value: its type, two bytes of padding, the data, zeros to a multiple of 4.
std::string typed(std::uint16_t type, const std::string& data)
{
    std::string bytes = number(type, 2) + number(0, 2) + data;
    // The outer remainder keeps a value that is already aligned from getting four more zeros. With
    // two bytes of data the size is 6, so two zeros bring it to 8; with four it is 8 and nothing
    // is added.
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
    return bytes;
}

// A string of the set's code page; `stored` holds its terminator.
std::string codePageString(const std::string& stored)
{
    // The length counts bytes with the terminator but without the padding. For "Ann" it is 4, and
    // the whole value takes 4 + 4 + 4 = 12 bytes; for "Title" it is 6, and 14 bytes are padded to
    // 16.
    return typed(0x1E, number(stored.size(), 4) + stored);
}

std::string ansi(const std::string& text)
{
    // Adding the character '\0' appends a real zero byte; adding the literal "\0" would append
    // nothing.
    return codePageString(text + '\0');
}

std::string codePageProperty(unsigned codePage)
{
    // The code page is stored in 16 bits, so 65001, which is 0xFDE9, becomes E9 FD. A reader that
    // takes the field as signed would see a negative number.
    return typed(0x02, number(codePage, 2));
}

using PropertyList = std::vector<std::pair<std::uint32_t, std::string>>; // id, typed value

// A property set with the values laid out in the order of the list.
std::string propertySet(const PropertyList& properties)
{
    // The values start after the size and the count, 4 bytes each, and 8 bytes per list entry.
    // With three properties that is 8 + 24 = 32.
    const std::size_t listEnd = 8 + 8 * properties.size();
    std::string list, values;
    for (const auto& [id, value] : properties) {
        // The offset counts from the start of the set, and it must be taken before the value is
        // appended. After a code page value of 8 bytes at 32, the next one starts at 40.
        list += number(id, 4) + number(listEnd + values.size(), 4);
        values += value;
    }
    // The size written first covers the whole set, including the size field itself.
    return number(listEnd + values.size(), 4) + number(properties.size(), 4) + list + values;
}

// A property set stream of these sets, one after the other.
std::string propertyStream(const std::vector<std::pair<std::string, std::string>>& sets)
{
    std::string header =
        number(0xFFFE, 2) + number(0, 2) + number(0x00020006, 4) + std::string(16, '\0') + number(sets.size(), 4);
    // The fixed header has 2 + 2 + 4 + 16 + 4 = 28 bytes, and each set adds a 16-byte format id
    // and a 4-byte offset. A single set therefore starts at 48, the number the damage cases below
    // build on.
    std::size_t offset = header.size() + 20 * sets.size();
    std::string bodies;
    for (const auto& [format, set] : sets) {
        // Offsets of sets count from the start of the stream, unlike those of properties, so a set
        // can move without any change to its own bytes.
        header += format + number(offset, 4);
        offset += set.size();
        bodies += set;
    }
    return header + bodies;
}

std::string summaryStream(const PropertyList& properties)
{
    return propertyStream({{SummaryFormat, propertySet(properties)}});
}

// The length is needed because the first byte is zero; without it the string would be empty.
const std::string CreatedAt("\x00\x80\x3E\xD5\xDE\xB1\x9D\x01", 8);

// Properties Excel writes besides the three, of several types.
PropertyList summaryProperties(unsigned codePage, const std::string& title, const std::string& author)
{
    // The ids are deliberately not in rising order, 0x12 before 0x0C, so a writer that sorts the
    // list would fail the comparison. Title and author arrive as finished typed values, which lets
    // the caller choose their encoding.
    return {{1, codePageProperty(codePage)},
            {2, title},
            {3, ansi("Subject")},
            {4, author},
            {0x12, ansi("Microsoft Excel")},
            {0x0C, typed(0x40, CreatedAt)},
            {0x13, typed(0x03, number(0, 4))}};
}

// An .xls-like compound file; without a SummaryInformation stream when `summary` is empty.
std::string workbookFile(const std::string& summary)
{
    std::vector<std::pair<std::string, std::string>> streams{
        {"Workbook", std::string(700, 'w')},
        {"\005DocumentSummaryInformation", propertyStream({{OtherFormat, propertySet({{1, codePageProperty(1252)}})}})},
        {"_VBA_PROJECT_CUR/PROJECT", "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\nModule=A\r\n"},
        {"_VBA_PROJECT_CUR/VBA/dir", vbaProjectBytes()}};
    // The summary goes in as the second stream, so others follow it and would show damage if its
    // new size disturbed them.
    if (!summary.empty())
        streams.insert(streams.begin() + 1, {SummaryStream, summary});
    return HandMadeCompoundFile(streams);
}

std::string summaryOf(const std::string& bytes)
{
    return formats::CompoundFile(bytes).stream(SummaryStream).value_or("(none)");
}

void expectOtherStreamsKept(const std::string& before, const std::string& after)
{
    const formats::CompoundFile original(before), rewritten(after);
    // The paths repeat the names used in workbookFile. A path missing from both files would
    // compare equal, so a stream renamed or added there has to be changed here too.
    for (const char* path :
         {"Workbook", "\005DocumentSummaryInformation", "_VBA_PROJECT_CUR/PROJECT", "_VBA_PROJECT_CUR/VBA/dir"})
        EXPECT_EQ(rewritten.stream(path), original.stream(path)) << path;
}

TEST(SummaryInformation, TheThreeAreSetAndEveryOtherPropertyAndStreamKeepsItsBytes)
{
    // The old author takes 36 bytes as a typed value and "Ann" takes 12, so the values behind it
    // move down by 24 and their offsets must follow. The title keeps its size of 20.
    const std::string before =
        workbookFile(summaryStream(summaryProperties(1252, ansi("Old title"), ansi("An author with a long name"))));
    const DocumentPropertyValues values{"New title", "Ann", "Line one\r\nLine two"};
    const std::string after = formats::WithDocumentProperties(before, values);

    // Comments was missing: it comes last, in the list and in the values.
    PropertyList expected = summaryProperties(1252, ansi("New title"), ansi("Ann"));
    // Id 6 is Comments. Adding it also lengthens the list by 8 bytes, which shifts the offset of
    // each value.
    expected.emplace_back(6, ansi("Line one\r\nLine two"));
    EXPECT_EQ(summaryOf(after), summaryStream(expected));
    EXPECT_EQ(formats::ReadDocumentProperties(after), values);
    expectOtherStreamsKept(before, after);
}

TEST(SummaryInformation, AnotherSetAfterTheSummaryMovesWithItsBytesKept)
{
    // Id 2 in this set is not the document's title, so "category" must be neither read nor
    // replaced as one.
    const std::string otherSet = propertySet({{1, codePageProperty(1252)}, {2, ansi("category")}});
    const std::string before = workbookFile(propertyStream(
        {{SummaryFormat, propertySet({{1, codePageProperty(1252)}, {2, ansi("Old")}})}, {OtherFormat, otherSet}}));
    // The title value grows from 12 to 40 bytes, so the second set moves from offset 112 to 140.
    // Only its entry in the stream header changes, since the offsets inside it are relative to
    // itself.
    const std::string after = formats::WithDocumentProperties(before, {"A much longer title than before", "", ""});
    EXPECT_EQ(summaryOf(after),
              propertyStream({{SummaryFormat, propertySet({{1, codePageProperty(1252)},
                                                           {2, ansi("A much longer title than before")}})},
                              {OtherFormat, otherSet}}));
}

TEST(SummaryInformation, APropertyAddedAfterAnUnpaddedValueStartsOnAFourByteBoundary)
{
    // Some writers end the set right after the last value; the one added after it must be aligned all the same.
    const std::string unpadded = typed(0x02, number(7, 2)).substr(0, 6);
    const std::string before = workbookFile(summaryStream({{1, codePageProperty(1252)}, {0x0E, unpadded}}));
    const std::string after = formats::WithDocumentProperties(before, {"", "Ann", ""});
    // In the new set the list ends at 32, the code page value at 40 and the unpadded one at 46.
    // Two zeros bring that to 48, where the author starts. The empty title and comments are not
    // added.
    EXPECT_EQ(summaryOf(after),
              summaryStream({{1, codePageProperty(1252)}, {0x0E, unpadded + std::string(2, '\0')}, {4, ansi("Ann")}}));
    EXPECT_EQ(formats::ReadDocumentProperties(after).author, "Ann");
}

TEST(SummaryInformation, AStringOfUtf16IsReadAndWrittenBackAsACodePageString)
{
    // For type 0x1F the length counts UTF-16 units with the terminator, here 4, and not the 8
    // bytes they take.
    const std::string utf16Title = typed(0x1F, number(4, 4) + std::string("Z\0o\0\xEB\0\0\0", 8));
    const std::string before = workbookFile(summaryStream({{1, codePageProperty(1252)}, {2, utf16Title}}));
    EXPECT_EQ(formats::ReadDocumentProperties(before), (DocumentPropertyValues{"Zo\xC3\xAB", "", ""}));
    // The value has to differ from the one stored, because writing the same values leaves the file
    // as it is. The result takes type 0x1E in the set's code page, where the last letter of the
    // name is the single byte EB.
    const std::string after = formats::WithDocumentProperties(before, {"Zo\xC3\xAB!", "", ""});
    EXPECT_EQ(summaryOf(after), summaryStream({{1, codePageProperty(1252)}, {2, ansi("Zo\xEB!")}}));
}

struct CodePageCase
{
    const char* what;
    unsigned codePage;
    std::string title;  // UTF-8
    std::string stored; // as the set holds it, with its terminator
};

class SummaryCodePage : public ::testing::TestWithParam<CodePageCase>
{
};

TEST_P(SummaryCodePage, TextIsStoredInTheSetsCodePageAndReadBack)
{
    const CodePageCase& c = GetParam();
    const std::string before = workbookFile(summaryStream({{1, codePageProperty(c.codePage)}, {2, ansi("Old")}}));
    const std::string after = formats::WithDocumentProperties(before, {c.title, "", ""});
    // The length field counts bytes for every code page. For 1200 that is 8, because the text has
    // three two-byte units and the terminator takes two bytes as well.
    EXPECT_EQ(summaryOf(after), summaryStream({{1, codePageProperty(c.codePage)}, {2, codePageString(c.stored)}}));
    EXPECT_EQ(formats::ReadDocumentProperties(after).title, c.title);
}

// The explicit lengths include the terminator, which a plain literal would lose. The Cyrillic word
// has six letters: 12 bytes in UTF-8, but 6 in code page 1251, plus one zero.
INSTANTIATE_TEST_SUITE_P(CodePages, SummaryCodePage,
                         ::testing::Values(
                             // The dash is 0x96 in Windows-1252 and in no Latin-1.
                             CodePageCase{"Western", 1252, "Caf\xC3\xA9 \xE2\x80\x93 Z\xC3\xBCrich",
                                          std::string("Caf\xE9 \x96 Z\xFCrich\0", 14)},
                             CodePageCase{"Cyrillic", 1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                          std::string("\xCF\xF0\xE8\xE2\xE5\xF2\0", 7)},
                             CodePageCase{"UTF_8", 65001, "\xE6\x97\xA5\xE6\x9C\xAC",
                                          std::string("\xE6\x97\xA5\xE6\x9C\xAC\0", 7)},
                             CodePageCase{"UTF_16", 1200, "Zo\xC3\xAB", std::string("Z\0o\0\xEB\0\0\0", 8)}),
                         caseName<CodePageCase>);

struct UnstorableCase
{
    const char* what;
    unsigned codePage;
    DocumentPropertyValues values;
    // The name the error must mention, as a user knows it; the message must also give the number
    // of the code page.
    const char* property;
};

class SummaryUnstorable : public ::testing::TestWithParam<UnstorableCase>
{
};

TEST_P(SummaryUnstorable, ACharacterTheCodePageLacksIsRefusedNamingTheProperty)
{
    const UnstorableCase& c = GetParam();
    // The set holds nothing but its code page, so the refusal can only come from the new values.
    const std::string bytes = workbookFile(summaryStream({{1, codePageProperty(c.codePage)}}));
    EXPECT_THAT(ErrorText([&] { formats::WithDocumentProperties(bytes, c.values); }),
                AllOf(HasSubstr(c.property), HasSubstr(std::to_string(c.codePage))));
}

// Each case has one value that does not fit and leaves the others empty or storable, so the
// property to be named is certain. In the last one the euro sign exists in Windows-1252 and
// passes; the Greek letter after it does not.
INSTANTIATE_TEST_SUITE_P(
    Values, SummaryUnstorable,
    ::testing::Values(UnstorableCase{"Japanese_in_Western", 1252, {"\xE6\x97\xA5", "", ""}, "Title"},
                      UnstorableCase{"Latin_in_Cyrillic", 1251, {"", "Caf\xC3\xA9", ""}, "Author"},
                      UnstorableCase{
                          "Greek_in_Western", 1252, {"ok", "ok", "\xE2\x82\xAC ok, \xCE\xA9 not"}, "Comments"}),
    caseName<UnstorableCase>);

struct DamageCase
{
    const char* what;
    std::size_t offset; // in the stream below
    std::string bytes;  // written there
};

// The stream the damage is done to: the set at 48, its list at 48 + 8, the code page's value at 48 + 32, the
// title's at 48 + 40.
std::string damageableSummary()
{
    // Code page, title and author take 8, 16 and 16 bytes after the list of 32, so the set has 72
    // bytes and the stream 120.
    return summaryStream({{1, codePageProperty(1252)}, {2, ansi("Title")}, {4, ansi("Author")}});
}

class SummaryDamage : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(SummaryDamage, IsRefusedWhenReadAndWhenWritten)
{
    std::string summary = damageableSummary();
    // As many bytes are taken out as are put in, so the rest of the stream keeps its place and
    // just the chosen field is wrong.
    summary.replace(GetParam().offset, GetParam().bytes.size(), GetParam().bytes);
    const std::string bytes = workbookFile(summary);
    // Reading and writing must both refuse with this very type; a more general exception would
    // fail the test.
    EXPECT_THROW(formats::ReadDocumentProperties(bytes), formats::VbaFormatError);
    EXPECT_THROW(formats::WithDocumentProperties(bytes, NewValues), formats::VbaFormatError);
}

// The offsets follow from the layout above. 24 holds the number of sets, 28 the format id and 44
// the offset of the set; 48 and 52 hold the set's size and its count of properties. 48 + 12 and 48
// + 20 are the offsets of the code page and the title in the list. 48 + 44 is the title's length,
// where 300 replaces 6, and 48 + 32 is the type of the code page value.
INSTANTIATE_TEST_SUITE_P(Damages, SummaryDamage,
                         ::testing::Values(DamageCase{"another byte order", 0, number(0xFEFF, 2)},
                                           DamageCase{"no set", 24, number(0, 4)},
                                           DamageCase{"countless sets", 24, number(0xFFFFFFFF, 4)},
                                           DamageCase{"no summary set", 28, OtherFormat},
                                           DamageCase{"set beyond the stream", 44, number(5000, 4)},
                                           DamageCase{"set inside the header", 44, number(20, 4)},
                                           DamageCase{"set larger than the stream", 48, number(5000, 4)},
                                           DamageCase{"more properties than the set holds", 52, number(1000, 4)},
                                           DamageCase{"property beyond the set", 48 + 20, number(4000, 4)},
                                           DamageCase{"property inside the list", 48 + 12, number(8, 4)},
                                           DamageCase{"title longer than its room", 48 + 44, number(300, 4)},
                                           DamageCase{"code page of another type", 48 + 32, number(0x03, 2)}),
                         caseName<DamageCase>);

// ---- both containers ----

struct ContainerCase
{
    const char* what;
    std::string bytes;
};

class DocumentPropertiesFile : public ::testing::TestWithParam<ContainerCase>
{
};

TEST_P(DocumentPropertiesFile, TheValuesItHoldsLeaveItsBytesAsTheyAre)
{
    const std::string& bytes = GetParam().bytes;
    // Values that are already there must give back the identical bytes, not an equivalent file
    // written anew. In the first package this keeps <dc:creator/> in its short form, and in the
    // second no part is added.
    EXPECT_EQ(formats::WithDocumentProperties(bytes, formats::ReadDocumentProperties(bytes)), bytes);
    const std::string changed = formats::WithDocumentProperties(bytes, NewValues);
    // Writing the same values a second time changes nothing, so the result of the first write is
    // stable.
    EXPECT_EQ(formats::WithDocumentProperties(changed, NewValues), changed);
}

TEST_P(DocumentPropertiesFile, AValueWithAControlCharacterOrBrokenUtf8IsRefusedNamingIt)
{
    const std::string& bytes = GetParam().bytes;
    // Only one of the three values is bad in each call, so the error must name that property and
    // no other.
    EXPECT_THAT(ErrorText([&] {
                    formats::WithDocumentProperties(bytes, {"ok", "bell\x07", "ok"});
                }),
                HasSubstr("Author"));
    // C3 opens a two-byte UTF-8 sequence, and the string ends before the second byte.
    EXPECT_THAT(ErrorText([&] {
                    formats::WithDocumentProperties(bytes, {"ok", "ok", "cut \xC3"});
                }),
                HasSubstr("Comments"));
    EXPECT_THAT(ErrorText([&] {
                    // The length of 4 keeps the zero byte in the string; without it the title
                    // would be a plain "nul".
                    formats::WithDocumentProperties(bytes, {std::string("nul\0", 4), "", ""});
                }),
                HasSubstr("Title"));
}

TEST_P(DocumentPropertiesFile, ChangedBytesGiveValuesOrAnErrorNeverACrash)
{
    // Some of the bytes of the properties' own part or stream, most of the time.
    const std::string& bytes = GetParam().bytes;
    // With a fixed seed std::mt19937 gives the same sequence on each platform, so a failing round
    // can be repeated.
    std::mt19937 random(20260131);
    for (int round = 0; round < 300; ++round) {
        std::string mutated = bytes;
        // Every fourth round may change bytes anywhere in the file; the other three stay within
        // the first 2048 bytes. The region is used as a divisor below, so the container must not
        // be empty.
        const std::size_t region = round % 4 == 0 ? mutated.size() : std::min<std::size_t>(mutated.size(), 2048);
        // Makes one to six changes depending on the round; round 5 makes six, round 6 one.
        for (int change = 0; change < 1 + round % 6; ++change)
            mutated[random() % region] = static_cast<char>(random() & 0xFF);
        // Either error type is an accepted outcome, and so is success. An exception of another
        // type leaves the loop and fails the test. If reading throws, writing is not tried in that
        // round.
        try {
            (void)formats::ReadDocumentProperties(mutated);
            (void)formats::WithDocumentProperties(mutated, NewValues);
        } catch (const formats::VbaFormatError&) {
        } catch (const Error&) {
        }
    }
}

// The three cover a part that exists, a part that has to be created and a property set, so each
// test above runs on every path a write can take for these containers.
INSTANTIATE_TEST_SUITE_P(Containers, DocumentPropertiesFile,
                         ::testing::Values(ContainerCase{"package",
                                                         package(coreXml("<dc:title>Old</dc:title><dc:creator/>"))},
                                           ContainerCase{"package without core properties", package("")},
                                           ContainerCase{"xls", workbookFile(damageableSummary())}),
                         caseName<ContainerCase>);

TEST(DocumentPropertiesFileDamage, DamagedContainersAndPartsAreRefused)
{
    const std::string good = package(coreXml("<dc:title>Old</dc:title>"));
    const std::string notWellFormed = package(coreXml("<dc:title>Old</dc:creator>"));
    // A plain EXPECT_THROW would not show the message, and here it has to name the part that could
    // not be read.
    try {
        formats::WithDocumentProperties(notWellFormed, NewValues);
        ADD_FAILURE() << "a core properties part that is not well-formed was taken";
    } catch (const formats::VbaFormatError& e) {
        EXPECT_THAT(e.what(), HasSubstr("docProps/core.xml"));
    }
    EXPECT_THROW(formats::ReadDocumentProperties(notWellFormed), formats::VbaFormatError);
    // Well-formed XML is not enough: the root element must be the one of core properties.
    EXPECT_THROW(formats::ReadDocumentProperties(package(XmlDeclaration + "<notCore/>")), formats::VbaFormatError);
    // Cutting 40 bytes removes the whole end record, which is 22 bytes plus the 15 of the comment,
    // and the last 3 bytes of the directory. The compound file keeps its 512-byte header but
    // little of what follows. Plain text and an empty string match neither container.
    for (const std::string& bytes : {good.substr(0, good.size() - 40), workbookFile("").substr(0, 1000),
                                     std::string("plain text, no workbook"), std::string()}) {
        EXPECT_THROW(formats::ReadDocumentProperties(bytes), formats::VbaFormatError);
        EXPECT_THROW(formats::WithDocumentProperties(bytes, NewValues), formats::VbaFormatError);
    }
}

TEST(SummaryInformationMissing, ANewSetHoldsTheValuesInCodePage1252)
{
    const DocumentPropertyValues values{"Caf\xC3\xA9", "", "Line one\r\nLine two"};
    const std::string stream = formats::NewSummaryInformation(values);
    // The stream is tested on its own here, without a compound file around it.
    EXPECT_EQ(formats::ReadSummaryInformation(stream), values);
    EXPECT_THAT(stream, AllOf(StartsWith(number(0xFFFE, 2)), HasSubstr(SummaryFormat),
                              HasSubstr(codePageProperty(1252)), HasSubstr(ansi("Caf\xE9"))));
    // 48 is the start of the only set, and its count of properties follows the 4 bytes of its
    // size.
    EXPECT_EQ(formats::ReadU32(stream, 48 + 4), 3u) << "the code page, Title and Comments; no empty Author";
    // Three empty values still give a stream that can be read back.
    EXPECT_EQ(formats::ReadSummaryInformation(formats::NewSummaryInformation({})), DocumentPropertyValues{});
}

// Needs CompoundFile::withStreams to add a stream a path names that the file does not have yet.
TEST(SummaryInformationMissing, ANewStreamInCodePage1252HoldsTheValues)
{
    const std::string before = workbookFile("");
    EXPECT_EQ(formats::ReadDocumentProperties(before), DocumentPropertyValues{});
    // With nothing to store, no stream is added and the file stays identical.
    EXPECT_EQ(formats::WithDocumentProperties(before, {}), before);
    const DocumentPropertyValues values{"Caf\xC3\xA9", "Ann", "Line one\r\nLine two"};
    const std::string after = formats::WithDocumentProperties(before, values);
    EXPECT_EQ(formats::ReadDocumentProperties(after), values);
    // The new stream is searched for its raw pieces, because reading it back alone would not show
    // which code page was used.
    EXPECT_THAT(summaryOf(after),
                AllOf(HasSubstr(SummaryFormat), HasSubstr(codePageProperty(1252)), HasSubstr(ansi("Caf\xE9"))));
    expectOtherStreamsKept(before, after);
}

} // namespace
} // namespace zarododi::test
