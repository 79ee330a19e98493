#pragma once

// Excel's numbers and texts of the errors the Windows objects raise, and the failure their plain C++ parts throw
// (the object's member raises it in the macro's Basic run).

#include <string>

namespace zarododi::windowsobjects {

struct VbaError
{
    int number;
    const char* description;
};

inline constexpr VbaError InvalidProcedureCall{5, "Invalid procedure call or argument"};
inline constexpr VbaError SubscriptOutOfRange{9, "Subscript out of range"};
inline constexpr VbaError TypeMismatch{13, "Type mismatch"};
inline constexpr VbaError FileNotFound{53, "File not found"};
inline constexpr VbaError BadFileMode{54, "Bad file mode"};
inline constexpr VbaError FileAlreadyExists{58, "File already exists"};
inline constexpr VbaError InputPastEnd{62, "Input past end of file"};
inline constexpr VbaError PermissionDenied{70, "Permission denied"};
inline constexpr VbaError PathNotFound{76, "Path not found"};
inline constexpr VbaError ObjectDoesNotSupport{438, "Object doesn't support this property or method"};
inline constexpr VbaError WrongArguments{450, "Wrong number of arguments or invalid property assignment"};
inline constexpr VbaError KeyAlreadyAssociated{457,
                                               "This key is already associated with an element of this collection"};

// What a member's work failed with: Excel's number, and Excel's text or one that says more after it.
struct ScriptingFailure
{
    int number;
    std::string description;
    bool refusal = false; // a member the engine cannot give: the text names where the macro called it

    ScriptingFailure(const VbaError& error) : number(error.number), description(error.description) {}
    ScriptingFailure(const VbaError& error, const std::string& detail)
        : number(error.number), description(std::string(error.description) + ": " + detail)
    {
    }
};

// A member the engine cannot give on this system, refused with Excel's error 438 and the reason.
inline ScriptingFailure Refusal(const std::string& member, const std::string& reason)
{
    ScriptingFailure failure(ObjectDoesNotSupport, member + " is not available to the LibreOffice engine: " + reason);
    failure.refusal = true;
    return failure;
}

} // namespace zarododi::windowsobjects
