/*
 * Looks up and adds entries in the two XML parts that tie a package together. Each function
 * outlines the XML and walks the root's children by local name, so the prefix in use does not
 * matter. Additions go in as the root's last child, built as text with the root's own prefix and
 * escaped values.
 */
#include "formats/PackageParts.h"
#include "core/PathRules.h"
#include "formats/XmlMarkup.h"

#include <set>

namespace zarododi::formats {

namespace {

// The name of an element the root could hold next to its own: with the root's prefix.
std::string siblingName(const XmlTag& root, const std::string& localName)
{
    // With a root named "x:Types" and "Override" this gives "x:Override", which keeps the new
    // element in the root's namespace.
    const std::string prefix = XmlPrefix(root.name);
    return prefix.empty() ? localName : prefix + ":" + localName;
}

// A relationship target as a part name: the package relationships resolve against the package root.
std::string partName(std::string target)
{
    // Both "/docProps/core.xml" and "./docProps/core.xml" become "docProps/core.xml", the form of
    // the zip member names.
    while (target.rfind("./", 0) == 0)
        target.erase(0, 2);
    if (!target.empty() && target[0] == '/')
        target.erase(0, 1);
    return target;
}

} // namespace

std::optional<std::string> PackageRelationshipTarget(const std::string& rels, const std::string& type)
{
    for (const XmlElement& child : OutlineXml(rels).children) {
        // A missing attribute equals no string: without Type the child is skipped, without
        // TargetMode it counts as internal. The first match that has a Target wins.
        if (XmlLocalName(child.start.name) != "Relationship" || XmlAttribute(child.start, "Type") != type ||
            XmlAttribute(child.start, "TargetMode") == "External")
            continue;
        if (const auto target = XmlAttribute(child.start, "Target"))
            return partName(*target);
    }
    return std::nullopt;
}

std::string WithPackageRelationship(const std::string& rels, const std::string& type, const std::string& part)
{
    const XmlOutline outline = OutlineXml(rels);
    std::set<std::string> ids;
    for (const XmlElement& child : outline.children)
        if (const auto id = XmlAttribute(child.start, "Id"))
            ids.insert(*id);
    std::string id;
    // The empty id makes the loop run at least once. With rId1 and rId3 taken it tries rId1, then
    // settles on rId2.
    for (int n = 1; id.empty() || ids.count(id); ++n)
        id = "rId" + std::to_string(n);
    return WithLastChildren(rels, "<" + siblingName(outline.root.start, "Relationship") + " Id=\"" + id + "\" Type=\"" +
                                      EscapeXml(type) + "\" Target=\"" + EscapeXml(part) + "\"/>");
}

std::string WithContentTypeOverride(const std::string& types, const std::string& part, const std::string& contentType)
{
    const XmlOutline outline = OutlineXml(types);
    for (const XmlElement& child : outline.children) {
        const auto named = XmlAttribute(child.start, "PartName");
        // PartName carries a leading "/" that part names here lack, so it is added for the
        // comparison. Default elements, which go by extension, do not count.
        if (XmlLocalName(child.start.name) == "Override" && named && SameTextIgnoringCase(*named, "/" + part))
            return types;
    }
    return WithLastChildren(types, "<" + siblingName(outline.root.start, "Override") + " PartName=\"/" +
                                       EscapeXml(part) + "\" ContentType=\"" + EscapeXml(contentType) + "\"/>");
}

} // namespace zarododi::formats
