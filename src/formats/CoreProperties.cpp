#include "formats/CoreProperties.h"
#include "formats/VbaFormatError.h"
#include "formats/XmlMarkup.h"

#include <algorithm>
#include <cctype>

namespace zarododi::formats {

namespace {

constexpr const char* DublinCore = "http://purl.org/dc/elements/1.1/";

struct CoreProperty
{
    const char* element; // in the Dublin Core namespace
    std::string DocumentPropertyValues::*value;
};

constexpr CoreProperty Properties[] = {{"title", &DocumentPropertyValues::title},
                                       {"creator", &DocumentPropertyValues::author},
                                       {"description", &DocumentPropertyValues::comments}};

XmlOutline coreOutline(const std::string& xml)
{
    XmlOutline outline = OutlineXml(xml);
    if (XmlLocalName(outline.root.start.name) != "coreProperties")
        throw VbaFormatError("the XML holds no core properties");
    return outline;
}

// True when the child is the Dublin Core element of that name, its prefix bound by itself or by the root.
bool isDublinCore(const XmlElement& child, const XmlTag& root, const char* element)
{
    if (XmlLocalName(child.start.name) != element)
        return false;
    const std::string prefix = XmlPrefix(child.start.name);
    auto bound = XmlNamespaceDeclared(child.start, prefix);
    if (!bound)
        bound = XmlNamespaceDeclared(root, prefix);
    return bound && *bound == DublinCore;
}

std::string textOf(const std::string& xml, const XmlElement& element)
{
    return XmlTextBetween(xml, element.contentBegin, element.contentEnd);
}

// True when the text can be a prefix: it holds no colon, and begins as a name begins (an element "<?x:title>" or
// "<!x:title>" would be no element at all).
bool isPrefix(const std::string& text)
{
    if (text.empty() || text.find(':') != std::string::npos)
        return false;
    const auto first = static_cast<unsigned char>(text[0]);
    return std::isalpha(first) || first == '_' || first >= 0x80;
}

// The prefix the root binds the Dublin Core namespace to (empty: the default namespace), or nothing.
std::optional<std::string> dublinCorePrefix(const XmlTag& root)
{
    for (const auto& [name, value] : root.attributes) {
        if (value != DublinCore)
            continue;
        if (name == "xmlns")
            return std::string();
        if (name.rfind("xmlns:", 0) == 0 && isPrefix(name.substr(6)))
            return name.substr(6);
    }
    return std::nullopt;
}

// "dc", unless the root or one of its children uses that prefix already: declaring it on the root would give an
// element that names it without declaring it the Dublin Core namespace, and make it a property.
std::string freePrefix(const XmlOutline& outline)
{
    const XmlTag& root = outline.root.start;
    for (int n = 0;; ++n) {
        std::string prefix = n == 0 ? "dc" : "dc" + std::to_string(n);
        const bool childUses =
            std::any_of(outline.children.begin(), outline.children.end(),
                        [&](const XmlElement& child) { return XmlPrefix(child.start.name) == prefix; });
        if (!XmlNamespaceDeclared(root, prefix) && XmlPrefix(root.name) != prefix && !childUses)
            return prefix;
    }
}

} // namespace

DocumentPropertyValues ReadCoreProperties(const std::string& xml)
{
    const XmlOutline outline = coreOutline(xml);
    DocumentPropertyValues values;
    for (const CoreProperty& property : Properties) {
        const auto found = std::find_if(outline.children.begin(), outline.children.end(), [&](const XmlElement& c) {
            return isDublinCore(c, outline.root.start, property.element);
        });
        if (found != outline.children.end())
            values.*property.value = textOf(xml, *found);
    }
    return values;
}

std::string WithCoreProperties(const std::string& xml, const DocumentPropertyValues& values)
{
    const XmlOutline outline = coreOutline(xml);
    const XmlTag& root = outline.root.start;
    std::vector<std::pair<const XmlElement*, std::string>> changed; // element, its new text
    std::vector<const CoreProperty*> missing;
    for (const CoreProperty& property : Properties) {
        const std::string& value = values.*property.value;
        bool found = false;
        for (const XmlElement& child : outline.children) {
            if (!isDublinCore(child, root, property.element))
                continue;
            found = true; // a property written twice gets the value in both places
            if (textOf(xml, child) != value)
                changed.emplace_back(&child, value);
        }
        if (!found && !value.empty())
            missing.push_back(&property);
    }

    // From the end of the text backwards, so that the offsets of the changes not yet made stay valid.
    std::sort(changed.begin(), changed.end(),
              [](const auto& a, const auto& b) { return a.first->start.begin > b.first->start.begin; });
    std::string out = xml;
    for (const auto& [element, value] : changed) {
        if (element->start.selfClosing)
            out.replace(element->start.end - 2, 2, ">" + EscapeXml(value) + "</" + element->start.name + ">");
        else
            out.replace(element->contentBegin, element->contentEnd - element->contentBegin, EscapeXml(value));
    }
    if (missing.empty())
        return out;

    const auto declared = dublinCorePrefix(root);
    const std::string prefix = declared ? *declared : freePrefix(outline);
    std::string added;
    for (const CoreProperty* property : missing) {
        const std::string name = prefix.empty() ? property->element : prefix + ":" + property->element;
        added += "<" + name + ">" + EscapeXml(values.*property->value) + "</" + name + ">";
    }
    out = WithLastChildren(out, added);
    if (!declared)
        out.insert(root.nameEnd, " xmlns:" + prefix + "=\"" + DublinCore + "\"");
    return out;
}

std::string NewCoreProperties(const DocumentPropertyValues& values)
{
    static const std::string empty =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "</cp:coreProperties>";
    return WithCoreProperties(empty, values);
}

} // namespace zarododi::formats
