#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>
#include <sodium.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/ScoreAlphabet.h"
#include "tools/social/SocialServer.h"
#include "tools/social/SqliteStore.h"

using json = nlohmann::json;

// A player signed in to the service under test.
struct TestAccount {
    std::string id;
    std::string token;
};

// The service on a free local port over an in-memory store, and a client talking to it.
class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(social::initCrypto());
        store = std::make_unique<social::SqliteStore>(":memory:");
        social::ServerConfig config;
        // The cheapest hashing keeps the tests quick; the service itself uses the interactive level.
        config.hashOps = crypto_pwhash_OPSLIMIT_MIN;
        config.hashMemory = crypto_pwhash_MEMLIMIT_MIN;
        configure(config);
        server = std::make_unique<social::SocialServer>(*store, config);
        port = server->bind(0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->serve(); });
        server->waitUntilReady();
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }

    // Lets a test's fixture change the service's settings before it starts.
    virtual void configure(social::ServerConfig&) {}

    void TearDown() override {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
    }

    // The authorization header of a token.
    static httplib::Headers auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    // Sends a JSON request and returns the answer (never null: a failed exchange fails the test).
    httplib::Result send(const std::string& method, const std::string& path, const json& body,
                         const std::string& token = "") {
        const httplib::Headers headers = token.empty() ? httplib::Headers{} : auth(token);
        const std::string text = body.is_null() ? "" : body.dump();
        httplib::Result r = method == "GET"      ? client->Get(path, headers)
                            : method == "POST"   ? client->Post(path, headers, text, "application/json")
                            : method == "PUT"    ? client->Put(path, headers, text, "application/json")
                                                 : client->Delete(path, headers);
        EXPECT_TRUE(r) << method << " " << path << " got no answer";
        return r;
    }

    // The JSON body of an answer.
    static json body(const httplib::Result& r) { return r ? json::parse(r->body, nullptr, false) : json(); }

    // Creates an account and returns its id and token.
    TestAccount create(const std::string& name, const std::string& password = "correct horse") {
        const auto r = send("POST", "/accounts", json{{"name", name}, {"password", password}});
        EXPECT_EQ(r->status, 201) << r->body;
        const json j = body(r);
        return TestAccount{j.value("id", ""), j.value("token", "")};
    }

    // Makes two accounts friends through an invite code of the first.
    void befriend(const TestAccount& inviter, const TestAccount& invitee) {
        const std::string code = body(send("POST", "/invites", json::object(), inviter.token))["code"];
        ASSERT_EQ(send("POST", "/friends", json{{"code", code}}, invitee.token)->status, 201);
    }

    // The 600-character form of 200 values (missing ones are 0).
    static std::string levelString(const std::vector<int>& values) {
        std::string out;
        for (std::size_t i = 0; i < 200; ++i) {
            const int v = i < values.size() ? values[i] : 0;
            out += kScoreAlphabet[v % 64];
            out += kScoreAlphabet[(v / 64) % 64];
            out += kScoreAlphabet[v / 4096];
        }
        return out;
    }

    // A valid progress upload.
    static json progress() {
        return json{{"scores", levelString({120, 95, 3000})},
                    {"timesPlayed", levelString({4, 2, 7})},
                    {"maxLevelReached", 3},
                    {"hasRated", false},
                    {"earnedCoins", 60},
                    {"usedCoins", 10},
                    {"activeLives", 4},
                    {"maxLives", 5},
                    {"lastTimeLifeObtained", 851234567.5}};
    }

    // An encoded PNG of the given size.
    static std::string png(unsigned width, unsigned height) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 7);
        png_alloc_size_t size = 0;
        EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
        std::string out(size, '\0');
        EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
        out.resize(size);
        return out;
    }

    std::unique_ptr<social::SqliteStore> store;
    std::unique_ptr<social::SocialServer> server;
    std::unique_ptr<httplib::Client> client;
    std::thread thread;
    int port = 0;
};
