#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/social/SocialStore.h"

namespace httplib {
class Server;
}

namespace social {

// How the service runs.
struct ServerConfig {
    // Address to listen on.
    std::string host = "127.0.0.1";
    // Writes one line per request to stderr.
    bool log = false;
    // libsodium password hashing cost (the interactive level unless a caller asks for less).
    unsigned long long hashOps = 0;
    std::size_t hashMemory = 0;
    // Origins of web pages whose cross-origin requests are answered (each as parseOrigin gives it).
    std::vector<std::string> allowedOrigins;
};

// The origins answered when none are given: the page scripts/web.sh serves, under both its names.
std::vector<std::string> defaultAllowedOrigins();

// The canonical form of an origin ("http://host" or "https://host", an optional port, no path),
// lowercase and without the scheme's default port; nothing when the text is not such an origin.
std::optional<std::string> parseOrigin(std::string_view text);

// The HTTP service: routes every call to the store and keeps nothing between requests.
class SocialServer {
public:
    SocialServer(SocialStore& store, ServerConfig config);
    ~SocialServer();
    SocialServer(const SocialServer&) = delete;
    SocialServer& operator=(const SocialServer&) = delete;

    // Binds the address and port (0: a free one); returns the port, or -1 on failure.
    int bind(int port);
    // Serves requests until stop(); call after bind().
    bool serve();
    // Makes serve() return; safe from another thread.
    void stop();
    // Waits until serve() is accepting connections.
    void waitUntilReady() const;

private:
    // Installs every route.
    void routes();
    // Answers preflight requests and adds the cross-origin headers to every answer.
    void crossOrigin();
    // True when a request's Origin header names an allowed origin.
    bool allowedOrigin(const std::string& origin) const;

    SocialStore& store_;
    ServerConfig config_;
    std::unique_ptr<httplib::Server> http_;
};

// Initialises libsodium once; false if it cannot start.
bool initCrypto();

} // namespace social
