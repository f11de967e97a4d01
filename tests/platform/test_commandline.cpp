/*
 * Checks how text becomes run settings: a command line into RunOptions, a script into a list of
 * ScriptEvent, and the header of a recording back into RunOptions. The parsers report failure by
 * returning false and filling an error string, so the tests look at both. Each test builds its own
 * options or event list, and they share no state. The replay tests join the other two paths, since
 * a recording carries options in "#" lines and touches in script lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/Runner.h"

using namespace platform;

namespace {
// Takes the arguments by value because argv needs writable char pointers into strings that outlive
// the call. The program name goes in before any pointer is collected, as inserting later would
// move the strings and leave those pointers stale.
bool parse(std::vector<std::string> args, RunOptions& o, std::string& error) {
    args.insert(args.begin(), "fizzlemoor");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseCommandLine(int(argv.size()), argv.data(), o, error);
}
} // namespace

TEST(CommandLine, EveryOptionIsRead) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--size", "720x1280", "--seconds", "4.5", "--screenshot", "a.png", "--script",
                       "s.txt", "--seed", "42", "--data-dir", "/tmp/d", "--assets", "/tmp/a", "--level", "6", "--log",
                       "--moves", "1 2 up"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.size, Size(720, 1280));
    EXPECT_DOUBLE_EQ(o.seconds, 4.5);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_EQ(o.level, 6);
    EXPECT_TRUE(o.log);
    // An option without a field of its own lands in this map, keyed by its name without the
    // dashes. Here it also shows that --log takes no value, or it would have swallowed "--moves".
    EXPECT_EQ(o.extra.at("moves"), "1 2 up");
}

TEST(CommandLine, DefaultsArePortraitWindowed) {
    RunOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.size, Size(540, 960));
    // Negative means no duration was given; the command line refuses "--seconds -1", so the two
    // can't be confused.
    EXPECT_LT(o.seconds, 0);
    EXPECT_EQ(o.level, -1);
    EXPECT_FALSE(o.hasSeed);
    EXPECT_EQ(o.title, "Fizzlemoor");
}

TEST(CommandLine, BadValuesAreRefusedWithTheirName) {
    // Some rows hold a single argument, so the failure message below may print only args[0].
    // "540x9x" has a good start and bad tail, and "nan" matters because a range check such as x <
    // 0 is false for it.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "540"},   {"--size", "0x0"},     {"--seconds", "-1"}, {"--seconds", "abc"},
        {"--seed", "-3"},    {"--seed", "1.5"},     {"--level", "x"},    {"--screenshot"},
        {"stray"},           {"--size", "540x9x"},  {"--seconds", "nan"}, {"--seconds", "inf"},
        {"--size", "nanx960"},
    };
    for (const auto& args : bad) {
        RunOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Script, EventsAreParsedInOrder) {
    std::vector<ScriptEvent> ev;
    std::string error;
    // Nine lines give seven events: the comment line and the blank one yield nothing. A touch may
    // end with an id, which is 0 when left out.
    ASSERT_TRUE(parseScript("# a swipe\n0.5 began 10 20\n0.6 moved 30.5 20 \n0.7 ended 40 20 0\n"
                            "0.8 began 1 2 3   # second finger\n1 back\n2 background\n3 foreground\n\n",
                            ev, error))
        << error;
    // Stops the test on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Kind::Began);
    EXPECT_DOUBLE_EQ(ev[0].time, 0.5);
    EXPECT_EQ(ev[0].location, Vec2(10, 20));
    EXPECT_EQ(ev[0].id, 0);
    EXPECT_EQ(ev[1].kind, ScriptEvent::Kind::Moved);
    EXPECT_EQ(ev[1].location, Vec2(30.5f, 20));
    EXPECT_EQ(ev[2].kind, ScriptEvent::Kind::Ended);
    EXPECT_EQ(ev[3].id, 3);
    EXPECT_EQ(ev[4].kind, ScriptEvent::Kind::Back);
    EXPECT_EQ(ev[5].kind, ScriptEvent::Kind::Background);
    EXPECT_EQ(ev[6].kind, ScriptEvent::Kind::Foreground);
}

TEST(Script, TextEventsCarryTheirWords) {
    std::vector<ScriptEvent> ev;
    std::string error;
    // Runs of spaces between words shrink to one, and the trailing comment is cut off before the
    // text is taken.
    ASSERT_TRUE(parseScript("0.5 text alice\n0.6 text correct   horse  # a password\n", ev, error)) << error;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Kind::Text);
    EXPECT_EQ(ev[0].text, "alice");
    EXPECT_EQ(ev[1].text, "correct horse");
    // A text event with no words is an error, not an empty string.
    EXPECT_FALSE(parseScript("0.5 text\n", ev, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

TEST(Script, TrailingMouseMarksTheMousesTouches) {
    std::vector<ScriptEvent> ev;
    std::string error;
    // The word "mouse" comes last, after the optional id, so "10 20 4 mouse" gives id 4 and "10 20
    // mouse" keeps id 0.
    ASSERT_TRUE(parseScript("0.5 began 10 20 mouse\n0.6 moved 11 20 mouse\n0.7 ended 12 20 0 mouse\n"
                            "0.8 began 10 20 4 mouse\n0.9 began 10 20\n",
                            ev, error))
        << error;
    ASSERT_EQ(ev.size(), 5u);
    const PointerKind kinds[5] = {PointerKind::Mouse, PointerKind::Mouse, PointerKind::Mouse, PointerKind::Mouse,
                                  PointerKind::Finger};
    const int ids[5] = {0, 0, 0, 4, 0};
    for (std::size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].pointer, kinds[i]) << i;
        EXPECT_EQ(ev[i].id, ids[i]) << i;
    }
    EXPECT_EQ(ev[3].location, Vec2(10, 20));
    // The marker may appear once, at the end, after both coordinates, and on touch events but not
    // on "back".
    for (const char* bad : {"1 began 1 mouse", "1 began 1 2 mouse mouse", "1 began mouse 1 2", "1 back mouse"})
        EXPECT_FALSE(parseScript(bad, ev, error)) << bad;
}

TEST(Script, MalformedLinesNameTheirLine) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"x began 1 2", "line 1"},          {"1 began 1", "line 1"},        {"1 jump 1 2", "line 1"},
        {"0.5 back\n0.2 back", "line 2"},   {"1 back now", "line 1"},       {"1 began 1 2 -4", "line 1"},
        {"\n\n1 moved a b", "line 3"},      {"1", "line 1"},
    };
    for (const auto& [text, where] : bad) {
        std::vector<ScriptEvent> ev;
        std::string error;
        EXPECT_FALSE(parseScript(text, ev, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(CommandLine, ValuesBeyondWhatARunCanUseAreRefused) {
    // The seeds have twenty digits, above the 64-bit maximum of 18446744073709551615, so a
    // conversion that clamps or wraps has to be noticed.
    const std::vector<std::vector<std::string>> bad = {
        {"--seconds", "1e308"},
        {"--seconds", "86400.5"},
        {"--seed", "99999999999999999999"},
        {"--seed", "-99999999999999999999"},
        {"--level", "99999999999999999999"},
    };
    for (const auto& args : bad) {
        RunOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args[0] << " " << args[1];
        // The message must quote the offending value itself.
        EXPECT_NE(error.find(args[1]), std::string::npos) << error;
    }
    RunOptions o;
    std::string error;
    // 86400 is the largest duration accepted, while 86400.5 is refused above. The seed exceeds
    // 4294967295, so it would be cut short in 32 bits.
    EXPECT_TRUE(parse({"--seconds", "86400", "--seed", "18446744073"}, o, error)) << error;
    EXPECT_EQ(o.seed, 18446744073u);
}

TEST(Script, NulBytesAndEndlessTimesAreRefused) {
    // The explicit lengths, 16 and 22, keep the text after the NUL; built from the bare literal,
    // the string would end there. 4e80 and -1e300 are finite as doubles but beyond the range of a
    // float.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {std::string("0.5\0x began 1 2\n", 16), "line 1"},
        {std::string("0.5 began 1 2\n1 back\0\n", 22), "line 2"},
        {"0.5 began 1 2\n1e9 back\n", "line 2"},
        {"86400.01 back\n", "line 1"},
        {"0.5 began 270 4e80\n", "line 1"},
        {"0.5 began 270 480\n0.6 moved -1e300 480\n", "line 2"},
    };
    for (const auto& [text, where] : bad) {
        std::vector<ScriptEvent> ev;
        std::string error;
        EXPECT_FALSE(parseScript(text, ev, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
    std::vector<ScriptEvent> ev;
    std::string error;
    EXPECT_TRUE(parseScript("86400 back\n", ev, error)) << error;
}

TEST(Replay, TheHeaderOfARecordingGivesBackItsOptions) {
    RunOptions recorded;
    recorded.hasSeed = true;
    recorded.seed = 987654321012ULL;
    recorded.level = 41;
    recorded.size = Size(600, 800);
    recorded.extra["board"] = "boards/a b.txt";
    RunOptions replayed;
    replayed.replay = "run.replay";
    std::string error;
    // The duration comes from the "# end" line, and the script becomes the recording's own path,
    // so the same file supplies the events. Its header lines start with "#", which a script treats
    // as comments. The board value contains a space and must come back whole.
    ASSERT_TRUE(applyReplayHeader(replayHeader(recorded) + "1.5 began 10 20 0\n# end 7.25\n", replayed, error)) << error;
    EXPECT_TRUE(replayed.hasSeed);
    EXPECT_EQ(replayed.seed, recorded.seed);
    EXPECT_EQ(replayed.level, 41);
    EXPECT_EQ(replayed.size.width, 600.f);
    EXPECT_EQ(replayed.size.height, 800.f);
    EXPECT_EQ(replayed.extra["board"], "boards/a b.txt");
    EXPECT_DOUBLE_EQ(replayed.seconds, 7.25);
    EXPECT_EQ(replayed.script, "run.replay");
}

TEST(Replay, BadHeadersAreRefused) {
    // The first row is a valid script but lacks the opening "# fizzlemoor replay" line. "5x5" is
    // well formed, so it is refused for its value and not its shape.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"1.0 began 1 2\n", "not a recording"},
        {"# fizzlemoor replay\n# seed x\n", "bad seed"},
        {"# fizzlemoor replay\n# level -1\n", "bad level"},
        {"# fizzlemoor replay\n# size 5x5\n", "bad size"},
        {"# fizzlemoor replay\n# end 1e9\n", "bad end"},
        {"# fizzlemoor replay\n# option\n", "without a name"},
    };
    for (const auto& [text, message] : bad) {
        RunOptions o;
        std::string error;
        EXPECT_FALSE(applyReplayHeader(text, o, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(Replay, ARecordedRunAlwaysHasASeed) {
    const char* argv[] = {"fizzlemoor", "--record", "x.replay"};
    RunOptions o;
    std::string error;
    // No --seed is passed, yet one must be set, because a replay can repeat the run only if the
    // header holds its seed. The cast just fits the char** parameter; writing to these literals
    // would be undefined, so the parser must only read them.
    ASSERT_TRUE(parseCommandLine(3, const_cast<char**>(argv), o, error)) << error;
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.record, "x.replay");
}
