#pragma once

#include <string>

namespace zarododi {

// The per-user data folder, ending with a delimiter: $XDG_DATA_HOME/Vovarev/ (default ~/.local/share/Vovarev/)
// on Linux, %APPDATA%\Vovarev\ on Windows. Computed afresh at each call.
std::string GetDataFolder();

// Data folder + "lib/": the library folder. Never created by the program.
std::string GetLibraryFolder();

#ifdef _WIN32
// The file-system path of a shell special folder (a CSIDL_ number), empty when the shell cannot give one.
std::string GetSpecialFolderPath(int folder);
#endif

// Creates the data folder with its parents. A folder that cannot be made is not reported here: the first write of a
// settings file into it fails with an error that names the file.
void CreateDataFolder();

} // namespace zarododi
