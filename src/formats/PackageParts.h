#pragma once

// What an Office Open XML package says about its parts: the package relationships (_rels/.rels) that point to
// them and the content types ([Content_Types].xml) given to them. Part names are written here without their
// leading "/", as the zip member names. Raises VbaFormatError when the XML is not well-formed.

#include <optional>
#include <string>

namespace zarododi::formats {

// The part a package relationship of this type targets, or nothing when there is none.
std::optional<std::string> PackageRelationshipTarget(const std::string& rels, const std::string& type);

// The relationships with one of this type to the part added, under an Id none of them has.
std::string WithPackageRelationship(const std::string& rels, const std::string& type, const std::string& part);

// The content types with an Override giving the part this content type; as they are when some Override already
// names the part (letter case ignored, as in part names).
std::string WithContentTypeOverride(const std::string& types, const std::string& part, const std::string& contentType);

} // namespace zarododi::formats
