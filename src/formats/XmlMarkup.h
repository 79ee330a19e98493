#pragma once

// Just enough XML to change a small package part in place: the document element and its children located by
// byte offsets, attribute values, text content, escaping. Everything outside a change keeps its bytes. Markup
// that is not well-formed as far as this reader looks raises VbaFormatError.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarododi::formats {

struct XmlTag
{
    std::size_t begin = 0, end = 0;                              // from '<' to just past '>'
    std::size_t nameEnd = 0;                                     // just past the qualified name
    std::string name;                                            // qualified name, e.g. "dc:title"
    std::vector<std::pair<std::string, std::string>> attributes; // qualified name, decoded value
    bool selfClosing = false;                                    // "<a/>"
};

struct XmlElement
{
    XmlTag start;
    std::size_t contentBegin = 0, contentEnd = 0; // between the tags; both start.end when self-closing
    std::size_t end = 0;                          // just past the end tag
};

struct XmlOutline
{
    XmlElement root;
    std::vector<XmlElement> children; // the root's child elements, in document order
};

// The document element and its children.
XmlOutline OutlineXml(const std::string& xml);

// The text inside [begin, end) with references resolved, CDATA taken as it is, comments, processing instructions
// and the tags of nested elements left out. Line breaks stay as they are.
std::string XmlTextBetween(const std::string& xml, std::size_t begin, std::size_t end);

// Text with & < > " ' and CR written as references, for element content and attribute values alike (a reader
// turns a CR written as it is into a line feed).
std::string EscapeXml(const std::string& text);

// The prefix of a qualified name ("" when it has none), and the name after it.
std::string XmlPrefix(const std::string& qualifiedName);
std::string XmlLocalName(const std::string& qualifiedName);

// The value of the attribute with that qualified name, or nothing.
std::optional<std::string> XmlAttribute(const XmlTag& tag, const std::string& name);

// The namespace the tag itself binds the prefix to ("" the default namespace), or nothing when it does not.
std::optional<std::string> XmlNamespaceDeclared(const XmlTag& tag, const std::string& prefix);

// The markup with `children` inserted just before the document element's end tag (a self-closing document
// element gets one).
std::string WithLastChildren(const std::string& xml, const std::string& children);

} // namespace zarododi::formats
