// The game binary: parses the command line and hands the game to the platform's runner.
#include <cstdio>
#include <string>

#include "app/AppDelegate.h"
#include "platform/backends/Runner.h"

int main(int argc, char** argv) {
    platform::RunOptions options;
    std::string error;
    const std::string program = argc > 0 ? argv[0] : "fizzlemoor";
    if (!platform::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), platform::commandLineHelp(program).c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", platform::commandLineHelp(program).c_str());
        return 0;
    }
    AppDelegate app;
    return platform::runApplication(app, options);
}
