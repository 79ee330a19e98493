#include "batch/FlatJson.h"

#include "core/Error.h"

#include <nlohmann/json.hpp>

namespace zarododi {

namespace {

// Bytes that are no UTF-8 (a file name of another encoding) have no place in JSON. A report writes them as they
// are; reading such a line, each stands in for the parser as a code point of the last private use plane, and
// is turned back into its byte in the values read (so such a line cannot also hold those code points themselves).
constexpr std::uint32_t StandInBase = 0x10FF00;

// The length of the UTF-8 sequence at i, or 0 when it is not a whole, shortest, valid sequence.
std::size_t utf8SequenceAt(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

bool isUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string standInFor(unsigned char byte)
{
    const std::uint32_t code = StandInBase + byte;
    return {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

std::string withStandIns(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
            out += standInFor(static_cast<unsigned char>(text[i++]));
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string withoutStandIns(const std::string& text)
{
    // U+10FF00 + b is F4 8F, then BC to BF carrying the byte's two high bits, then a byte carrying its six low ones.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (i + 3 < text.size() && byte(i) == 0xF4 && byte(i + 1) == 0x8F && byte(i + 2) >= 0xBC &&
            byte(i + 2) <= 0xBF && (byte(i + 3) & 0xC0) == 0x80) {
            out += static_cast<char>(((byte(i + 2) & 0x03) << 6) | (byte(i + 3) & 0x3F));
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

std::string JsonString(const std::string& value)
{
    if (isUtf8(value))
        return nlohmann::json(value).dump();
    // Not UTF-8: escaped by the same rules, its bytes left as they are.
    std::string text;
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t length = utf8SequenceAt(value, i);
        if (length == 0) {
            text += value[i++];
            continue;
        }
        const std::string escaped = nlohmann::json(value.substr(i, length)).dump();
        text.append(escaped, 1, escaped.size() - 2);
        i += length;
    }
    return "\"" + text + "\"";
}

std::map<std::string, std::string> ReadFlatJsonObject(const std::string& text)
{
    const bool standIns = !isUtf8(text);
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(standIns ? withStandIns(text) : text);
    } catch (const nlohmann::json::exception& e) { // not JSON, or a number beyond any the parser holds
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without the tag.
        const std::string what = e.what();
        const auto tagEnd = what.find("] ");
        throw Error(tagEnd == std::string::npos ? what : what.substr(tagEnd + 2));
    }
    if (!object.is_object())
        throw Error("a JSON object expected");
    const auto original = [&](const std::string& read) { return standIns ? withoutStandIns(read) : read; };
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : object.items()) {
        std::string& field = fields[original(name)];
        if (value.is_string())
            field = original(value.get<std::string>());
        else if (value.is_boolean())
            field = value.get<bool>() ? "1" : "0";
        else if (value.is_number())
            field = value.dump();
        else if (!value.is_null())
            throw Error("the value of \"" + original(name) + "\" is not a string, number, true, false or null");
    }
    return fields;
}

} // namespace zarododi
