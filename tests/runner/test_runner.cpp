/*
 * Checks the runner from outside and from inside. Some tests start the game binary through the
 * shell and judge it by its exit status and by the screenshot, node dump or stderr text it leaves;
 * the demo scene and a small recording application run within the test process instead. The
 * expected statuses are 0 for a run that finishes, 1 for a dump that cannot be written and 2 for
 * options or input files that are refused. Tests inside the process share the one Director, so
 * whoever sets a renderer or a scene there has to clear it again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>
#include <unistd.h>
#include <string>

#include <nlohmann/json.hpp>

#include "app/DemoScene.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/backends/Runner.h"
#include "platform/core/Image.h"
#include "platform/core/Random.h"
#include "platform/nodes/TextureCache.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Renders the demo scene after a number of 1/60 s frames from a seed.
Image renderDemo(uint64_t seed, int frames) {
    Director* d = Director::getInstance();
    d->purge();
    auto renderer = SdlRenderer::createSoftware(540, 960);
    d->setVisibleSize(Size(540, 960));
    d->setRenderer(renderer.get());
    // The seed comes before createDemoScene(), so that random numbers drawn while the scene is
    // built repeat as well.
    Random::cosmetic().seed(seed);
    d->runWithScene(createDemoScene());
    // The step is fixed and not taken from a real clock, so 150 frames are 2.5 s of game time on a
    // machine of any speed.
    for (int i = 0; i < frames; ++i) d->mainLoop(1.f / 60, false);
    d->drawScene();
    Image img;
    EXPECT_TRUE(renderer->readPixels(img));
    // The renderer belongs to this function. The scene and the textures are let go while it still
    // exists, and the director's pointer to it is cleared before the return would leave it
    // dangling.
    d->purge();
    TextureCache::getInstance()->removeAllTextures();
    d->setRenderer(nullptr);
    return img;
}

std::size_t distinctColours(const Image& img) {
    // Looks at every third pixel in both directions, 180 x 320 = 57600 samples for a 540x960
    // picture. A picture of one colour gives 1.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.getHeight(); y += 3)
        for (int x = 0; x < img.getWidth(); x += 3) colours.insert(img.getPixel(x, y));
    return colours.size();
}

int run(const std::string& args) {
    // The output is thrown away, so callers have only the exit status and the files the game
    // wrote.
    std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor " + args + " > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/fizz-runner-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(DemoScene, ScreenshotIsARealPictureAndRepeatsWithTheSameSeed) {
    // The two renders share nothing but the seed and the frame count, so state carried over from
    // the first into the second would show up as different pixels.
    Image a = renderDemo(7, 150);
    Image b = renderDemo(7, 150);
    ASSERT_EQ(a.getWidth(), 540);
    ASSERT_EQ(a.getHeight(), 960);
    EXPECT_GT(distinctColours(a), 200u) << "the frame should be a picture, not a blank";
    EXPECT_TRUE(a.getData() == b.getData()) << "same seed and frames must give the same pixels";
}

TEST(Runner, HeadlessRunWritesAScreenshot) {
    TempDir dir;
    fs::path shot = dir.path / "shot.png";
    fs::path script = dir.path / "s.txt";
    // The last line plays at 0.5 s, half way through the run, which must still end with status 0
    // and write its picture.
    std::ofstream(script) << "0.2 began 270 480\n0.3 moved 300 480\n0.4 ended 300 480\n0.5 back\n";
    ASSERT_EQ(run("--headless --seconds 1 --seed 3 --data-dir " + (dir.path / "data").string() + " --script " +
                  script.string() + " --screenshot " + shot.string()),
              0);
    Image img;
    ASSERT_TRUE(img.loadFile(shot.string()));
    EXPECT_EQ(img.getWidth(), 540);
    EXPECT_EQ(img.getHeight(), 960);
    EXPECT_GT(distinctColours(img), 50u);
}

// Every object of a dumped node tree with the type, depth first.
void collectType(const nlohmann::json& node, const std::string& type, std::vector<const nlohmann::json*>& out) {
    // The pointers lead into the tree itself, so the parsed root has to outlive out. Reading a
    // missing key of a const node is undefined in this library: each node needs both "type" and
    // "children". Matches are appended, and out is not cleared first.
    if (node["type"] == type) out.push_back(&node);
    for (const nlohmann::json& c : node["children"]) collectType(c, type, out);
}

TEST(Runner, DumpNodesWritesTheRunningSceneTreeAtTheEnd) {
    TempDir dir;
    fs::path tree = dir.path / "nodes.json";
    ASSERT_EQ(run("--headless --level 0 --seed 3 --seconds 2 --data-dir " + (dir.path / "data").string() +
                  " --dump-nodes " + tree.string()),
              0);
    std::ifstream in(tree);
    const nlohmann::json root = nlohmann::json::parse(in);
    EXPECT_EQ(root["type"], "Scene");
    EXPECT_EQ(root["w"], 540);
    std::vector<const nlohmann::json*> scenes, bubbles;
    collectType(root, "GameScene", scenes);
    ASSERT_EQ(scenes.size(), 1u);
    collectType(root, "BubbleObject", bubbles);
    ASSERT_GE(bubbles.size(), 25u);
    // The settled board lies on the screen; a bubble is a point (its centre) inside its pictures' boxes.
    for (const nlohmann::json* b : bubbles) {
        const double x = (*b)["x"], y = (*b)["y"];
        EXPECT_GT(x, 0);
        EXPECT_LT(x, 540);
        // Stops the test here, since taking element 0 of an empty list below would be undefined.
        ASSERT_FALSE((*b)["children"].empty());
        const nlohmann::json& picture = (*b)["children"][0];
        EXPECT_GT(picture["w"].get<double>(), 20);
        // A picture's x is the edge of its box, while a bubble's x is its centre. For a bubble at
        // 130 with a picture 60 wide, the picture's x has to be 100, give or take 0.02.
        EXPECT_NEAR(picture["x"].get<double>() + picture["w"].get<double>() / 2, x, 0.02);
        EXPECT_NEAR(picture["y"].get<double>() + picture["h"].get<double>() / 2, y, 0.02);
    }
    // An unwritable file fails the run.
    EXPECT_EQ(run("--headless --seconds 0.2 --data-dir " + (dir.path / "data").string() +
                  " --dump-nodes " + (dir.path / "missing" / "nodes.json").string()),
              1);
}

TEST(Runner, SizeOptionSetsTheScreenshotSize) {
    TempDir dir;
    fs::path shot = dir.path / "small.png";
    // Has the same 9:16 shape as the 540x960 that runs without --size produce, but other numbers,
    // so an ignored option fails the checks below.
    ASSERT_EQ(run("--headless --size 360x640 --seconds 0.5 --data-dir " + (dir.path / "data").string() +
                  " --screenshot " + shot.string()),
              0);
    Image img;
    ASSERT_TRUE(img.loadFile(shot.string()));
    EXPECT_EQ(img.getWidth(), 360);
    EXPECT_EQ(img.getHeight(), 640);
}

TEST(Runner, WindowWithoutFocusStartsInTheForegroundAndPlays) {
    // The dummy video driver opens windows that never get focus, like a window manager that does
    // not focus new windows. Game time must run (the run ends by --seconds) with no trip to the
    // background, and the level must be on screen.
    TempDir dir;
    fs::path shot = dir.path / "window.png";
    fs::path log = dir.path / "log.txt";
    // If game time stood still, --seconds would never be reached; timeout then stops the game
    // after 60 real seconds and exits with 124, which fails the status check instead of hanging
    // the suite. --log is needed for the search below, as without the log a missing "entering
    // background" would prove nothing.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " + std::string(FIZZ_BINARY_DIR) +
                            "/fizzlemoor --level 0 --seed 3 --seconds 2.5 --log --data-dir " +
                            (dir.path / "data").string() + " --screenshot " + shot.string() + " > " + log.string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the run must end by itself";
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("entering background"), std::string::npos) << text.substr(0, 2000);
    Image img;
    ASSERT_TRUE(img.loadFile(shot.string()));
    EXPECT_GT(distinctColours(img), 50u);
}

TEST(Runner, BadScriptOrOptionFailsWithoutRunning) {
    TempDir dir;
    fs::path script = dir.path / "bad.txt";
    // The touch has an x but no y.
    std::ofstream(script) << "0.5 began 1\n";
    EXPECT_EQ(run("--headless --script " + script.string()), 2);
    EXPECT_EQ(run("--headless --script " + (dir.path / "missing.txt").string()), 2);
    // This run and the next pass neither --headless nor a dummy driver, so without a display they
    // can pass only if the options are settled before a window opens.
    EXPECT_EQ(run("--size nonsense"), 2);
    EXPECT_EQ(run("--help"), 0);
}

namespace {
// Runs the game and keeps what it printed on stderr.
int runCapturingStderr(const std::string& args, std::string& err) {
    // The process id keeps test programs running side by side apart. Calls within one process
    // reuse the name, so they must not overlap.
    const std::string errFile = "/tmp/fizz-runner-stderr-" + std::to_string(getpid()) + ".txt";
    std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor " + args + " > /dev/null 2>" + errFile;
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(Runner, HostileOptionsAndInputFilesGiveOneLineAndStatus2) {
    TempDir dir;
    const fs::path emptyAssets = dir.path / "empty-assets";
    fs::create_directories(emptyAssets);
    const fs::path nul = dir.path / "nul.txt";
    // The explicit length of 16 carries the text past the NUL; built from the bare literal, the
    // string would end after "0.5".
    std::ofstream(nul, std::ios::binary) << std::string("0.5\0x began 1 2\n", 16);
    const fs::path far = dir.path / "far.txt";
    // The first line is valid and only the second is out of range, so the whole script has to be
    // checked before the run starts.
    std::ofstream(far) << "0.5 began 1 2\n1e9 back\n";
    const fs::path big = dir.path / "big.txt";
    {
        // 500000 lines of 9 bytes make 4.5 million bytes, above 4 MB (4194304). The inner block
        // closes the stream, so the file is complete on disk before the game reads it.
        std::ofstream out(big);
        for (int i = 0; i < 500000; ++i) out << "0.5 back\n";
    }
    // Each pair holds the options and a text the error line must contain. 75 is the first number
    // after the unbroken levels 0 to 74, the long seed does not fit in 64 bits, and 1e308 is still
    // a finite double, so only a range check can refuse it. /dev/zero never ends: reading it to
    // the end would not return.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--level 75", "'75'"},
        {"--level 99999", "'99999'"},
        {"--assets /nonexistent", "/nonexistent"},
        {"--assets " + emptyAssets.string(), "empty-assets"},
        {"--seed 99999999999999999999", "99999999999999999999"},
        {"--levle 3", "--levle"},
        {"--script " + dir.path.string(), "is a folder"},
        {"--script /dev/zero", "not a regular file"},
        {"--script " + big.string(), "larger than 4 MB"},
        {"--script " + nul.string(), "NUL"},
        {"--script " + far.string(), "1e9"},
        {"--seconds 1e308", "1e308"},
    };
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args);
        std::string err;
        EXPECT_EQ(runCapturingStderr("--headless " + args, err), 2);
        // A single newline means a single line of message, with no usage text or further errors
        // after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(says), std::string::npos) << err;
    }
    // The game's own --board option is known, and its file is read within bounds too.
    const fs::path board = dir.path / "board.txt";
    // Six rows of five, each shifted by one against the row above, so no number has its equal
    // beside, above or below it.
    std::ofstream(board) << "1 2 3 4 1\n2 3 4 1 2\n3 4 1 2 3\n4 1 2 3 4\n1 2 3 4 1\n2 3 4 1 2\n";
    std::string err;
    EXPECT_EQ(runCapturingStderr("--headless --seconds 0.2 --level 6 --board " + board.string(), err), 0) << err;
    EXPECT_NE(runCapturingStderr("--headless --level 6 --board /dev/zero", err), 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
}

namespace {
// Records what the runner tells the application, and the touches its scene receives.
struct RecordingApp : Application {
    // Kept in order of arrival and compared as a whole, so a missing, extra or swapped event fails
    // the test.
    std::vector<std::string> events;
    bool applicationDidFinishLaunching() override {
        Scene* s = Scene::create();
        auto* l = EventListenerTouchOneByOne::create();
        // The listeners capture this, so the application has to outlive the scene they are
        // attached to.
        l->onTouchBegan = [this](Touch* t, Event*) {
            // The x is cut to a whole number, so the text can be compared exactly; y is not
            // recorded.
            events.push_back("began " + std::to_string(int(t->getLocation().x)) + " " + std::to_string(t->getId()));
            return true;
        };
        l->onTouchEnded = [this](Touch* t, Event*) { events.push_back("ended " + std::to_string(t->getId())); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, s);
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [this](KeyCode c, Event*) {
            if (c == KeyCode::Back) events.push_back("back");
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, s);
        Director::getInstance()->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {
        events.push_back("background");
        // Stops the director until the matching startAnimation() below, so the script's later
        // lines have to be played while it stands still.
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        events.push_back("foreground");
        Director::getInstance()->startAnimation();
    }
};
} // namespace

TEST(Runner, ScriptDrivesTouchesKeysAndLifecycleOnTheVirtualClock) {
    TempDir dir;
    fs::path script = dir.path / "s.txt";
    // Touches without an id get 0, and the second pair names 2. The eight lines give seven events:
    // the background line at 1.6 finds the application already in the background and adds nothing.
    // The foreground line at 2.5 must still arrive, so the script's clock has to run on while the
    // director is stopped.
    std::ofstream(script) << "0.5 began 100 200\n0.6 ended 100 200\n0.7 began 50 60 2\n0.8 ended 50 60 2\n"
                             "1.0 back\n1.5 background\n1.6 background\n2.5 foreground\n";
    RunOptions o;
    o.headless = true;
    o.seconds = 3;
    o.script = script.string();
    o.dataDir = (dir.path / "data").string();
    RecordingApp app;
    ASSERT_EQ(runApplication(app, o), 0);
    EXPECT_EQ(app.events, (std::vector<std::string>{"began 100 0", "ended 0", "began 50 2", "ended 2", "back",
                                                    "background", "foreground"}));
}
