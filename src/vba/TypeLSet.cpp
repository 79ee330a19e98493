/*
 * Replaces an LSet between two variables of the module's Types by assignments of the target's
 * members, written in place on the same line. The Types are collected first; then the two names of
 * an LSet are resolved through the declarations that count at its line. Equal layouts are copied
 * member by member, while others go through a string that stands for the source's memory image, or
 * raise Error when they cannot. The functions that string needs are appended only after the scan,
 * because procedure bounds and line indexes taken at its start must hold until its end.
 */
#include "vba/TypeLSet.h"

#include "core/Error.h"
#include "core/PathRules.h"
#include "vba/VbaSourceText.h"

#include <algorithm>
#include <map>

namespace zarododi::vba {

namespace {

// One line of a Type block, reduced to what decides whether and how it can be copied. The order of
// the members in their vector is their order in the image.
struct Member
{
    std::string name;
    std::string type;      // as declared: "Long", "String"
    std::size_t chars = 0; // of a fixed-length String ("String * 2")
    bool array = false;
};

// The Types the module declares (its own and the copies of other modules'), by name in lower case.
std::map<std::string, std::vector<Member>> typesOf(const std::vector<std::string>& lines)
{
    std::map<std::string, std::vector<Member>> types;
    // Points into the map while a Type block is open and is null between blocks. Inserting other
    // keys into a std::map does not move its values, so the pointer holds.
    std::vector<Member>* current = nullptr;
    for (const std::string& line : lines) {
        const std::vector<Token> all = LexLine(line);
        std::vector<Token> tokens;
        for (const Token& token : all)
            if (token.kind != TokenKind::Comment)
                tokens.push_back(token);
        if (tokens.empty())
            continue;
        std::size_t t = IsWord(tokens[0], "Public") || IsWord(tokens[0], "Private") ? 1 : 0;
        if (current == nullptr) {
            if (t + 1 < tokens.size() && IsWord(tokens[t], "Type") && tokens[t + 1].kind == TokenKind::Word)
                current = &types[AsciiLowerCase(tokens[t + 1].text)];
            continue;
        }
        if (IsWord(tokens[0], "End")) {
            current = nullptr;
            continue;
        }
        Member member{tokens[0].text, {}, 0, tokens.size() > 1 && IsSymbol(tokens[1], "(")};
        const auto as = std::find_if(tokens.begin(), tokens.end(), [](const Token& k) { return IsWord(k, "As"); });
        if (as != tokens.end() && as + 1 != tokens.end())
            member.type = (as + 1)->text;
        // In "code As String * 2" the length is the third token after As. Without the "*" chars
        // stays 0, which marks a String of no fixed length.
        if (as != tokens.end() && as + 3 < tokens.end() && IsSymbol(*(as + 2), "*"))
            member.chars = static_cast<std::size_t>(std::stoul((as + 3)->text));
        current->push_back(member);
    }
    return types;
}

// The characters of a member in the image (two bytes each), or 0 when it cannot be in one.
std::size_t imageChars(const Member& member)
{
    // A 0 makes the caller refuse the whole LSet; it does not mean a member of no width.
    if (member.array)
        return 0;
    const std::string type = AsciiLowerCase(member.type);
    // A character of the image carries 16 bits, so an Integer or Boolean takes one and a Long two.
    if (type == "integer" || type == "boolean")
        return 1;
    if (type == "long")
        return 2;
    if (type == "string" && member.chars > 0)
        return member.chars;
    return 0;
}

// Members pair up by position and their names may differ, since each side is written with its own.
// A type that has no place in an image, such as Double, still passes here when both sides declare
// it.
bool sameLayout(const std::vector<Member>& a, const std::vector<Member>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Member& x, const Member& y) {
               return !x.array && !y.array && SameTextIgnoringCase(x.type, y.type) && x.chars == y.chars;
           });
}

const char* const ImageFunctions =
    "Private Function ZzLSetImageOf(ByVal zzValue As Variant, ByVal zzChars As Long) As String\n"
    "    Select Case zzChars\n"
    "    Case 1\n"
    "        ZzLSetImageOf = ChrW(CLng(zzValue) And &HFFFF&)\n"
    "    Case 2\n"
    "        ZzLSetImageOf = ChrW(CLng(zzValue) And &HFFFF&) & ChrW(((CLng(zzValue) And &HFFFF0000) \\ &H10000) And "
    "&HFFFF&)\n"
    "    End Select\n"
    "End Function\n"
    "Private Function ZzLSetImageRead(ByVal zzImage As String, ByVal zzAt As Long, ByVal zzChars As Long) As Long\n"
    "    Dim zzLow As Long, zzHigh As Long\n"
    "    zzLow = AscW(Mid$(zzImage, zzAt, 1)) And &HFFFF&\n"
    "    If zzChars = 1 Then\n"
    "        If zzLow >= &H8000& Then zzLow = zzLow - &H10000\n"
    "        ZzLSetImageRead = zzLow\n"
    "        Exit Function\n"
    "    End If\n"
    "    zzHigh = AscW(Mid$(zzImage, zzAt + 1, 1)) And &HFFFF&\n"
    "    If zzHigh >= &H8000& Then zzHigh = zzHigh - &H10000\n"
    "    ZzLSetImageRead = zzHigh * &H10000 Or zzLow\n"
    "End Function\n";

} // namespace

void AssignMembersForTypeLSet(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes)
{
    const std::map<std::string, std::vector<Member>> types = typesOf(lines);
    if (types.empty())
        return;
    // the variables of those Types the module declares: "Dim st As TwoCharTemplate", "ByRef lt As LongTemplate", in
    // the procedure of the LSet or outside procedures
    const std::vector<VbaProcedure> procedures = FindProcedures(lines);
    // Maps variable to Type, both in lower case, as seen from one line: declarations outside
    // procedures plus those of the procedure around it.
    auto variablesAt = [&](std::size_t line) {
        std::map<std::string, std::string> variables;
        const auto within = std::find_if(procedures.begin(), procedures.end(), [&](const VbaProcedure& p) {
            return p.firstLine <= line && line <= p.lastLine;
        });
        // Lines are read from the top, so a procedure's own declaration replaces one of the same
        // name from the head of the module.
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const bool outside = std::none_of(procedures.begin(), procedures.end(), [&](const VbaProcedure& p) {
                return p.firstLine <= n && n <= p.lastLine;
            });
            const bool inProcedure = within != procedures.end() && within->firstLine <= n && n <= within->lastLine;
            if (!outside && !inProcedure)
                continue;
            const std::vector<Token> tokens = LexLine(lines[n]);
            // The name must stand right before As. In "a(3) As T" a ")" stands there, so arrays
            // are not taken as variables of the Type.
            for (std::size_t t = 0; t + 2 < tokens.size(); ++t)
                if (tokens[t].kind == TokenKind::Word && IsWord(tokens[t + 1], "As") &&
                    types.count(AsciiLowerCase(tokens[t + 2].text)) > 0)
                    variables[AsciiLowerCase(tokens[t].text)] = AsciiLowerCase(tokens[t + 2].text);
        }
        return variables;
    };
    bool imageUsed = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<Token> tokens = LexLine(lines[n]);
        // Goes from right to left, so that replacing one LSet leaves the token positions of those
        // before it on the line valid.
        for (std::size_t t = tokens.size(); t-- > 0;) {
            // LSet name = name, a whole statement
            if (!IsWord(tokens[t], "LSet") || t + 3 >= tokens.size() || tokens[t + 1].kind != TokenKind::Word ||
                !IsSymbol(tokens[t + 2], "=") || tokens[t + 3].kind != TokenKind::Word)
                continue;
            // The source must be a bare name: in "LSet a = b.c" or "LSet a = b & c" something else
            // follows it. Else ends the statement inside a single-line If.
            const bool ends = t + 4 == tokens.size() || tokens[t + 4].kind == TokenKind::Separator ||
                              tokens[t + 4].kind == TokenKind::Comment || IsWord(tokens[t + 4], "Else");
            const std::map<std::string, std::string> variables = variablesAt(n);
            const auto target = variables.find(AsciiLowerCase(tokens[t + 1].text));
            const auto source = variables.find(AsciiLowerCase(tokens[t + 3].text));
            // An LSet of other variables, such as one that pads a String, is left as it is.
            if (!ends || target == variables.end() || source == variables.end())
                continue;
            const std::vector<Member>& to = types.at(target->second);
            const std::vector<Member>& from = types.at(source->second);
            const std::string& a = tokens[t + 1].text;
            const std::string& b = tokens[t + 3].text;
            std::string assignments;
            // The assignments are joined with colons, so they stay on one line and, after a Then,
            // all remain under its condition.
            if (sameLayout(to, from)) {
                for (std::size_t m = 0; m < to.size(); ++m)
                    assignments += (m == 0 ? "" : ": ") + a + "." + to[m].name + " = " + b + "." + from[m].name;
            } else {
                std::size_t toChars = 0;
                std::size_t fromChars = 0;
                bool imageable = true;
                // A single member that has no place in the image rules out the copy, even if the
                // sums agree.
                for (const Member& m : to) {
                    imageable = imageable && imageChars(m) > 0;
                    toChars += imageChars(m);
                }
                for (const Member& m : from) {
                    imageable = imageable && imageChars(m) > 0;
                    fromChars += imageChars(m);
                }
                if (!imageable || toChars != fromChars)
                    throw Error("Line " + std::to_string(n + 1) + ": LSet " + a + " = " + b +
                                " copies the memory image of one Type into another, which the LibreOffice engine "
                                "does only for Types of the same members or of Integer, Boolean, Long and "
                                "fixed-length String members of the same size");
                // One expression that concatenates the source's members. Strings are padded and
                // cut to their declared length, as a shorter value would shift the members after
                // it.
                std::string image;
                for (const Member& m : from)
                    image += (image.empty() ? "" : " & ") +
                             (AsciiLowerCase(m.type) == "string"
                                  ? "Left$(" + b + "." + m.name + " & Space$(" + std::to_string(m.chars) + "), " +
                                        std::to_string(m.chars) + ")"
                                  : "ZzLSetImageOf(" + b + "." + m.name + ", " + std::to_string(imageChars(m)) + ")");
                // Mid$ counts from 1. For target members Integer, Long and String * 2 the offsets
                // are 1, 2 and 4.
                std::size_t at = 1;
                for (const Member& m : to) {
                    const std::string chars = std::to_string(imageChars(m));
                    // The whole image expression is repeated for each member. Earlier assignments
                    // cannot disturb it: target and source have different Types here, so they are
                    // different variables.
                    assignments += (assignments.empty() ? "" : ": ") + a + "." + m.name + " = " +
                                   (AsciiLowerCase(m.type) == "string"
                                        ? "Mid$(" + image + ", " + std::to_string(at) + ", " + chars + ")"
                                        : "ZzLSetImageRead(" + image + ", " + std::to_string(at) + ", " + chars + ")");
                    at += imageChars(m);
                }
                imageUsed = true;
            }
            // Replaces from LSet to the end of the source's name; a comment, Else or further
            // statement after it stays.
            lines[n].replace(tokens[t].position, tokens[t + 3].end() - tokens[t].position, assignments);
            notes.push_back({static_cast<int>(n) + 1, "LSet of a Type written as assignments of its members"});
        }
    }
    // Added once however many LSets use them, and after the loop, which would otherwise scan these
    // lines too.
    if (imageUsed)
        for (const std::string& line : SplitLines(ImageFunctions))
            lines.push_back(line);
}

} // namespace zarododi::vba
