// zarododi_warm_uno_client PROFILE LIBRARY MACRO ARGUMENT TARGET-FOLDER [WORKBOOK...]
//
// Applies MACRO ("Module.Procedure") of LIBRARY with the one text ARGUMENT to every WORKBOOK through one warm
// office on the private PROFILE folder, storing each result under its own file name in TARGET-FOLDER. A
// workbook that fails is named on the standard error and the others go on; the exit status is 1 when any
// failed. The last line of the standard error gives the round trips made to the office.
#include "UrpRoundTrips.h"
#include "WarmUnoClient.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::cerr << "usage: zarododi_warm_uno_client PROFILE LIBRARY MACRO ARGUMENT TARGET-FOLDER [WORKBOOK...]\n";
        return 2;
    }
    ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" BENCH_OFFICE_FOLDER "/fundamentalrc", 0);
    namespace fs = std::filesystem;
    const auto absolute = [](const char* path) { return fs::absolute(path).string(); };
    const fs::path targetFolder = fs::absolute(argv[5]);
    int status = 0;
    try {
        fs::create_directories(targetFolder);
        warmclient::WarmUnoClient client(BENCH_OFFICE_FOLDER "/soffice", absolute(argv[1]), absolute(argv[2]), argv[3]);
        for (int i = 6; i < argc; ++i) {
            try {
                client.run(absolute(argv[i]), (targetFolder / fs::path(argv[i]).filename()).string(), argv[4]);
            } catch (const warmclient::ClientError& e) {
                std::cerr << "failed: " << e.what() << '\n';
                status = 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "zarododi_warm_uno_client: " << e.what() << '\n';
        return 2;
    }
    // The last line of the standard error, for the benchmark.
    std::cerr << "round trips: " << warmclient::RoundTrips() << '\n';
    return status;
}
