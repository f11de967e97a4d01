// A whole social sync of the desktop game against the social service, over local HTTP: the user's
// record, a list of 200 friends and the 201 pictures fetched into a cold picture cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FriendsService.h"
#include "app/GameManager.h"
#include "bridges/NativeExports.h"
#include "bridges/SocialManager.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "platform/services/HostBridge.h"
#include "platform/services/HttpClient.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/SocialHost.h"

namespace {

constexpr int kFriends = 200;

// The service with a player "me" who has 200 friends, each with a 100 x 100 picture, and the game
// signed in as "me" with its picture cache in a folder of its own.
struct SyncSetup {
    FriendsService service{"fizz-sync-bench", kFriends, picture()};
    std::filesystem::path cache = service.dir / "game";

    SyncSetup() {
        std::filesystem::create_directories(cache);
        platform::AudioEngine::useSilentEngine();
        platform::FileUtils::getInstance()->setWritablePath(cache.string() + "/");
        platform::KeyValueStore::resetInstance();
        platform::KeyValueStore* settings = platform::KeyValueStore::getInstance();
        settings->setStringForKey(platform::SocialHost::kAddressKey, service.address());
        settings->setStringForKey(platform::SocialHost::kTokenKey, service.token);
        settings->flush();
        registerNativeExports();
        platform::SocialHost::getInstance()->install();
        SocialManager::getInstance()->setPictureEndpoint(service.address());
        GameManager::getInstance()->loadLocalData();
    }

    // A 100 x 100 PNG as bytes.
    static std::string picture() {
        const std::string path = (std::filesystem::temp_directory_path() / ("fizz-sync-pic-" + std::to_string(getpid()) + ".png")).string();
        platform::Image img(100, 100, 0x336699FFu);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) img.setPixel(x, y, 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8);
        img.savePng(path);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
        return bytes;
    }

    // Empties the picture cache.
    void coldCache() const {
        for (const auto& e : std::filesystem::directory_iterator(cache))
            if (e.path().extension() == ".png") std::filesystem::remove(e.path());
        platform::TextureCache::getInstance()->removeAllTextures();
    }
};

void BM_SocialSync200FriendsColdPictures(benchmark::State& state) {
    static SyncSetup setup;
    platform::Director* director = platform::Director::getInstance();
    platform::HttpClient* http = platform::HttpClient::getInstance();
    std::size_t pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.coldCache();
        state.ResumeTiming();
        SocialManager* social = SocialManager::getInstance();
        social->startSyncing(GameManager::getInstance()->getMainUser());
        // Done when the list is complete and every picture request was answered.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((social->getSyncState() == SocialManager::kSyncRunning || http->getPendingCount() > 0) &&
               std::chrono::steady_clock::now() < deadline) {
            director->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        if (social->getSyncState() != SocialManager::kSyncDone || social->getFriends().size() != kFriends) {
            state.SkipWithError("the sync did not complete");
            break;
        }
        state.PauseTiming();
        std::size_t cached = 0;
        for (const auto& e : std::filesystem::directory_iterator(setup.cache))
            if (e.path().extension() == ".png") ++cached;
        pictures = cached;
        state.ResumeTiming();
    }
    state.counters["pictures"] = double(pictures);
    state.SetItemsProcessed(state.iterations() * (kFriends + 1));
}
BENCHMARK(BM_SocialSync200FriendsColdPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

BENCHMARK_MAIN();
