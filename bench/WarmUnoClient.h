#pragma once

// A warm UNO client, written as a user who knows LibreOffice's UNO API would write a script that applies one
// library macro to many workbooks: one office with a private profile, the library loaded once, then for every
// workbook load it, run the macro, store the result and close it. It shares no code with the program it is
// measured against; it stands for what a capable user gets without that program.

#include <memory>
#include <stdexcept>
#include <string>

namespace warmclient {

class ClientError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class WarmUnoClient
{
public:
    // Starts an office on the profile folder (made by the office when missing), connects to it and loads the
    // library. macro is "Module.Procedure" of the library's VBA project.
    WarmUnoClient(const std::string& officeProgram, const std::string& profileFolder, const std::string& library,
                  const std::string& macro);
    // Closes the library and ends the office.
    ~WarmUnoClient();
    WarmUnoClient(const WarmUnoClient&) = delete;
    WarmUnoClient& operator=(const WarmUnoClient&) = delete;

    // Loads the workbook, runs the macro on it with one text argument, stores it as the target (its format
    // from the target's extension) and closes it.
    void run(const std::string& source, const std::string& target, const std::string& argument);

private:
    struct Office;
    std::unique_ptr<Office> office_;
};

} // namespace warmclient
