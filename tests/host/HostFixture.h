#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../menus/MenusFixture.h"
#include "app/GameManager.h"
#include "bridges/NativeExports.h"
#include "bridges/SocialManager.h"
#include "menus/DesktopSocial.h"
#include "menus/LayerFacebook.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/services/FileUtils.h"
#include "platform/services/HostBridge.h"
#include "platform/services/HttpClient.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/SocialHost.h"

using json = nlohmann::json;

// The real fizzlemoor-social started as a child on a free local port with its own data folder.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::string& dataDir) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execl(FIZZ_SOCIAL_BINARY, FIZZ_SOCIAL_BINARY, "--port", "0", "--data-dir", dataDir.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
        char line[512] = {};
        // "fizzlemoor-social listening on http://127.0.0.1:PORT"
        if (out_ && std::fgets(line, sizeof line, out_)) {
            const std::string first = line;
            const auto colon = first.rfind(':');
            if (colon != std::string::npos) port_ = std::atoi(first.c_str() + colon + 1);
        }
    }
    ~ServiceProcess() {
        kill();
        if (out_) std::fclose(out_);
    }
    // Stops the service at once, as a crash or a pulled cable would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    int port_ = 0;
};

// The game with the desktop host on the virtual clock; the clock waits while HTTP requests are out,
// so the connection window's time limit measures game time and never the machine's speed.
class HostTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        platform::HttpClient::getInstance()->setTimeout(5);
        useDevice(dir.path());
    }
    void TearDown() override {
        waitForNetwork();
        LayerFacebook::setSignInGate(nullptr);
        platform::SocialHost::getInstance()->resetForTests();
        platform::HostBridge::getInstance()->unregisterAll();
        SocialManager::getInstance()->resetForTests();
        platform::Director::getInstance()->getEventDispatcher()->setTextEditing(false);
        platform::HttpClient::getInstance()->setTimeout(30);
        MenusTest::TearDown();
    }

    // Makes the process one device: its own writable folder and settings, a fresh game that loads
    // them, and the host installed as the game's start installs it.
    void useDevice(const std::string& folder) {
        waitForNetwork();
        platform::Director::getInstance()->purge();
        platform::FileUtils::getInstance()->setWritablePath(folder);
        platform::KeyValueStore::resetInstance();
        GameManager::getInstance()->resetForTests();
        SocialManager::getInstance()->resetForTests();
        platform::HostBridge::getInstance()->unregisterAll();
        platform::SocialHost::getInstance()->resetForTests();
        registerNativeExports();
        installDesktopSocial();
        platform::SocialHost::getInstance()->setWebsiteOpener([this](const std::string& url) { opened.push_back(url); });
        GameManager::getInstance()->loadLocalData();
    }

    // Delivers HTTP answers (real time) until none is out, at most ten seconds.
    static void waitForNetwork() {
        platform::Director* d = platform::Director::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (platform::HttpClient::getInstance()->getPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            d->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        d->runMainThreadQueue();
    }
    // Runs game frames of 1/60 s; before each one the network is let to answer.
    static void run(float seconds) {
        const int frames = int(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            waitForNetwork();
            platform::Director::getInstance()->mainLoop(1.f / 60, false);
        }
    }
    // A host call and its answer: ok and the message.
    struct Answer {
        bool done = false, ok = false;
        std::string message;
    };
    static platform::SocialHost::Done into(Answer& a) {
        return [&a](bool ok, const std::string& m) {
            a.done = true;
            a.ok = ok;
            a.message = m;
        };
    }
    // The settings store's file as bytes (flushed first), to look for what must never be there.
    static std::string storeBytes() {
        platform::KeyValueStore* store = platform::KeyValueStore::getInstance();
        store->flush();
        std::ifstream in(store->getPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A PNG of one colour, as bytes.
    std::string png(int w, int h, uint32_t rgba) const {
        const std::string path = dir.path() + "/made.png";
        platform::Image(w, h, rgba).savePng(path);
        std::ifstream in(path, std::ios::binary);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        return out;
    }
    static GameManager* gm() { return GameManager::getInstance(); }
    static platform::SocialHost* host() { return platform::SocialHost::getInstance(); }

    std::vector<std::string> opened;
};
