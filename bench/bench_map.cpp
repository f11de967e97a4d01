// Frame cost and memory of the level-map scene while the map scrolls from top to bottom at full
// zoom-out (and at the opening scale), every stage open so that every stage's decorations animate,
// with the map's windows built (hidden) as the scene builder makes them. frame_cpu_ms is the best
// iteration's processor time per frame, which a busy machine inflates less than the wall time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/GameManager.h"
#include "app/Player.h"
#include "map/LayerMapWorld.h"
#include "map/Zoomable.h"
#include "platform/backends/NullRenderer.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"

using namespace platform;

namespace {

constexpr float kW = 540, kH = 960;
// Three seconds of frames sweep the whole map once.
constexpr int kFramesMeasured = 180;

// Processor time of this thread in seconds: on a busy machine it shows the frame's own cost.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Resident memory of the process in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Bytes of the distinct textures the nodes below n draw with (4 bytes a pixel).
void textureBytes(Node* n, std::set<const Texture*>& seen, double& bytes, int& nodes) {
    ++nodes;
    if (auto* s = dynamic_cast<Sprite*>(n)) {
        const Texture* t = s->getTexture();
        if (t && seen.insert(t).second) bytes += 4.0 * t->getPixelsWide() * t->getPixelsHigh();
    }
    for (Node* c : n->getChildren()) textureBytes(c, seen, bytes, nodes);
}

void runMapScroll(benchmark::State& state, Renderer* renderer, bool draw, float zoomFactor) {
    Director* d = Director::getInstance();
    AudioEngine::useSilentEngine();
    FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    const std::string dir = (std::filesystem::temp_directory_path() / "fizz-bench-map").string();
    std::filesystem::create_directories(dir);
    FileUtils::getInstance()->setWritablePath(dir + "/");
    GameManager* gm = GameManager::getInstance();
    Player user;
    user.setID("-1");
    user.setMaxLevelReached(LayerMapWorld::kLevelCount - 1);
    double textureMB = 0, residentMB = -1, nodeCount = 0, cpuMs = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        d->purge();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        d->setVisibleSize(Size(kW, kH));
        d->setRenderer(renderer);
        gm->resetForTests();
        gm->updatePlayersInfo(&user, {});
        const double before = residentBytes();
        gm->runScene(GameManager::kSceneMap);
        LayerMapWorld* map = gm->getMapWorld();
        Zoomable* zoom = map->getZoomable();
        zoom->setScale(zoom->getMinScale() * zoomFactor);
        // Let every decoration start its loop and draw once so that every picture is loaded.
        for (int i = 0; i < 90; ++i) d->mainLoop(1.f / 60, draw);
        const float minY = kH - map->getStageWidth() * LayerMapWorld::kStageCount * zoom->getScaleY();
        const float x = (kW - map->getStageWidth() * zoom->getScaleX()) / 2;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        for (int i = 0; i < kFramesMeasured; ++i) {
            // The content sweeps from the top of the map to the bottom.
            zoom->setPosition(x, minY * (1.f - float(i) / float(kFramesMeasured - 1)));
            d->mainLoop(1.f / 60, draw);
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const double cpu = threadSeconds() - cpuStart;
        state.SetIterationTime(spent.count() / kFramesMeasured);
        state.PauseTiming();
        cpuMs = std::min(cpuMs, 1000.0 * cpu / kFramesMeasured);
        std::set<const Texture*> seen;
        double bytes = 0;
        int nodes = 0;
        textureBytes(d->getRunningScene(), seen, bytes, nodes);
        textureMB = bytes / (1024.0 * 1024.0);
        nodeCount = nodes;
        // The first build shows the growth; later ones reuse memory the first one freed.
        if (residentMB < 0) residentMB = (residentBytes() - before) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 1000.0 / 60;
    state.counters["frame_cpu_ms"] = cpuMs;
    state.counters["texture_MB"] = textureMB;
    state.counters["resident_growth_MB"] = residentMB;
    state.counters["nodes"] = nodeCount;
    d->purge();
    gm->resetForTests();
    d->setRenderer(nullptr);
}

void BM_MapScrollFullZoomOutUpdate(benchmark::State& state) {
    NullRenderer renderer;
    runMapScroll(state, &renderer, false, 1.f);
}

void BM_MapScrollFullZoomOutSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    runMapScroll(state, renderer.get(), true, 1.f);
}

// The same sweep at the scale the map opens with.
void BM_MapScrollStartScaleSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    runMapScroll(state, renderer.get(), true, 1.9f);
}

} // namespace

BENCHMARK(BM_MapScrollFullZoomOutUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapScrollFullZoomOutSoftware)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapScrollStartScaleSoftware)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
