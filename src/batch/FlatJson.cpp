#include "batch/FlatJson.h"

#include "core/Error.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace zarododi {

namespace {

void appendUtf8(std::string& text, unsigned code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class JsonObjectReader
{
public:
    explicit JsonObjectReader(const std::string& text) : text_(text) {}

    std::map<std::string, std::string> read()
    {
        std::map<std::string, std::string> fields;
        expect('{');
        if (peek() == '}') {
            ++pos_;
        } else {
            for (;;) {
                std::string name = string();
                expect(':');
                fields[name] = value();
                const char next = peek();
                ++pos_;
                if (next == '}')
                    break;
                if (next != ',')
                    fail("',' or '}' expected");
            }
        }
        if (peek() != '\0')
            fail("text after the object");
        return fields;
    }

private:
    [[noreturn]] void fail(const std::string& why) const { throw Error(why); }

    char peek()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    void expect(char c)
    {
        if (peek() != c)
            fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    unsigned hex4()
    {
        if (pos_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned code = 0;
        auto [end, error] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
        if (error != std::errc() || end != text_.data() + pos_ + 4)
            fail("bad \\u escape");
        pos_ += 4;
        return code;
    }

    std::string string()
    {
        expect('"');
        std::string value;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c != '\\') {
                value += c;
                continue;
            }
            if (pos_ >= text_.size())
                break;
            c = text_[pos_++];
            switch (c) {
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            case 'b':
                value += '\b';
                break;
            case 'f':
                value += '\f';
                break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00 && text_.compare(pos_, 2, "\\u") == 0) {
                    pos_ += 2;
                    const unsigned low = hex4();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(value, code);
                break;
            }
            default:
                value += c; // \" \\ \/
            }
        }
        if (pos_ >= text_.size())
            fail("unterminated string");
        ++pos_;
        return value;
    }

    std::string value()
    {
        const char c = peek();
        if (c == '"')
            return string();
        for (const auto& [word, meaning] : {std::pair{"true", "1"}, {"false", "0"}, {"null", ""}}) {
            if (text_.compare(pos_, std::char_traits<char>::length(word), word) == 0) {
                pos_ += std::char_traits<char>::length(word);
                return meaning;
            }
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                       std::string_view("+-.eE").find(text_[pos_]) != std::string_view::npos))
            ++pos_;
        if (pos_ == start)
            fail("a value expected");
        return text_.substr(start, pos_ - start);
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

} // namespace

std::string JsonString(const std::string& value)
{
    std::string text = "\"";
    for (unsigned char c : value) {
        switch (c) {
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text += escaped;
            } else {
                text += static_cast<char>(c);
            }
        }
    }
    return text + "\"";
}

std::map<std::string, std::string> ReadFlatJsonObject(const std::string& text)
{
    return JsonObjectReader(text).read();
}

} // namespace zarododi
