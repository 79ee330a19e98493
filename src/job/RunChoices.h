#pragma once

#include <string>

namespace zarododi {

// The choices of a job, as the window, a parameter file or the command line gives them.
struct RunChoices
{
    std::string library;    // library reference (library reference rule)
    std::string macro;      // macro name
    std::string parameters; // parameter string, passed on unchanged
    bool folderMode = true; // not kept in a parameter file
    std::string source;     // workbook file (file mode) or source folder (folder mode)
    std::string target;     // target file (file mode) or target folder (folder mode)
    bool includeSubfolders = false;
    bool enableXls = true;
    bool enableXlsx = true;
};

} // namespace zarododi
