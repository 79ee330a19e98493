#include "engines/libreoffice/OfficeErrorText.h"

#include <regex>

namespace zarododi::lo {

namespace {

// Where in its sources the office raised an error: " at ./sc/source/ui/unoobj/docuno.cxx:3834".
const std::regex& sourceLocation()
{
    static const std::regex location(R"((^|\s+)at\s+\.{0,2}/[^\s:]+\.(cxx|hxx|cpp|h|hpp):\d+\.?(?=\s|$))");
    return location;
}

// Bare office errors (no message of their own) in words, by the part of the office that raised them.
struct BareError
{
    const char* sourceFile;
    const char* words;
};
constexpr BareError BareErrors[] = {
    // The sheet collection refuses a change: deleting the last visible sheet, a name that is taken.
    {"sc/source/ui/unoobj/docuno.cxx", "the office refused to change the workbook's sheets (a workbook must keep at "
                                       "least one visible sheet, and sheet names must be unique)"},
};

// Office messages that name the office's interfaces instead of what went wrong.
struct InterfaceMessage
{
    const char* text;
    const char* words;
};
constexpr InterfaceMessage InterfaceMessages[] = {
    // A macro's Workbooks.Open of a file that is missing or no workbook: the load gives nothing to work on.
    {"unsatisfied query for interface of type com.sun.star.sheet.XSpreadsheetDocument",
     "the file could not be opened as a workbook (it is missing, or it is not a workbook)"},
    {"unsatisfied query for interface", "the office could not do this with the object"},
};

// A store the office's input/output refused: "SfxBaseModel::impl_store <file:///...> failed: 0x909(Error Area:Io
// Class:Space Code:9)", by the class of the error.
struct StoreFailure
{
    const char* errorClass;
    const char* words;
};
constexpr StoreFailure StoreFailures[] = {
    {"Space", "no space left on device"},        {"Write", "the file could not be written"},
    {"Access", "access to the file was denied"}, {"Locking", "the file is locked"},
    {"Path", "the folder does not exist"},
};

const std::regex& storeFailure()
{
    static const std::regex failure(
        R"(impl_store <[^>]*> failed: 0x[0-9A-Fa-f]+\(Error Area:Io Class:(\w+) Code:\d+\))");
    return failure;
}

std::string trimmed(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

} // namespace

std::string OfficeErrorText(const std::string& raw)
{
    std::string text = raw;
    // Basic's description of an office exception: "An exception occurred \nType: <type>\nMessage: <message>".
    const std::string messageLabel = "Message:";
    if (text.rfind("An exception occurred", 0) == 0) {
        const auto at = text.find(messageLabel);
        text = at == std::string::npos ? std::string() : text.substr(at + messageLabel.size());
    }
    std::smatch found;
    std::string locationFile;
    if (std::regex_search(text, found, sourceLocation()))
        locationFile = found.str();
    text = trimmed(std::regex_replace(text, sourceLocation(), ""));
    if (std::smatch store; std::regex_search(text, store, storeFailure()))
        for (const auto& failure : StoreFailures)
            if (store[1] == failure.errorClass)
                return failure.words;
    for (const auto& message : InterfaceMessages)
        if (text.rfind(message.text, 0) == 0)
            return message.words;
    if (text.empty())
        for (const auto& bare : BareErrors)
            if (locationFile.find(bare.sourceFile) != std::string::npos)
                return bare.words;
    return text;
}

} // namespace zarododi::lo
