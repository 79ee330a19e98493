/*
 * Judges from a formula's text alone whether its result may be TRUE or FALSE, by looking for
 * comparison signs and logical function names outside quotes.
 */
#include "engines/libreoffice/FormulaTruthValue.h"

#include <cctype>

namespace zarododi::lo {

bool MayGiveTruthValue(const std::string& formula)
{
    std::string text;
    bool quoted = false;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        const char c = formula[i];
        // A doubled quote inside a string flips the flag twice, so the text after it still counts
        // as quoted.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // A comparison anywhere after the leading "=".
    if (text.find_first_of("<>=", text.empty() || text[0] != '=' ? 0 : 1) != std::string::npos)
        return true;
    // A word counts only where a name starts: "=OR(A1)" matches, while the "OR(" in "=FLOOR(A1)"
    // follows a letter and is passed over.
    for (const char* word : {"TRUE", "FALSE", "AND(", "OR(", "NOT(", "XOR(", "IS", "EXACT("})
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            if (at == 0 ||
                !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_' || text[at - 1] == '.'))
                return true;
    return false;
}

} // namespace zarododi::lo
