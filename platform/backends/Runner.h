#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Math.h"

namespace platform {

// The longest run the command line and scripts may ask for, in seconds of game time (one day).
inline constexpr double kMaxRunSeconds = 86400;
// The largest script file a run reads.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

// How the game binary was asked to run (parsed from the command line).
struct RunOptions {
    bool headless = false;        // --headless: no window, no audio, virtual clock
    Size size{540, 960};          // --size WxH: visible size in points
    double seconds = -1;          // --seconds S: quit after S seconds of game time (< 0: never)
    std::string screenshot;       // --screenshot FILE: last frame as PNG before quitting
    std::string dumpNodes;        // --dump-nodes FILE: the running scene's node tree as JSON at the end
    std::string script;           // --script FILE: scripted input
    std::string record;           // --record FILE: the run's options and every input with its time
    std::string replay;           // --replay FILE: a recorded run played back (its options and input)
    bool hasSeed = false;         // --seed N given
    unsigned long long seed = 0;  // --seed N
    std::string dataDir;          // --data-dir DIR
    std::string assetsDir;        // --assets DIR
    int level = -1;               // --level N (0-based), -1 when not given
    bool log = false;             // --log
    bool help = false;            // --help
    std::string title = "Fizzlemoor";
    std::map<std::string, std::string> extra; // other --key value options for the game
};

// Parses the command line; false (with a message in error) on a bad option. A recorded run gets a
// seed (the clock's when none is given); a replayed one takes the recording's options and input.
bool parseCommandLine(int argc, char** argv, RunOptions& out, std::string& error);
// Takes the options a recording's header holds ("# seed N", "# level N", "# size WxH",
// "# option KEY VALUE", "# end T") and plays its lines as the script; false with a message on error.
bool applyReplayHeader(const std::string& text, RunOptions& out, std::string& error);
// The header of a recording of a run with these options.
std::string replayHeader(const RunOptions& options);
// The --help text.
std::string commandLineHelp(const std::string& program);
// The options of the running process (set by runApplication).
const RunOptions& currentRunOptions();

// One line of an input script.
struct ScriptEvent {
    enum class Kind { Began, Moved, Ended, Back, Background, Foreground, Text };
    double time = 0;
    Kind kind = Kind::Began;
    Vec2 location;
    int id = 0;
    PointerKind pointer = PointerKind::Finger; // a trailing "mouse" on the line makes it the mouse's
    std::string text;                          // the typed text of a "text" event
};
// Parses an input script ("T began X Y [ID] [mouse]", "T back", "T text WORDS", "# comment", ...); false with a
// message naming the line on error.
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

// Sets up the services for the options (log, data dir, assets, seed), opens the window or the
// headless screen, runs the application until it ends, and returns the process exit code.
int runApplication(Application& app, const RunOptions& options);

} // namespace platform
