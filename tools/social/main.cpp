// fizzlemoor-social: the game's social service (accounts, progress, friends, pictures, posts).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>

#include "tools/social/SocialServer.h"
#include "tools/social/SqliteStore.h"

namespace {

constexpr int kDefaultPort = 8470;

// The default allowed origins as one line.
std::string defaultOrigins() {
    std::string out;
    // The separator goes before each origin except the first, so two entries read "x and y".
    for (const std::string& o : social::defaultAllowedOrigins()) out += (out.empty() ? "" : " and ") + o;
    return out;
}

// The caller picks the stream: requested help goes to stdout, and help after a bad option goes to
// stderr.
void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: fizzlemoor-social [options]\n"
                 "  --port N        port to listen on (default %d; 0 picks a free one)\n"
                 "  --host ADDR     address to listen on (default 127.0.0.1)\n"
                 "  --data-dir DIR  folder of the store (default ./social-data)\n"
                 "  --allow-origin URL\n"
                 "                  answer the cross-origin requests of web pages from this origin\n"
                 "                  (scheme, host and port, as http://127.0.0.1:8080); repeat for more;\n"
                 "                  default %s\n"
                 "  --log           log each request to stderr\n"
                 "  --help          show this text\n"
                 "The HTTP API is described in tools/social/API.md.\n",
                 kDefaultPort, defaultOrigins().c_str());
}

} // namespace

// Returns 2 for a bad command line, 1 when startup fails or an exception arrives, and 0 after help
// or once serving has ended.
int main(int argc, char** argv) {
    int port = kDefaultPort;
    std::string dataDir = "social-data";
    social::ServerConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches none of the value branches. A final
        // "--port" therefore ends in the unknown option branch.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--log") {
            config.log = true;
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // Parsing stops at the first character that is not part of the number, so "80x" leaves
            // end at the x and is refused. A number too large for long is clamped to its limit and
            // fails the range test.
            if (*end != '\0' || v < 0 || v > 65535) {
                std::fprintf(stderr, "fizzlemoor-social: bad port %s\n", argv[i]);
                return 2;
            }
            port = int(v);
        } else if (arg == "--host" && hasValue) {
            config.host = argv[++i];
        } else if (arg == "--data-dir" && hasValue) {
            dataDir = argv[++i];
        } else if (arg == "--allow-origin" && hasValue) {
            const auto origin = social::parseOrigin(argv[++i]);
            if (!origin) {
                std::fprintf(stderr,
                             "fizzlemoor-social: bad origin %s (give scheme, host and optional port, as "
                             "http://127.0.0.1:8080; no wildcard, no path)\n",
                             argv[i]);
                return 2;
            }
            // Stores the canonical form that parseOrigin returned, not the text as typed.
            config.allowedOrigins.push_back(*origin);
        } else {
            std::fprintf(stderr, "fizzlemoor-social: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    // The defaults apply only when no origin was given, so a single --allow-origin replaces them
    // rather than adding to them.
    if (config.allowedOrigins.empty()) config.allowedOrigins = social::defaultAllowedOrigins();
    if (!social::initCrypto()) {
        std::fprintf(stderr, "fizzlemoor-social: libsodium failed to start\n");
        return 1;
    }
    std::error_code ec;
    // A folder that already exists is not an error. The error code overload is used because this
    // call lies outside the try block below.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "fizzlemoor-social: cannot create %s: %s\n", dataDir.c_str(), ec.message().c_str());
        return 1;
    }

    // Stop signals are taken by a waiting thread, so the server stops outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started, since new threads inherit the mask. With both
    // signals blocked everywhere, they stay pending until sigwait takes them instead of ending the
    // process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Declared before the server, which holds a reference to it, so that the store is
        // destroyed last.
        social::SqliteStore store((std::filesystem::path(dataDir) / "social.sqlite").string());
        social::SocialServer server(store, config);
        const int bound = server.bind(port);
        if (bound < 0) {
            std::fprintf(stderr, "fizzlemoor-social: cannot listen on %s:%d\n", config.host.c_str(), port);
            return 1;
        }
        // Prints the port actually bound, which differs from the requested one when that was 0.
        std::printf("fizzlemoor-social listening on http://%s:%d\n", config.host.c_str(), bound);
        // Output to a pipe or file is buffered, so the flush lets a program that started this one
        // read the port right away.
        std::fflush(stdout);
        if (config.log)
            for (const std::string& origin : config.allowedOrigins)
                std::fprintf(stderr, "fizzlemoor-social: answering cross-origin requests from %s\n", origin.c_str());
        std::thread waiter([&] {
            int sig = 0;
            // Sleeps until SIGINT or SIGTERM arrives. As this is an ordinary thread, the stop call
            // is not bound by the limits of a signal handler.
            sigwait(&stopSignals, &sig);
            server.stop();
        });
        waiter.detach();
        // Blocks the main thread until the waiter calls stop. Leaving the block then destroys the
        // server and after it the store, which closes the database.
        server.serve();
    } catch (const std::exception& e) {
        // Failures to open or set up the database arrive here as exceptions and become one line on
        // stderr.
        std::fprintf(stderr, "fizzlemoor-social: %s\n", e.what());
        return 1;
    }
    return 0;
}
