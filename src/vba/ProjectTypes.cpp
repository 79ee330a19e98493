#include "vba/ProjectTypes.h"

#include "core/PathRules.h"
#include "vba/VbaLexer.h"

#include <algorithm>
#include <map>

namespace zarododi::vba {

namespace {

// The code tokens of a lexed line: no comment, no continuation.
std::vector<Token> codeTokens(const LexedLine& line)
{
    std::vector<Token> tokens;
    for (const Token& token : line.tokens)
        if (token.kind != TokenKind::Comment && token.kind != TokenKind::Continuation)
            tokens.push_back(token);
    return tokens;
}

// The name of the Type a line's tokens begin to declare ("Public Type X", "Private Type X", "Type X"), and in
// `isPrivate` whether it is private; empty when the line declares none.
std::string typeDeclared(const std::vector<Token>& tokens, bool& isPrivate)
{
    std::size_t t = 0;
    isPrivate = !tokens.empty() && IsWord(tokens[0], "Private");
    if (!tokens.empty() && (IsWord(tokens[0], "Public") || IsWord(tokens[0], "Global") || isPrivate))
        ++t;
    if (t + 1 < tokens.size() && IsWord(tokens[t], "Type") && tokens[t + 1].kind == TokenKind::Word)
        return tokens[t + 1].text;
    return {};
}

bool endsType(const std::vector<Token>& tokens)
{
    return tokens.size() >= 2 && IsWord(tokens[0], "End") && IsWord(tokens[1], "Type");
}

// Every Type a module's lines declare, private ones too: a module's own Type hides another module's of that name.
std::vector<ProjectType> typesDeclared(const std::string& module, const std::vector<std::string>& lines,
                                       bool publicOnly)
{
    std::vector<ProjectType> types;
    const std::vector<LexedLine> lexed = LexLines(lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lexed[n].directive)
            continue;
        bool isPrivate = false;
        const std::string name = typeDeclared(codeTokens(lexed[n]), isPrivate);
        if (name.empty())
            continue;
        ProjectType type{module, name, {"Private Type " + name}, isPrivate};
        for (++n; n < lines.size() && !endsType(codeTokens(lexed[n])); ++n)
            if (!lexed[n].directive)
                type.lines.push_back(lines[n]);
        type.lines.push_back("End Type");
        if (!publicOnly || !isPrivate)
            types.push_back(std::move(type));
    }
    return types;
}

// Which of the lines declare a Type of the module: from "Type" to "End Type" (directive lines between them not).
std::vector<bool> ownTypeLines(const std::vector<std::string>& lines)
{
    std::vector<bool> inType(lines.size(), false);
    const std::vector<LexedLine> lexed = LexLines(lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        bool isPrivate = false;
        if (lexed[n].directive || typeDeclared(codeTokens(lexed[n]), isPrivate).empty())
            continue;
        for (; n < lines.size(); ++n) {
            if (lexed[n].directive)
                continue;
            inType[n] = true;
            if (endsType(codeTokens(lexed[n])))
                break;
        }
    }
    return inType;
}

// A type a line names after "As", qualified by its module or not.
struct TypeReference
{
    std::size_t line = 0;
    std::size_t qualifierStart = 0; // where "Module." starts, when it is written
    std::size_t nameStart = 0;
    std::string module; // empty when not qualified
    std::string name;
    bool ofArray = false; // "Items() As Type", "Pair(0 To 1) As Type"
};

std::vector<TypeReference> typeReferences(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& modules)
{
    std::vector<TypeReference> references;
    const std::vector<LexedLine> lexed = LexLines(lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lexed[n].directive)
            continue;
        const std::vector<Token> tokens = codeTokens(lexed[n]);
        for (std::size_t t = 0; t + 1 < tokens.size(); ++t) {
            if (!IsWord(tokens[t], "As") || tokens[t + 1].kind != TokenKind::Word)
                continue;
            const Token& first = tokens[t + 1];
            const bool ofArray = t > 0 && IsSymbol(tokens[t - 1], ")");
            const bool qualified = t + 3 < tokens.size() && IsSymbol(tokens[t + 2], ".") &&
                                   tokens[t + 3].kind == TokenKind::Word &&
                                   std::any_of(modules.begin(), modules.end(),
                                               [&](const std::string& m) { return IsWord(first, m.c_str()); });
            if (qualified)
                references.push_back(
                    {n, first.position, tokens[t + 3].position, first.text, tokens[t + 3].text, ofArray});
            else
                references.push_back({n, first.position, first.position, {}, first.text, ofArray});
        }
    }
    return references;
}

// The Type a reference names; a private Type only when named in `privateIn`, the module that declares it.
const ProjectType* findType(const std::vector<ProjectType>& types, const TypeReference& reference,
                            const std::string& privateIn = {})
{
    const auto found = std::find_if(types.begin(), types.end(), [&](const ProjectType& type) {
        return SameTextIgnoringCase(type.name, reference.name) &&
               (reference.module.empty() || SameTextIgnoringCase(type.module, reference.module)) &&
               (!type.isPrivate || SameTextIgnoringCase(type.module, privateIn));
    });
    return found == types.end() ? nullptr : &*found;
}

} // namespace

std::vector<ProjectType> PublicTypesOf(const std::string& module, const std::string& source)
{
    return typesDeclared(module, SplitLines(source), true);
}

std::vector<ProjectType> TypesOf(const std::string& module, const std::string& source)
{
    return typesDeclared(module, SplitLines(source), false);
}

void CopyTypesOfOtherModules(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes,
                             const ProjectConstants& project)
{
    if (project.types.empty())
        return;
    const std::vector<ProjectType> own = typesDeclared({}, lines, false);
    // the module's own lines, then the lines of each copy: a copy names the Types of its members
    std::vector<std::string> reading = lines;
    std::vector<const ProjectType*> copies;
    std::vector<std::string> copyNames;
    std::vector<std::size_t> copyStarts;
    std::vector<std::vector<std::size_t>> copyNeeds; // the copies each copy's members (not arrays) are of
    std::vector<bool> memberOf;                      // a copy is the Type of a member (not an array) of a Type
    std::vector<bool> arrayOf;                       // a copy is the Type of an array member of a Type
    std::vector<std::pair<TypeReference, std::size_t>> members; // members (not arrays) of Types and their copies
    const std::vector<bool> inOwnType = ownTypeLines(lines);
    std::map<std::size_t, std::vector<std::pair<TypeReference, std::string>>> renames;
    for (std::size_t scanned = 0; scanned < reading.size();) {
        const std::vector<std::string> part(reading.begin() + static_cast<std::ptrdiff_t>(scanned), reading.end());
        const std::size_t partStart = scanned;
        scanned = reading.size();
        for (TypeReference reference : typeReferences(part, project.modules)) {
            reference.line += partStart;
            // in a copy, an unqualified name is first a Type of the module that declares the copied Type
            const std::size_t inside = static_cast<std::size_t>(
                std::upper_bound(copyStarts.begin(), copyStarts.end(), reference.line) - copyStarts.begin());
            const ProjectType* within = inside == 0 ? nullptr : copies[inside - 1];
            // a Type the module declares itself is its own
            if (within == nullptr && reference.module.empty() && findType(own, reference) != nullptr)
                continue;
            const ProjectType* type = nullptr;
            if (within != nullptr && reference.module.empty())
                type = findType(project.types, {0, 0, 0, within->module, reference.name}, within->module);
            if (type == nullptr)
                type = findType(project.types, reference);
            if (type == nullptr)
                continue;
            auto copy = std::find(copies.begin(), copies.end(), type);
            if (copy == copies.end()) {
                // a copy keeps the Type's name (the office takes an array of a Type only for one of the same name)
                // unless the module has a Type of that name already
                const bool taken = findType(own, {0, 0, 0, {}, type->name}) != nullptr ||
                                   std::any_of(copyNames.begin(), copyNames.end(), [&](const std::string& name) {
                                       return SameTextIgnoringCase(name, type->name);
                                   });
                copies.push_back(type);
                copyNames.push_back(taken ? "Zz" + type->module + "_" + type->name : type->name);
                copyStarts.push_back(reading.size());
                copyNeeds.emplace_back();
                memberOf.push_back(false);
                arrayOf.push_back(false);
                reading.push_back("Private Type " + copyNames.back());
                reading.insert(reading.end(), type->lines.begin() + 1, type->lines.end());
                copy = copies.end() - 1;
            }
            const std::string& name = copyNames[static_cast<std::size_t>(copy - copies.begin())];
            const std::size_t c = static_cast<std::size_t>(copy - copies.begin());
            const bool ofMember = within != nullptr || inOwnType[reference.line];
            if (ofMember && !reference.ofArray)
                members.push_back({reference, c});
            else if (!reference.module.empty() || name != reference.name)
                renames[reference.line].push_back({reference, name});
            if (ofMember) {
                (reference.ofArray ? arrayOf : memberOf)[c] = true;
                if (within != nullptr && !reference.ofArray)
                    copyNeeds[inside - 1].push_back(c);
            }
        }
    }
    // A Type both members and arrays are of is copied twice: under its name, which the arrays need declared after
    // them, and as ZzMember_Module_Type, which the members need declared before them.
    const std::size_t copied = copies.size();
    for (std::size_t c = 0; c < copied; ++c) {
        if (!memberOf[c] || !arrayOf[c])
            continue;
        const std::size_t end = c + 1 < copyStarts.size() ? copyStarts[c + 1] : reading.size();
        std::vector<std::string> twin(reading.begin() + static_cast<std::ptrdiff_t>(copyStarts[c]) + 1,
                                      reading.begin() + static_cast<std::ptrdiff_t>(end));
        copyNames.push_back("ZzMember_" + copies[c]->module + "_" + copies[c]->name);
        copies.push_back(copies[c]);
        copyNeeds.push_back(copyNeeds[c]);
        memberOf.push_back(true);
        arrayOf.push_back(false);
        memberOf[c] = false;
        copyStarts.push_back(reading.size());
        reading.push_back("Private Type " + copyNames.back());
        reading.insert(reading.end(), twin.begin(), twin.end());
        for (auto& need : copyNeeds)
            std::replace(need.begin(), need.end(), c, copies.size() - 1);
        for (auto& [reference, of] : members)
            if (of == c)
                of = copies.size() - 1;
    }
    for (const auto& [reference, c] : members)
        if (!reference.module.empty() || copyNames[c] != reference.name)
            renames[reference.line].push_back({reference, copyNames[c]});
    if (copies.empty() && renames.empty())
        return;
    // "As Module.Type" as "As Type", or as "As ZzModule_Type" where the module has another Type of that name
    for (auto& [line, references] : renames) {
        std::sort(references.begin(), references.end(),
                  [](const auto& a, const auto& b) { return a.first.qualifierStart > b.first.qualifierStart; });
        for (const auto& [reference, name] : references)
            reading[line].replace(reference.qualifierStart,
                                  reference.nameStart + reference.name.size() - reference.qualifierStart, name);
        if (line < lines.size())
            notes.push_back({static_cast<int>(line) + 1, "a Type of another module named as the module's copy"});
    }
    const std::size_t lineCount = lines.size();
    lines.assign(reading.begin(), reading.begin() + static_cast<std::ptrdiff_t>(lineCount));
    if (copies.empty())
        return;
    // A member of a Type takes the office's Type of that name declared before it in the module, and an array
    // member takes one declared after it, by its name, when the array is assigned (so that the array of another
    // module's Type it is given is of the same Type). So the copies that a member is of go after the last line,
    // each after those of its members; then the module's own Types, whose lines are left empty where they were (no
    // statement runs there, so no line number that a run reports changes); then the copies only arrays are of.
    std::vector<bool> placed(copies.size(), false);
    std::vector<std::string> added;
    auto place = [&](auto& self, std::size_t c) -> void {
        if (placed[c])
            return;
        placed[c] = true;
        for (const std::size_t need : copyNeeds[c])
            self(self, need);
        const std::size_t end = c + 1 < copyStarts.size() ? copyStarts[c + 1] : reading.size();
        added.insert(added.end(), reading.begin() + static_cast<std::ptrdiff_t>(copyStarts[c]),
                     reading.begin() + static_cast<std::ptrdiff_t>(end));
    };
    auto late = [&](std::size_t c) { return arrayOf[c] && !memberOf[c]; };
    for (std::size_t c = 0; c < copies.size(); ++c)
        if (!late(c))
            place(place, c);
    for (std::size_t n = 0; n < lineCount; ++n)
        if (inOwnType[n]) {
            added.push_back(lines[n]);
            lines[n].clear();
        }
    for (std::size_t c = 0; c < copies.size(); ++c)
        place(place, c);
    lines.insert(lines.end(), added.begin(), added.end());
    notes.push_back({static_cast<int>(lineCount), "the Types of other modules it uses copied after its last line"});
}

} // namespace zarododi::vba
