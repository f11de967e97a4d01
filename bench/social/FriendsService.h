/*
 * Sets up a social server for benchmarks, on a thread of its own and reachable over loopback. The
 * constructor creates the main account through a real HTTP request, then writes the friends
 * straight into the store, which avoids a request for each. When it returns, id, token and
 * address() are ready for use by a client. The destructor stops the server and deletes the folder.
 */
#pragma once

#include <httplib.h>
#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>

#include "tools/social/SocialServer.h"
#include "tools/social/SqliteStore.h"

// A running service on a file store in a fresh folder whose player "me" has `friends` friends
// (ids fm00000000000000, fm00000000000001, ...), each with the given picture when there is one.
struct FriendsService {
    std::filesystem::path dir;
    std::unique_ptr<social::SqliteStore> store;
    // Built on a reference to the store, so it must be destroyed before it.
    std::unique_ptr<social::SocialServer> server;
    std::thread thread;
    int port = 0;
    std::string id, token;

    FriendsService(const std::string& name, int friends, const std::string& png = "") {
        social::initCrypto();
        // The process id keeps benchmarks running side by side apart; a folder left under the same
        // name is wiped first.
        dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store = std::make_unique<social::SqliteStore>((dir / "social.sqlite").string());
        social::ServerConfig config;
        // libsodium's lowest cost settings keep password hashing from slowing the set-up.
        config.hashOps = crypto_pwhash_OPSLIMIT_MIN;
        config.hashMemory = crypto_pwhash_MEMLIMIT_MIN;
        server = std::make_unique<social::SocialServer>(*store, config);
        // Port 0 lets the system choose a free port, and the result is kept for the clients.
        port = server->bind(0);
        thread = std::thread([this] { server->serve(); });
        // The request below must not go out before the new thread is serving.
        server->waitUntilReady();

        httplib::Client client("127.0.0.1", port);
        const auto made = client.Post("/accounts", R"({"name":"me","password":"benchmark"})", "application/json");
        const auto me = nlohmann::json::parse(made->body);
        id = me["id"];
        token = me["token"];
        if (!png.empty()) store->setPicture(id, png, "/" + id + "/picture");
        const std::string scores(600, 'x');
        for (int i = 0; i < friends; ++i) {
            char friendId[32];
            // Pads to 14 digits, so 12 becomes fm00000000000012, 16 characters in all.
            std::snprintf(friendId, sizeof friendId, "fm%014d", i);
            social::PlayerRecord r;
            r.id = friendId;
            r.name = std::string("friend") + std::to_string(i);
            r.firstName = r.name;
            r.scores = scores;
            // Levels run from 0 to 75 and then repeat: friend 76 is back at 0.
            r.maxLevelReached = i % 76;
            // A fixed text stands in the hash's place, so no hash is computed per friend.
            store->createAccount(r, "not a usable hash");
            if (!png.empty()) store->setPicture(r.id, png, "/" + r.id + "/picture");
            const std::string code = "BENCH" + std::to_string(i);
            // Each friend issues an invite with its own code and the main player accepts it, which
            // links the two.
            store->addInvite(social::Invite{code, r.id, 0, ""});
            std::string inviter;
            store->acceptInvite(code, id, inviter);
        }
    }

    ~FriendsService() {
        // Stopping lets serve() return, without which join() would wait forever. The folder goes
        // last, once the store is closed.
        server->stop();
        thread.join();
        server.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
};
