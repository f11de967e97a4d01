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

#include "tools/social/SocialServer.h"
#include "tools/social/SqliteStore.h"

namespace {

constexpr int kFriends = 200;

// A running service on a file store whose player "me" has 200 friends.
struct Service {
    std::filesystem::path dir;
    std::unique_ptr<social::SqliteStore> store;
    std::unique_ptr<social::SocialServer> server;
    std::thread thread;
    int port = 0;
    std::string token;

    Service() {
        social::initCrypto();
        dir = std::filesystem::temp_directory_path() / ("fizz-social-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store = std::make_unique<social::SqliteStore>((dir / "social.sqlite").string());
        social::ServerConfig config;
        config.hashOps = crypto_pwhash_OPSLIMIT_MIN;
        config.hashMemory = crypto_pwhash_MEMLIMIT_MIN;
        server = std::make_unique<social::SocialServer>(*store, config);
        port = server->bind(0);
        thread = std::thread([this] { server->serve(); });
        server->waitUntilReady();

        httplib::Client client("127.0.0.1", port);
        const auto made = client.Post("/accounts", R"({"name":"me","password":"benchmark"})", "application/json");
        const auto me = nlohmann::json::parse(made->body);
        token = me["token"];
        const std::string scores(600, 'x');
        for (int i = 0; i < kFriends; ++i) {
            char id[32];
            std::snprintf(id, sizeof id, "fm%014d", i);
            social::PlayerRecord r;
            r.id = id;
            r.name = std::string("friend") + std::to_string(i);
            r.firstName = r.name;
            r.scores = scores;
            r.maxLevelReached = i % 76;
            store->createAccount(r, "not a usable hash");
            const std::string code = "BENCH" + std::to_string(i);
            store->addInvite(social::Invite{code, r.id, 0, ""});
            std::string inviter;
            store->acceptInvite(code, me["id"], inviter);
        }
    }

    ~Service() {
        server->stop();
        thread.join();
        server.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

Service& service() {
    static Service s;
    return s;
}

void BM_SocialFriendsList200(benchmark::State& state) {
    Service& s = service();
    httplib::Client client("127.0.0.1", s.port);
    client.set_keep_alive(true);
    const httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto r = client.Get("/friends", headers);
        if (!r || r->status != 200) {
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
        const auto dir = std::filesystem::temp_directory_path() / ("fizz-social-start-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            social::SqliteStore store((dir / "social.sqlite").string());
            social::SocialServer server(store, {});
            const int port = server.bind(0);
            std::thread t([&] { server.serve(); });
            server.waitUntilReady();
            httplib::Client client("127.0.0.1", port);
            benchmark::DoNotOptimize(client.Get("/health"));
            server.stop();
            t.join();
        }
        std::filesystem::remove_all(dir);
    }
}
BENCHMARK(BM_SocialStartup)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
