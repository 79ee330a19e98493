#pragma once

// VBScript.RegExp with its Matches, Match and SubMatches objects: Excel's members, results and errors. Patterns
// are ECMAScript regular expressions, as VBScript's are; positions count UTF-16 code units, as VBA's strings do.

#include "engines/libreoffice/windowsobjects/LateBoundObject.h"

namespace zarododi::windowsobjects {

class VbScriptRegExp : public LateBoundObject
{
public:
    VbScriptRegExp() : LateBoundObject("IRegExp2") {}

protected:
    std::vector<const char*> methods() const override { return {"Test", "Execute", "Replace"}; }
    std::vector<const char*> properties() const override { return {"Pattern", "Global", "IgnoreCase", "MultiLine"}; }
    Any call(const rtl::OUString& method, const Arguments& arguments) override;
    Any read(const rtl::OUString& property) override;
    void write(const rtl::OUString& property, const Any& value) override;

private:
    rtl::OUString pattern_;
    bool global_ = false;
    bool ignoreCase_ = false;
    bool multiLine_ = false;
};

} // namespace zarododi::windowsobjects
