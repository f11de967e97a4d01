// Requests per second of the social service reading a friends list of 200 friends, over local HTTP.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

#include "FriendsService.h"
#include "tools/social/SocialServer.h"
#include "tools/social/SqliteStore.h"

namespace {

constexpr int kFriends = 200;

// The service whose player "me" has 200 friends.
FriendsService& service() {
    // The service is built on the first call and then kept, so later runs reuse the same friends.
    // The language makes this safe for the four-thread run: the other threads wait while one
    // constructs it.
    static FriendsService s("fizz-social-bench", kFriends);
    return s;
}

void BM_SocialFriendsList200(benchmark::State& state) {
    FriendsService& s = service();
    // Each benchmark thread runs this function, so each has its own client and connection.
    httplib::Client client("127.0.0.1", s.port);
    client.set_keep_alive(true);
    const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto r = client.Get("/friends", headers);
        if (!r || r->status != 200) {
            // SkipWithError does not leave the loop by itself, so the break must follow it.
            state.SkipWithError("request failed");
            break;
        }
        bytes += r->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_SocialFriendsList200)->Threads(1)->Threads(4)->UseRealTime();

// Time from constructing the store and server on a fresh folder to answering the first request.
void BM_SocialStartup(benchmark::State& state) {
    social::initCrypto();
    for (auto _ : state) {
        // The process id keeps two runs at the same time out of each other's folder.
        const auto dir = std::filesystem::temp_directory_path() / ("fizz-social-start-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            // Declared before the server and inside this block, so the store outlives the server
            // and both are gone before the folder is removed.
            social::SqliteStore store((dir / "social.sqlite").string());
            social::SocialServer server(store, {});
            // Port 0 lets the system pick a free port; the client needs the number returned here.
            const int port = server.bind(0);
            std::thread t([&] { server.serve(); });
            server.waitUntilReady();
            httplib::Client client("127.0.0.1", port);
            benchmark::DoNotOptimize(client.Get("/health"));
            server.stop();
            // The thread uses the server by reference, so it must end before the server is
            // destroyed.
            t.join();
        }
        std::filesystem::remove_all(dir);
    }
}
BENCHMARK(BM_SocialStartup)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
