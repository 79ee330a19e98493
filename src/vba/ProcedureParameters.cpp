/*
 * Reads procedure headers out of a module's logical statements, so a header continued over several
 * lines is seen whole. Each one yields a ProcedureParameters whose parameter order is that of the
 * declaration, which lets callers use an index as a position.
 */
#include "vba/ProcedureParameters.h"

#include "vba/VbaLexer.h"

#include <algorithm>
#include <initializer_list>

namespace zarododi::vba {

std::vector<ProcedureParameters> ProceduresDeclaredIn(const std::vector<std::string>& lines, const std::string& module)
{
    std::vector<ProcedureParameters> procedures;
    for (const Statement& statement : LogicalStatements(lines)) {
        std::size_t t = 0;
        bool isPrivate = false;
        while (t < statement.size() && IsAnyWord(statement[t], {"Public", "Private", "Friend", "Static"})) {
            isPrivate = isPrivate || IsWord(statement[t], "Private");
            ++t;
        }
        // "End Sub", "Exit Function" and Declare statements drop out here, because their first
        // word after the modifiers is neither Sub nor Function.
        if (t + 2 >= statement.size() || !IsAnyWord(statement[t], {"Sub", "Function"}) ||
            statement[t + 1].kind != TokenKind::Word || !IsSymbol(statement[t + 2], "("))
            continue;
        ProcedureParameters procedure{module, statement[t + 1].text, {}, false, isPrivate};
        // each parameter: [Optional] [ByVal|ByRef] [ParamArray] name[()] [As Type] [= default], to the ")"
        int depth = 0;
        // True until the current parameter's name is taken: "Optional ByVal n As Long = 5, s As
        // String" gives n and s, and the type and default are passed over up to the comma.
        bool expectName = true;
        for (std::size_t k = t + 3; k < statement.size(); ++k) {
            const Token& token = statement[k];
            // Tested before the depth changes: the list's own "(" lies before the loop, so its ")"
            // comes at depth 0, while the "()" of an array parameter goes to 1 and back.
            if (depth == 0 && IsSymbol(token, ")"))
                break;
            depth += IsSymbol(token, "(") ? 1 : IsSymbol(token, ")") ? -1 : 0;
            if (depth == 0 && IsSymbol(token, ",")) {
                expectName = true;
                continue;
            }
            if (!expectName || token.kind != TokenKind::Word)
                continue;
            if (IsWord(token, "ParamArray"))
                procedure.paramArray = true;
            if (IsAnyWord(token, {"Optional", "ByVal", "ByRef", "ParamArray"}))
                continue;
            procedure.parameters.push_back(token.text);
            expectName = false;
        }
        procedures.push_back(procedure);
    }
    return procedures;
}

} // namespace zarododi::vba
