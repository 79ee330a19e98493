/*
 * Scans XML held in a string and reports byte offsets into it, so that callers can cut and insert
 * without writing the rest anew. Small helpers each take a position and return the one past what
 * they read, or raise through notWellFormed; the outline and the text extraction are loops over
 * these helpers. The outline goes through the whole document element but records just the root and
 * its direct children, checking deeper tags for matching names. Nothing is kept between calls, and
 * offsets hold only for the string they were taken from.
 */
#include "formats/XmlMarkup.h"
#include "formats/CodePageText.h"
#include "formats/VbaFormatError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zarododi::formats {

namespace {

[[noreturn]] void notWellFormed(std::size_t at)
{
    throw VbaFormatError("the XML is not well-formed at byte " + std::to_string(at));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Defined by what ends a name, not by XML's own list of name characters: the colon of a prefix and
// the bytes of non-ASCII UTF-8 letters pass.
bool isNameCharacter(char c)
{
    return !isSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' && c != '&';
}

// The position may equal xml.size(), which gives false; beyond that, compare throws
// std::out_of_range. Callers keep their positions within the string.
bool startsAt(const std::string& xml, std::size_t at, const char* text)
{
    return xml.compare(at, std::strlen(text), text) == 0;
}

std::size_t skipSpaces(const std::string& xml, std::size_t at)
{
    while (at < xml.size() && isSpace(xml[at]))
        ++at;
    return at;
}

// Callers pass a position past the opening mark, so that its characters cannot serve as the
// terminator too: in "<!-->" the search starts at the final '>' and finds no "-->".
std::size_t pastTerminator(const std::string& xml, std::size_t from, const char* terminator)
{
    const auto at = xml.find(terminator, from);
    if (at == std::string::npos)
        notWellFormed(from);
    return at + std::strlen(terminator);
}

// Past a comment, processing instruction, CDATA section or document type declaration starting at `at`; nothing
// when an element's tag starts there.
std::optional<std::size_t> pastOtherMarkup(const std::string& xml, std::size_t at)
{
    if (startsAt(xml, at, "<!--"))
        return pastTerminator(xml, at + 4, "-->");
    if (startsAt(xml, at, "<?"))
        return pastTerminator(xml, at + 2, "?>");
    // Comments and CDATA also begin with "<!", so both must be tested before the general case
    // below, which would end them at the first '>' outside brackets.
    if (startsAt(xml, at, "<![CDATA["))
        return pastTerminator(xml, at + 9, "]]>");
    if (startsAt(xml, at, "<!")) {
        int brackets = 0; // the internal subset of a document type declaration holds '>' of its own
        for (std::size_t p = at + 2; p < xml.size(); ++p) {
            if (xml[p] == '[')
                ++brackets;
            else if (xml[p] == ']')
                --brackets;
            else if (xml[p] == '>' && brackets <= 0)
                return p + 1;
        }
        notWellFormed(at);
    }
    return std::nullopt;
}

// Appends the character a reference starting with '&' at `at` stands for; returns the position past its ';'.
std::size_t resolveReference(const std::string& xml, std::size_t at, std::size_t end, std::string& out)
{
    const auto semicolon = xml.find(';', at);
    // The ';' has to lie before `end`; otherwise a bare '&' in an attribute value would pair up
    // with a semicolon somewhere after the closing quote.
    if (semicolon == std::string::npos || semicolon >= end)
        notWellFormed(at);
    const std::string name = xml.substr(at + 1, semicolon - at - 1);
    static const std::pair<const char*, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : named) {
        if (name == entity) {
            out += character;
            return semicolon + 1;
        }
    }
    // The size test leaves "#x" without digits to the decimal branch, where the 'x' is then
    // refused as a digit. For "&#x41;" the name is "#x41", the digits are "41" and the code is 65,
    // the letter A.
    const bool hex = name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X');
    const std::string digits = name.size() > 1 && name[0] == '#' ? name.substr(hex ? 2 : 1) : std::string();
    // With at most eight digits the number fits 32 bits even in hexadecimal, so std::stoul cannot
    // overflow and the cast loses nothing.
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        notWellFormed(at);
    const auto code = static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
    // Zero, the surrogate range and values above 0x10FFFF stand for no character that XML allows.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        notWellFormed(at);
    AppendUtf8(out, code);
    return semicolon + 1;
}

// One pass, in which resolved characters are not looked at again: "&amp;lt;" gives the text
// "&lt;", not "<".
std::string resolveReferences(const std::string& xml, std::size_t begin, std::size_t end)
{
    std::string out;
    for (std::size_t p = begin; p < end;) {
        if (xml[p] == '&')
            p = resolveReference(xml, p, end, out);
        else
            out += xml[p++];
    }
    return out;
}

// The start tag at `at` (its '<').
XmlTag readStartTag(const std::string& xml, std::size_t at)
{
    XmlTag tag;
    tag.begin = at;
    std::size_t p = at + 1;
    while (p < xml.size() && isNameCharacter(xml[p]))
        ++p;
    if (p == at + 1)
        notWellFormed(at);
    tag.name = xml.substr(at + 1, p - at - 1);
    tag.nameEnd = p;
    // Each round either meets the end of the tag and returns, or reads one attribute and leaves p
    // just past its closing quote. Text that runs out inside the tag fails one of the checks
    // below, so the loop ends.
    for (;;) {
        const std::size_t afterSpace = skipSpaces(xml, p);
        if (startsAt(xml, afterSpace, ">")) {
            tag.end = afterSpace + 1;
            return tag;
        }
        if (startsAt(xml, afterSpace, "/>")) {
            tag.selfClosing = true;
            tag.end = afterSpace + 2;
            return tag;
        }
        if (afterSpace == p) // attributes are separated by white space
            notWellFormed(p);
        p = afterSpace;
        const std::size_t nameBegin = p;
        while (p < xml.size() && isNameCharacter(xml[p]))
            ++p;
        const std::string name = xml.substr(nameBegin, p - nameBegin);
        p = skipSpaces(xml, p);
        if (name.empty() || !startsAt(xml, p, "="))
            notWellFormed(p);
        // An attribute given twice (two bindings of one prefix, say) leaves its meaning open.
        if (std::any_of(tag.attributes.begin(), tag.attributes.end(), [&](const auto& a) { return a.first == name; }))
            notWellFormed(nameBegin);
        p = skipSpaces(xml, p + 1);
        if (p >= xml.size() || (xml[p] != '"' && xml[p] != '\''))
            notWellFormed(p);
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside. A '<' before that quote is refused; when no '<' follows at all, find returns
        // npos, which is greater than any position.
        const auto close = xml.find(xml[p], p + 1);
        if (close == std::string::npos || xml.find('<', p + 1) < close)
            notWellFormed(p);
        tag.attributes.emplace_back(name, resolveReferences(xml, p + 1, close));
        p = close + 1;
    }
}

// The name of the end tag at `at` ("</"), and the position past it.
std::pair<std::string, std::size_t> readEndTag(const std::string& xml, std::size_t at)
{
    std::size_t p = at + 2;
    while (p < xml.size() && isNameCharacter(xml[p]))
        ++p;
    const std::string name = xml.substr(at + 2, p - at - 2);
    p = skipSpaces(xml, p);
    if (name.empty() || !startsAt(xml, p, ">"))
        notWellFormed(at);
    return {name, p + 1};
}

} // namespace

XmlOutline OutlineXml(const std::string& xml)
{
    XmlOutline outline;
    // A UTF-8 byte order mark is stepped over, but offsets still count from the start of the
    // string, mark included.
    std::size_t p = startsAt(xml, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        p = skipSpaces(xml, p);
        // Before the document element only white space and other markup may stand; text, an end
        // tag or the end of the input is an error.
        if (p >= xml.size() || xml[p] != '<' || startsAt(xml, p, "</"))
            notWellFormed(p);
        if (const auto past = pastOtherMarkup(xml, p)) {
            p = *past;
            continue;
        }
        outline.root.start = readStartTag(xml, p);
        break;
    }
    XmlElement& root = outline.root;
    // Final for a self-closing root, whose content is empty. Otherwise contentEnd and end are set
    // again when the matching end tag is found.
    root.contentBegin = root.contentEnd = root.end = root.start.end;
    if (root.start.selfClosing)
        return outline;

    // The stack leaves out the root itself, so an empty stack means "directly inside the root". In
    // "<r><a><b/></a></r>" the tag a starts a child, b is passed over because a is open, and
    // "</a>" empties the stack and stores a with its content at 6 to 10. "</r>" then meets the
    // empty stack and closes the root.
    std::vector<std::string> open; // the elements open inside the root
    XmlElement child;
    for (p = root.start.end;;) {
        // Text between tags is jumped over without a look at its references; a bad one shows up
        // when XmlTextBetween reads that range.
        const auto at = xml.find('<', p);
        if (at == std::string::npos)
            notWellFormed(p);
        if (const auto past = pastOtherMarkup(xml, at)) {
            p = *past;
            continue;
        }
        if (startsAt(xml, at, "</")) {
            const auto [name, past] = readEndTag(xml, at);
            if (open.empty()) {
                if (name != root.start.name)
                    notWellFormed(at);
                root.contentEnd = at;
                root.end = past;
                // Reading stops at the root's end tag, and what follows it is not examined.
                return outline;
            }
            if (name != open.back())
                notWellFormed(at);
            open.pop_back();
            if (open.empty()) {
                child.contentEnd = at;
                child.end = past;
                outline.children.push_back(child);
            }
            p = past;
            continue;
        }
        const XmlTag tag = readStartTag(xml, at);
        // A child is started here and stored when its end tag empties the stack, so `child` stays
        // valid while deeper elements are read. A self-closing child is stored at once, as no end
        // tag will come for it.
        if (open.empty()) {
            child = XmlElement{tag, tag.end, tag.end, tag.end};
            if (tag.selfClosing)
                outline.children.push_back(child);
        }
        if (!tag.selfClosing)
            open.push_back(tag.name);
        p = tag.end;
    }
}

// The range has to begin and end between pieces of markup, as contentBegin and contentEnd do. Tags
// are stepped over without matching their names, since the outline has already done that.
std::string XmlTextBetween(const std::string& xml, std::size_t begin, std::size_t end)
{
    std::string text;
    for (std::size_t p = begin; p < end;) {
        if (xml[p] == '&') {
            // Must come before the '<' branch, where pastOtherMarkup would drop the section and
            // its text with it.
            p = resolveReference(xml, p, end, text);
        } else if (startsAt(xml, p, "<![CDATA[")) {
            const std::size_t past = pastTerminator(xml, p + 9, "]]>");
            // `past` lies behind "]]>", hence the 3 taken off. For "<![CDATA[a]]>" at 0, past is
            // 13 and the length is 13 - 3 - 9 = 1, the "a".
            text += xml.substr(p + 9, past - 3 - (p + 9));
            p = past;
        } else if (xml[p] == '<') {
            if (const auto past = pastOtherMarkup(xml, p))
                p = *past;
            else if (startsAt(xml, p, "</"))
                p = readEndTag(xml, p).second;
            else
                p = readStartTag(xml, p).end;
        } else {
            text += xml[p++];
        }
    }
    return text;
}

std::string EscapeXml(const std::string& text)
{
    std::string out;
    // Going through the source one character at a time keeps the '&' of a reference just written
    // from being escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\r': // a reader would turn CR LF into LF
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string XmlPrefix(const std::string& qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string::npos ? std::string() : qualifiedName.substr(0, colon);
}

std::string XmlLocalName(const std::string& qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

std::optional<std::string> XmlAttribute(const XmlTag& tag, const std::string& name)
{
    for (const auto& [attribute, value] : tag.attributes)
        if (attribute == name)
            return value;
    return std::nullopt;
}

std::optional<std::string> XmlNamespaceDeclared(const XmlTag& tag, const std::string& prefix)
{
    return XmlAttribute(tag, prefix.empty() ? "xmlns" : "xmlns:" + prefix);
}

// The markup of `children` goes in as it is, so the caller escapes its text beforehand. Outlining
// first makes damaged XML raise an error before anything is changed.
std::string WithLastChildren(const std::string& xml, const std::string& children)
{
    const XmlElement root = OutlineXml(xml).root;
    std::string out = xml;
    // The two bytes replaced are the "/>". With "<b/>" as children, "<a/>" becomes "<a><b/></a>",
    // and attributes of the start tag stay.
    if (root.start.selfClosing)
        out.replace(root.start.end - 2, 2, ">" + children + "</" + root.start.name + ">");
    else
        out.insert(root.contentEnd, children);
    return out;
}

} // namespace zarododi::formats
