// Cost of the pop-up windows: building the game screen's out-of-moves and quit windows, drawing the
// game screen without (0) and with (1) the out-of-moves window shown, and a window whose long list
// is being flung, with the software renderer of the headless runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "bridges/SoundManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "scene/GameScene.h"
#include "scene/LayerOutOfMove.h"
#include "scene/LayerQuitGame.h"
#include "ui/GameWindow.h"
#include "ui/WindowLayer.h"

using namespace platform;

namespace {

// Times three things about windows: creating two of them, drawing the game scene with or without
// one on top, and drawing a long list in motion. Each benchmark starts with freshScene and ends
// with finish, because the director, the sound manager and the game manager are singletons that
// outlive it. Frames that only bring the scene to the wanted state run outside the measured part.
// The two drawing benchmarks report their time through measureDrawnFrames, so they must be
// registered with UseManualTime.
constexpr float kW = 540, kH = 960;
constexpr int kFramesMeasured = 60;

// Points the director at a renderer and the assets, on an empty running scene.
Scene* freshScene(Renderer* renderer) {
    Director* d = Director::getInstance();
    AudioEngine::useSilentEngine();
    // The sound manager is a singleton that may still hang in the previous scene, so it is
    // detached, without cleanup, before the purge takes that scene down.
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    d->purge();
    d->setVisibleSize(Size(kW, kH));
    d->setRenderer(renderer);
    FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    return scene;
}

// Runs and draws the measured frames, reporting the mean frame time.
void measureDrawnFrames(benchmark::State& state) {
    // Sixty steps of 1/60 s play one second of scene time. If they take 0.3 s of real time, the
    // iteration reports 5 ms.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesMeasured; ++i) Director::getInstance()->mainLoop(1.f / 60, true);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count() / kFramesMeasured);
}

// Must run while the benchmark's local renderer is still alive, since the director points to it
// until the last line.
void finish() {
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    Director::getInstance()->purge();
    Director::getInstance()->setRenderer(nullptr);
}

void BM_BuildGameScreenWindows(benchmark::State& state) {
    NullRenderer renderer;
    Scene* scene = freshScene(&renderer);
    for (auto _ : state) {
        LayerOutOfMove* outOfMove = LayerOutOfMove::create();
        LayerQuitGame* quit = LayerQuitGame::create();
        scene->addChild(outOfMove, 160);
        scene->addChild(quit, 600);
        benchmark::DoNotOptimize(quit);
        // Only creation and adding are timed. Emptying the scene in each round keeps windows from
        // piling up and making later rounds differ.
        state.PauseTiming();
        scene->removeAllChildren();
        Director::getInstance()->mainLoop(0, false);
        state.ResumeTiming();
    }
    finish();
}

void BM_OutOfMovesOverTheGameSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    freshScene(renderer.get());
    Director* d = Director::getInstance();
    GameManager* gm = GameManager::getInstance();
    gm->resetForTests();
    Player blank;
    gm->updatePlayersInfo(&blank, {});
    const bool shown = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Level and seed are set before the scene is started, so that every iteration, with or
        // without the window, begins from the same settings.
        gm->setActiveLevel(8);
        GameKernel::setSeed(3);
        gm->runScene(GameManager::kSceneGame);
        // Four seconds of scene time pass undrawn and untimed before the window may appear.
        for (int i = 0; i < 240; ++i) d->mainLoop(1.f / 60, false);
        // Calls the scene's handler directly, which saves playing the level until the moves run
        // out.
        if (shown) gm->getGameScenePointer()->onOutOfMoves();
        // Runs in both cases, so that each measurement starts after the same 300 frames and the
        // window has had a second to appear.
        for (int i = 0; i < 60; ++i) d->mainLoop(1.f / 60, false);
        state.ResumeTiming();
        measureDrawnFrames(state);
    }
    state.counters["budget_ms"] = 1000.0 / 60;
    // The seed was set through a static call and would otherwise carry over to whatever runs next
    // in this process.
    GameKernel::setSeed(std::nullopt);
    gm->resetForTests();
    finish();
}

// A window with a list of 200 lines in its scrolling content.
class ListWindow : public WindowLayer {
public:
    static ListWindow* create() { return makeAutoreleased<ListWindow>(); }
    bool init() override {
        if (!Layer::init()) return false;
        const Size s = screen();
        // On a 540 by 960 screen the window measures 486 by 768, the third argument is 16.875 each
        // way and the last one is 96.
        if (!initWindow("window/box_corner_top_left_3d_khaki.png", Size(130, 130), Size(s.width / 32, s.width / 32),
                        Size(0.9f * s.width, 0.8f * s.height), 0.1f * s.height))
            return false;
        addCloseButton();
        Node* header = Node::create();
        header->setContentSize(Size(400, 40));
        Node* list = Node::create();
        list->setContentSize(Size(400, 200 * 40));
        for (int i = 0; i < 200; ++i) {
            Label* line = Label::createWithTTF("Line " + std::to_string(i + 1), "fonts/Lato.ttf", 24);
            line->setPosition(200, 200 * 40 - 20 - 40 * float(i));
            list->addChild(line);
        }
        addContent(header, list);
        finishButtons();
        return true;
    }

protected:
    // Button releases have no effect in this window.
    void onButtonReleased(int) override {}
};

void BM_FlingALongListSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    Scene* scene = freshScene(renderer.get());
    Director* d = Director::getInstance();
    ListWindow* window = ListWindow::create();
    scene->addChild(window);
    window->showWindow();
    // These frames are drawn, so that the work of the first draw stays out of the measurement.
    for (int i = 0; i < 60; ++i) d->mainLoop(1.f / 60, true);
    EventDispatcher* input = d->getEventDispatcher();
    for (auto _ : state) {
        state.PauseTiming();
        // A quick upward swipe: the list flies on and slows down.
        input->touchBegan(0, Vec2(270, 300));
        // A frame passes before each move, so the finger covers 40 units per 1/60 s, or 2400 a
        // second. Without these frames the whole swipe would take no scene time.
        for (int i = 1; i <= 4; ++i) {
            d->mainLoop(1.f / 60, false);
            input->touchMoved(0, Vec2(270, 300 + 40.f * float(i)));
        }
        // Released where the last move ended, at 300 + 4 * 40 = 460, with no frame in between that
        // would make the finger rest.
        input->touchEnded(0, Vec2(270, 460));
        state.ResumeTiming();
        measureDrawnFrames(state);
    }
    state.counters["budget_ms"] = 1000.0 / 60;
    finish();
}

} // namespace

// Uses the framework's own timer, which the pauses in the loop stop; the two below supply their
// time themselves.
BENCHMARK(BM_BuildGameScreenWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutOfMovesOverTheGameSoftware)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlingALongListSoftware)->UseManualTime()->Unit(benchmark::kMillisecond);
