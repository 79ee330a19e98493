/*
 * Turns a module's Declares of three kernel32 time zone functions into one-line Basic functions,
 * and supplies the helper functions those call. The module is split into lines and statements, its
 * Types are gathered with their members, and each Declare is then matched token by token.
 * Structure members are found by their place in the Type, since a module may give them other
 * names. A Declare that fails a test stays as it was written. The lines are edited in place and
 * none is added or removed, so the positions taken from the statements hold throughout the pass.
 */
#include "engines/libreoffice/TimeZoneCalls.h"

#include "vba/VbaLexer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace zarododi::lo {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 are where char is signed.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The members of each Type the module declares, in order.
std::vector<std::pair<std::string, std::vector<std::string>>> typesOf(const std::vector<Statement>& statements)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> types;
    // While a Type is open, a first word is read as a member and cannot open another Type, so a
    // member that is itself named Type does no harm.
    bool inType = false;
    for (const Statement& statement : statements) {
        std::size_t t = IsWord(statement[0], "Public") || IsWord(statement[0], "Private") ? 1 : 0;
        if (!inType && t + 1 < statement.size() && IsWord(statement[t], "Type")) {
            types.push_back({lowerCase(statement[t + 1].text), {}});
            inType = true;
        } else if (inType && IsWord(statement[0], "End") && statement.size() > 1 && IsWord(statement[1], "Type")) {
            inType = false;
        } else if (inType && statement[0].kind == TokenKind::Word) {
            // Only the first word counts, so "StandardName(0 To 31) As Integer" adds the one
            // member StandardName. The spelling is kept because it goes into the generated code,
            // while Type names are lower-cased for the lookup.
            types.back().second.push_back(statement[0].text);
        }
    }
    return types;
}

struct Parameter
{
    // The name in the generated function, which for the first three parameters is not the one the
    // Declare gave.
    std::string name;
    std::string type;
    std::vector<std::string> members; // of its Type
};

// A SYSTEMTIME's member by its place: wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds.
enum SystemTimeMember { Year, Month, DayOfWeek, Day, Hour, Minute, Second, Milliseconds, SystemTimeMembers };
// A TIME_ZONE_INFORMATION's: Bias, StandardName, StandardDate, StandardBias, DaylightName, DaylightDate, DaylightBias.
enum ZoneMember {
    // Places count from 0, so the closing enumerator is the number of members: 7 here, 8 for
    // SystemTimeMembers. The test of a parameter's shape compares with these.
    Bias,
    StandardName,
    StandardDate,
    StandardBias,
    DaylightName,
    DaylightDate,
    DaylightBias,
    ZoneMembers
};

// The place must be below the number of members; callers make sure of it with fits before they
// build a body. For zzFrom and Month this gives "zzFrom.wMonth" when the Type calls its second
// member wMonth.
std::string member(const Parameter& parameter, int place)
{
    return parameter.name + "." + parameter.members[static_cast<std::size_t>(place)];
}

// The statements that read a SYSTEMTIME as a Date (zzTime) and write a Date into one.
std::string dateOf(const Parameter& time)
{
    // TimeSerial takes whole seconds, so the milliseconds are left out here and writeDate carries
    // them over.
    return "DateSerial(" + member(time, Year) + ", " + member(time, Month) + ", " + member(time, Day) +
           ") + TimeSerial(" + member(time, Hour) + ", " + member(time, Minute) + ", " + member(time, Second) + ")";
}

std::string writeDate(const Parameter& time, const std::string& date, const Parameter& from)
{
    // Weekday counts from 1 for Sunday and SYSTEMTIME from 0, hence the "- 1". The milliseconds
    // come from the source structure, since the Date in between does not hold them.
    return member(time, Year) + " = Year(" + date + "): " + member(time, Month) + " = Month(" + date +
           "): " + member(time, DayOfWeek) + " = Weekday(" + date + ") - 1: " + member(time, Day) + " = Day(" + date +
           "): " + member(time, Hour) + " = Hour(" + date + "): " + member(time, Minute) + " = Minute(" + date +
           "): " + member(time, Second) + " = Second(" + date + "): " + member(time, Milliseconds) + " = " +
           member(from, Milliseconds);
}

} // namespace

RewrittenTimeZoneCalls RewriteTimeZoneCalls(const std::string& moduleText)
{
    std::vector<std::string> lines = SplitLines(moduleText);
    const std::vector<Statement> statements = LogicalStatements(lines);
    const auto types = typesOf(statements);
    RewrittenTimeZoneCalls result;
    for (const Statement& statement : statements) {
        std::size_t t = 0;
        const bool isPublic = IsWord(statement[0], "Public");
        if (isPublic || IsWord(statement[0], "Private"))
            ++t;
        // This one bound covers the fixed reads below. The shortest Declare has seven tokens:
        // Declare, Function, name, Lib, library and two parentheses. With PtrSafe before Function,
        // the token after the library is at t + 6, the last place checked here.
        if (t + 6 >= statement.size() || !IsWord(statement[t], "Declare"))
            continue;
        ++t;
        if (IsWord(statement[t], "PtrSafe"))
            ++t;
        if (!IsWord(statement[t], "Function") || statement[t + 1].kind != TokenKind::Word ||
            !IsWord(statement[t + 2], "Lib") || statement[t + 3].kind != TokenKind::String)
            continue;
        const std::string name = statement[t + 1].text;
        const std::string library = lowerCase(statement[t + 3].text);
        if (library != "kernel32" && library != "kernel32.dll")
            continue;
        std::size_t open = t + 4;
        // The Alias, when there is one, names the DLL's function; the Declare's own name is what
        // the macro calls, so the generated function must keep it.
        std::string entry = name;
        if (IsWord(statement[open], "Alias") && open + 1 < statement.size() &&
            statement[open + 1].kind == TokenKind::String) {
            entry = statement[open + 1].text;
            open += 2;
        }
        if (open >= statement.size() || !IsSymbol(statement[open], "("))
            continue;
        // the parameters: [ByRef] name As Type, each Type one the module declares
        std::vector<Parameter> parameters;
        // A parameter passed ByVal or typed "As Any" ends the reading: the first has no As after
        // its first word, the second no Type of the module. Without the members' names no body
        // could be written.
        bool readable = true;
        std::size_t k = open + 1;
        while (k < statement.size() && !IsSymbol(statement[k], ")")) {
            if (IsWord(statement[k], "ByRef"))
                ++k;
            if (k + 2 >= statement.size() || statement[k].kind != TokenKind::Word || !IsWord(statement[k + 1], "As")) {
                readable = false;
                break;
            }
            const auto type = std::find_if(types.begin(), types.end(), [&](const auto& declared) {
                return declared.first == lowerCase(statement[k + 2].text);
            });
            if (type == types.end()) {
                readable = false;
                break;
            }
            // named by place: the office's parser takes some names VBA allows ("local") for its own words
            const char* const names[] = {"zzZone", "zzFrom", "zzTo"};
            parameters.push_back({parameters.size() < 3 ? names[parameters.size()] : statement[k].text,
                                  statement[k + 2].text, type->second});
            // Steps over the name, As and the type, then over a comma if one follows.
            k += 3;
            if (k < statement.size() && IsSymbol(statement[k], ","))
                ++k;
        }
        // The index is tested first, so a shorter parameter list gives false and is not read past
        // its end.
        const auto fits = [&](std::size_t index, std::size_t members) {
            return index < parameters.size() && parameters[index].members.size() == members;
        };
        const std::string lowerEntry = lowerCase(entry);
        // Stays empty for any other function of kernel32, which leaves its Declare alone.
        std::string body;
        if (lowerEntry == "gettimezoneinformation" && parameters.size() == 1 && fits(0, ZoneMembers)) {
            const Parameter& zone = parameters[0];
            // Only the three biases are filled; the names and changeover dates keep what the
            // caller's structure held. Statements are joined by colons because the whole function
            // must fit on one line.
            body = member(zone, Bias) + " = ZzLackingZoneBias(): " + member(zone, StandardBias) +
                   " = 0: " + member(zone, DaylightBias) + " = ZzLackingDaylightBias(): " + name +
                   " = ZzLackingTimeZoneId()";
        } else if ((lowerEntry == "systemtimetotzspecificlocaltime" ||
                    lowerEntry == "tzspecificlocaltimetosystemtime") &&
                   parameters.size() == 3 && fits(0, ZoneMembers) && fits(1, SystemTimeMembers) &&
                   fits(2, SystemTimeMembers)) {
            const std::string convert =
                lowerEntry == "systemtimetotzspecificlocaltime" ? "ZzLackingLocalTime" : "ZzLackingUniversalTime";
            // The source is read into zzTime before the target is written, so a macro may pass the
            // same variable for both. The result 1 stands for success, as a nonzero result does in
            // Windows.
            body = "Dim zzTime As Date: zzTime = " + convert + "(" + dateOf(parameters[1]) +
                   "): " + writeDate(parameters[2], "zzTime", parameters[1]) + ": " + name + " = 1";
        }
        // Both tests are needed: reading may stop after a first parameter that fits, which would
        // still have given a body.
        if (!readable || body.empty())
            continue;
        // For the example in the header this builds "Private Function GetTzi(zzZone As TZI) As
        // Long: ... : End Function".
        std::string declaration = std::string(isPublic ? "Public" : "Private") + " Function " + name + "(";
        for (std::size_t p = 0; p < parameters.size(); ++p)
            declaration += (p ? ", " : "") + parameters[p].name + " As " + parameters[p].type;
        declaration += ") As Long: " + body + ": End Function";
        const std::size_t first = statement.front().line;
        const std::size_t last = statement.back().line;
        // What stands before the statement on its line, such as the indentation, is kept.
        // Continuation lines are emptied and not erased, or every later line would move and the
        // remaining statements would point at the wrong ones.
        lines[first] = lines[first].substr(0, statement.front().position) + declaration;
        for (std::size_t n = first + 1; n <= last; ++n)
            lines[n].clear();
        // Indexes count from 0 and reported lines from 1.
        result.lines.push_back(static_cast<int>(first) + 1);
    }
    for (const std::string& line : lines)
        result.text += line + "\n";
    return result;
}

std::string TimeZoneFunctions()
{
    // setDateTime and getDateTime work in UTC, their Local counterparts in the calendar's time
    // zone, so setting one and getting the other converts. ZONE_OFFSET is minutes ahead of UTC and
    // the bias its negative: 60 gives -60. The daylight bias adds up 15 January and 15 July, so it
    // is found in either hemisphere: 0 and 60 give -60. Where that sum is 0, ZzLackingTimeZoneId
    // leaves early with Basic's default result, 0.
    return "Private Function ZzNewCalendar() As Object\n"
           "    Dim zzLocale As New com.sun.star.lang.Locale, zzCalendar As Object\n"
           "    Set zzCalendar = CreateUnoService(\"com.sun.star.i18n.LocaleCalendar2\")\n"
           "    zzLocale.Language = \"en\": zzLocale.Country = \"US\"\n"
           "    zzCalendar.loadDefaultCalendar zzLocale\n"
           "    Set ZzNewCalendar = zzCalendar\n"
           "End Function\n"
           "Public Function ZzLackingLocalTime(ByVal universalTime As Date) As Date\n"
           "    Dim zzCalendar As Object\n"
           "    Set zzCalendar = ZzNewCalendar()\n"
           "    zzCalendar.setDateTime CDbl(universalTime)\n"
           "    ZzLackingLocalTime = CDate(zzCalendar.getLocalDateTime())\n"
           "End Function\n"
           "Public Function ZzLackingUniversalTime(ByVal localTime As Date) As Date\n"
           "    Dim zzCalendar As Object\n"
           "    Set zzCalendar = ZzNewCalendar()\n"
           "    zzCalendar.setLocalDateTime CDbl(localTime)\n"
           "    ZzLackingUniversalTime = CDate(zzCalendar.getDateTime())\n"
           "End Function\n"
           // Windows' biases are minutes to add to local time for UTC
           "Public Function ZzLackingZoneBias() As Long\n"
           "    Dim zzCalendar As Object\n"
           "    Set zzCalendar = ZzNewCalendar()\n"
           "    zzCalendar.setLocalDateTime CDbl(Now)\n"
           "    ZzLackingZoneBias = -zzCalendar.getValue(com.sun.star.i18n.CalendarFieldIndex.ZONE_OFFSET)\n"
           "End Function\n"
           "Public Function ZzLackingDaylightBias() As Long\n"
           "    Dim zzCalendar As Object, zzMonth As Integer, zzBias As Long\n"
           "    Set zzCalendar = ZzNewCalendar()\n"
           "    For zzMonth = 1 To 12 Step 6\n"
           "        zzCalendar.setDateTime CDbl(DateSerial(Year(Now), zzMonth, 15))\n"
           "        zzBias = zzBias - zzCalendar.getValue(com.sun.star.i18n.CalendarFieldIndex.DST_OFFSET)\n"
           "    Next zzMonth\n"
           "    ZzLackingDaylightBias = zzBias\n"
           "End Function\n"
           // 0: no daylight saving time in the zone, 1: standard time now, 2: daylight saving time now
           "Public Function ZzLackingTimeZoneId() As Long\n"
           "    Dim zzCalendar As Object\n"
           "    If ZzLackingDaylightBias() = 0 Then Exit Function\n"
           "    Set zzCalendar = ZzNewCalendar()\n"
           "    zzCalendar.setLocalDateTime CDbl(Now)\n"
           "    ZzLackingTimeZoneId = IIf(zzCalendar.getValue(com.sun.star.i18n.CalendarFieldIndex.DST_OFFSET) = 0, 1, "
           "2)\n"
           "End Function\n";
}

} // namespace zarododi::lo
