#pragma once

// The names a module declares and their types, procedure by procedure, as the rewrites that depend on what a name
// holds read them: a procedure's own variables and parameters hide the module's of the same name. No office types.

#include "vba/VbaLexer.h"

#include <map>
#include <string>
#include <utility>

namespace zarododi::vba {

class DeclaredNames
{
public:
    // The type of a name declared As Object, As Variant or without a type: it may hold an object of any class.
    static const std::string& LateBound();

    void enterProcedure();
    void leaveProcedure();

    // The names of a list of declarations or parameters, tokens [from, to): "a As Long, b() As String, c".
    void declare(const Statement& tokens, std::size_t from, std::size_t to);

    // The type a name is declared with: the type's name as written (its last part for "Library.Class"),
    // LateBound, or "" for an array, a type suffix or a name not declared.
    std::string typeOf(const std::string& name) const;
    bool lateBound(const std::string& name) const { return typeOf(name) == LateBound(); }
    // True when the procedure or the module declares the name (with any type).
    bool declared(const std::string& name) const;

    // The function or Property Get being declared, whose name inside it is its result, and the result's type.
    void setResult(const std::string& name, const std::string& type);
    std::string resultType(const std::string& name) const;

private:
    void declareOne(const Statement& tokens, std::size_t from, std::size_t to);

    std::map<std::string, std::string> module_;
    std::map<std::string, std::string> procedure_;
    std::pair<std::string, std::string> result_;
    bool inProcedure_ = false;
};

// The statement declares a procedure: its heading's tokens, after any Public, Private, Friend and Static.
bool DeclaresProcedure(const Statement& tokens);

// The statement ends a procedure (End Sub, End Function, End Property).
bool EndsProcedure(const Statement& tokens);

// Follows a module's statements in order: the names each declares and the procedure it is in. Returns true for a
// statement that declares names or opens or closes a procedure (no statement of code).
bool FollowDeclarations(DeclaredNames& names, const Statement& tokens);

} // namespace zarododi::vba
