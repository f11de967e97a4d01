/*
 * Turns the program's arguments and its text inputs into checked run options and a list of timed
 * input events. parseCommandLine reads the arguments first and only then opens a replay, whose
 * header lines applyReplayHeader lays over the options. A recording is also a valid script: its
 * header lines start with # and parseScript drops them as comments, so one file serves both
 * readers. replayHeader writes the lines that applyReplayHeader reads, and the two must change
 * together. On bad input the functions return false with a message in error, and the output may
 * already be partly filled.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "platform/backends/Runner.h"
#include "platform/services/FileUtils.h"

namespace platform {

namespace {

// The whole text is one finite number (a NUL byte inside the text ends nothing early).
bool parseNumber(const std::string& text, double& out) {
    // With an empty text strtod reads nothing and the end would equal the start, so the test below
    // would accept it.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // "nan" and "inf" parse as numbers but are no sizes or durations.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// The whole text is one decimal integer that fits a long long.
bool parseInteger(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would reject a good number.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

// "WxH" with both sides between 16 and 8192 points.
bool parseSize(const std::string& text, Size& out) {
    // The first x splits the text: "540x960" gives "540" and "960". The missing x is tested first
    // because x + 1 would be meaningless without one, and out changes only when both sides pass.
    const auto x = text.find('x');
    double w = 0, h = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h) || w < 16 ||
        h < 16 || w > 8192 || h > 8192)
        return false;
    out = Size(float(w), float(h));
    return true;
}

// Largest distance from the origin, in points, a scripted touch may have.
constexpr double kMaxScriptCoordinate = 1e6;

// "86400" for the longest run, in the words of the error messages.
std::string maxRunText() { return std::to_string(int(kMaxRunSeconds)); }

} // namespace

// --board and --lessons are listed here although parseCommandLine has no branch for them; they
// reach the game through the extra options.
std::string commandLineHelp(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --headless          no window and no audio; a virtual clock in 1/60 s frames\n"
           "  --size WxH          visible size in points (default 540x960)\n"
           "  --seconds S         quit after S seconds of game time (headless default: 10,\n"
           "                      or 1 s after the last scripted event; at most 86400)\n"
           "  --screenshot FILE   write the last frame as a PNG before quitting\n"
           "  --dump-nodes FILE   write the drawn node tree of the running scene as JSON at the end\n"
           "  --script FILE       scripted input, one event per line:\n"
           "                        T began X Y [ID] | T moved X Y [ID] | T ended X Y [ID]\n"
           "                        T back | T background | T foreground   (# comments)\n"
           "                      T in game seconds, X Y in points from the bottom left\n"
           "  --record FILE       write the run's seed, level and options and every input with its\n"
           "                      game time to FILE (the clock then runs in 1/60 s frames)\n"
           "  --replay FILE       play a recorded run back, in the window or with --headless\n"
           "  --seed N            fix the random seed used at each level start\n"
           "  --data-dir DIR      where the saved state and downloads live\n"
           "  --assets DIR        where the asset files are\n"
           "  --level N           start straight in level index N (0-based)\n"
           "  --board FILE        with --level: start from a board written as text instead\n"
           "  --lessons on|off    the lessons of the first levels (default on)\n"
           "  --log               debug log to stderr\n"
           "  --help              this text\n";
}

bool parseCommandLine(int argc, char** argv, RunOptions& out, std::string& error) {
    // Moves the caller's index on to the value, so the loop does not read it again as an option.
    // The next argument is taken whatever it looks like: "--script --log" names a file called
    // "--log".
    auto needValue = [&](int& i, std::string& value) {
        if (i + 1 >= argc) {
            error = std::string("missing value after ") + argv[i];
            return false;
        }
        value = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--log") {
            out.log = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still fails.
            out.help = true;
        } else if (arg == "--size") {
            if (!needValue(i, value)) return false;
            if (!parseSize(value, out.size)) {
                error = "bad --size '" + value + "' (expected WxH, for example 540x960)";
                return false;
            }
        } else if (arg == "--seconds") {
            if (!needValue(i, value)) return false;
            // A negative length is refused because applyReplayHeader reads a negative value as no
            // length given.
            if (!parseNumber(value, out.seconds) || out.seconds < 0) {
                error = "bad --seconds '" + value + "'";
                return false;
            }
            if (out.seconds > kMaxRunSeconds) {
                error = "bad --seconds '" + value + "': a run lasts at most " + maxRunText() + " s of game time";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!needValue(i, out.screenshot)) return false;
        } else if (arg == "--dump-nodes") {
            if (!needValue(i, out.dumpNodes)) return false;
        } else if (arg == "--script") {
            if (!needValue(i, out.script)) return false;
        } else if (arg == "--record") {
            if (!needValue(i, out.record)) return false;
        } else if (arg == "--replay") {
            if (!needValue(i, out.replay)) return false;
        } else if (arg == "--seed") {
            if (!needValue(i, value)) return false;
            long long s = 0;
            // The seed is read as a signed number, so the largest accepted is 9223372036854775807.
            if (!parseInteger(value, s) || s < 0) {
                error = "bad --seed '" + value + "'";
                return false;
            }
            out.hasSeed = true;
            out.seed = static_cast<unsigned long long>(s);
        } else if (arg == "--data-dir") {
            if (!needValue(i, out.dataDir)) return false;
        } else if (arg == "--assets") {
            if (!needValue(i, out.assetsDir)) return false;
        } else if (arg == "--level") {
            if (!needValue(i, value)) return false;
            long long n = 0;
            // The upper bound also keeps the conversion to int below within range.
            if (!parseInteger(value, n) || n < 0 || n > 100000) {
                error = "bad --level '" + value + "'";
                return false;
            }
            out.level = int(n);
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            // Options of the game itself: "--key value", or a bare flag.
            std::string key = arg.substr(2);
            // The next argument is the value unless it starts with "--": "--board b.txt --lessons
            // off" stores two pairs, while a flag before another option or at the end stores "". A
            // single dash is allowed, so "-3" can be a value. A misspelt option name also lands
            // here and raises no error.
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                out.extra[key] = argv[++i];
            else
                out.extra[key] = "";
        } else {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }
    // Done after the loop so that the place of --replay among the arguments does not matter. Seed,
    // level and size from the header replace those of the command line, while a length given there
    // stays.
    if (!out.replay.empty()) {
        if (!out.script.empty()) {
            error = "--replay plays its own input: no --script with it";
            return false;
        }
        std::string text;
        if (!FileUtils::readInputFile(out.replay, kMaxScriptBytes, text, error)) {
            // The reader's message is used as the end of this sentence, so it is wrapped and not
            // replaced.
            error = "the replay '" + out.replay + "' " + error;
            return false;
        }
        if (!applyReplayHeader(text, out, error)) {
            error = "replay '" + out.replay + "': " + error;
            return false;
        }
    }
    // A recording can be played back only with the seed it was made with.
    if (!out.record.empty() && !out.hasSeed) {
        // The replay header has been applied by now, so the clock supplies a seed only when
        // neither --seed nor the replayed file gave one. Recording during a replay thus keeps the
        // replayed seed.
        out.hasSeed = true;
        out.seed = static_cast<unsigned long long>(std::time(nullptr));
    }
    return true;
}

// Picks the lines of the form "# key value" out of a recording and ignores the others, event lines
// and unknown keys included. Values are checked with the same limits as on the command line,
// because the file may have been edited by hand.
bool applyReplayHeader(const std::string& text, RunOptions& out, std::string& error) {
    auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    std::istringstream lines(text);
    std::string line;
    bool seen = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string hash, key, value;
        // The # must stand alone as a word: "# seed 42" is read as key "seed" and value "42",
        // while "#seed 42" is skipped.
        if (!(words >> hash >> key) || hash != "#") continue;
        words >> value;
        std::string rest;
        std::getline(words, rest);
        // Only the one separating space goes, so a value keeps its inner spaces: "# option board
        // my file.txt" gives "board" and "my file.txt". A bare flag, written with nothing after
        // its space, comes back as "".
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        long long n = 0;
        double d = 0;
        if (key == "fizzlemoor") {
            seen = value == "replay";
        } else if (key == "seed") {
            if (!parseInteger(value, n) || n < 0) return fail("bad seed '" + value + "'");
            out.hasSeed = true;
            out.seed = static_cast<unsigned long long>(n);
        } else if (key == "level") {
            if (!parseInteger(value, n) || n < 0 || n > 100000) return fail("bad level '" + value + "'");
            out.level = int(n);
        } else if (key == "size") {
            if (!parseSize(value, out.size)) return fail("bad size '" + value + "'");
        } else if (key == "option") {
            if (value.empty()) return fail("an option line without a name");
            out.extra[value] = rest;
        } else if (key == "end") {
            if (!parseNumber(value, d) || d < 0 || d > kMaxRunSeconds) return fail("bad end '" + value + "'");
            // A length from the command line wins over the recorded one, and of several end lines
            // the first counts.
            if (out.seconds < 0) out.seconds = d;
        }
    }
    // Tested after the loop, so the marker may stand on any line; by then the options from the
    // other lines have already been stored.
    if (!seen) return fail("no \"# fizzlemoor replay\" line: not a recording");
    // The recording itself becomes the script, which is why parseCommandLine refuses --script
    // beside --replay.
    out.script = out.replay;
    return true;
}

std::string replayHeader(const RunOptions& o) {
    std::string h = "# fizzlemoor replay\n";
    // Seed 7, level 3 and size 540x960 give "# seed 7", "# level 3" and "# size 540x960" under the
    // marker line. The flag decides about the seed since 0 is a valid one; a negative level means
    // none was chosen and leaves its line out.
    if (o.hasSeed) h += "# seed " + std::to_string(o.seed) + "\n";
    if (o.level >= 0) h += "# level " + std::to_string(o.level) + "\n";
    h += "# size " + std::to_string(int(o.size.width)) + "x" + std::to_string(int(o.size.height)) + "\n";
    for (const auto& [key, value] : o.extra) h += "# option " + key + " " + value + "\n";
    return h;
}

// Appends the events to out in file order. When a line is bad the events before it stay in out, so
// a caller has to look at the result before using them.
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double lastTime = 0;
    while (std::getline(in, line)) {
        // Empty and comment lines count as well, so the number in a message matches the one in an
        // editor.
        ++lineNo;
        if (line.find('\0') != std::string::npos) {
            error = "script line " + std::to_string(lineNo) + ": a NUL byte is not text";
            return false;
        }
        // The cut applies to the whole line, so the words of a text event cannot contain a #.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        ScriptEvent ev;
        if (!parseNumber(w[0], ev.time) || ev.time < 0) return fail("bad time '" + w[0] + "'");
        if (ev.time > kMaxRunSeconds)
            return fail("time " + w[0] + " is past the " + maxRunText() + " s a run may last");
        // Equal times are allowed, so several events can share one moment and keep their order in
        // the file.
        if (ev.time < lastTime) return fail("times must not go backwards");
        lastTime = ev.time;
        if (w.size() < 2) return fail("missing event");
        const std::string& kind = w[1];
        if (kind == "began" || kind == "moved" || kind == "ended") {
            ev.kind = kind == "began" ? ScriptEvent::Kind::Began
                      : kind == "moved" ? ScriptEvent::Kind::Moved
                                        : ScriptEvent::Kind::Ended;
            double x = 0, y = 0;
            // The word mouse is taken off first so that the rest has one shape: "1 began 10 20
            // mouse" leaves four words and no id, and "1 began 10 20 3 mouse" leaves five with id
            // 3.
            if (w.size() > 4 && w.back() == "mouse") {
                ev.pointer = PointerKind::Mouse;
                w.pop_back();
            }
            // The word count is tested before w[2] and w[3] are read; a short line would otherwise
            // reach past the end.
            if (w.size() < 4 || w.size() > 5 || !parseNumber(w[2], x) || !parseNumber(w[3], y))
                return fail("expected '" + kind + " X Y [ID] [mouse]'");
            // Points far beyond any screen would not even fit the touch's coordinates.
            if (std::fabs(x) > kMaxScriptCoordinate || std::fabs(y) > kMaxScriptCoordinate)
                return fail("location " + w[2] + " " + w[3] + " is beyond " + std::to_string(int(kMaxScriptCoordinate)) +
                            " points");
            ev.location = Vec2(float(x), float(y));
            // Without a fifth word the event keeps its default id.
            if (w.size() == 5) {
                long long id = 0;
                if (!parseInteger(w[4], id) || id < 0 || id > 1000) return fail("bad touch id '" + w[4] + "'");
                ev.id = int(id);
            }
        } else if (kind == "back" || kind == "background" || kind == "foreground") {
            if (w.size() != 2) return fail("'" + kind + "' takes no arguments");
            ev.kind = kind == "back" ? ScriptEvent::Kind::Back
                      : kind == "background" ? ScriptEvent::Kind::Background
                                             : ScriptEvent::Kind::Foreground;
        } else if (kind == "text") {
            // The words typed, joined by single spaces.
            if (w.size() < 3) return fail("expected 'text WORDS'");
            ev.kind = ScriptEvent::Kind::Text;
            // Spaces are not kept as typed: "2 text big   red" gives "big red".
            for (std::size_t i = 2; i < w.size(); ++i) ev.text += (i > 2 ? " " : "") + w[i];
        } else {
            return fail("unknown event '" + kind + "'");
        }
        // Reached only when the whole line passed its checks, so no half-read event gets into the
        // list.
        out.push_back(ev);
    }
    return true;
}

} // namespace platform
