// A test page beside the game (web_probe.html): the browser tests call into it from the page to send
// requests through the platform's HttpClient (the browser's fetch) and to save a player's progress
// with the game's own saving code into the page's persistent store, which the game's page then loads.
#include <emscripten.h>

#include <string>

#include "app/GameManager.h"
#include "app/Player.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/HttpClient.h"
#include "platform/services/KeyValueStore.h"

namespace {

// Delivers the HttpClient's callbacks, which wait in the director's queue, between browser frames.
void frame() { platform::Director::getInstance()->runMainThreadQueue(); }

// Hands an answer to Module.fizzProbeAnswer(id, status, succeeded, error, body).
void answer(const platform::HttpResponse& r) {
    const std::string body(r.body.begin(), r.body.end());
    EM_ASM({ Module.fizzProbeAnswer(Number(UTF8ToString($0)), $1, !!$2, UTF8ToString($3), UTF8ToString($4)); },
           r.tag.c_str(), int(r.status), r.succeeded ? 1 : 0, r.error.c_str(), body.c_str());
}

} // namespace

extern "C" {

// Starts a GET of a URL (the client's plain form, which picture downloads use); see answer().
EMSCRIPTEN_KEEPALIVE void fizz_probe_get(const char* url, int id) {
    platform::HttpClient::getInstance()->get(url, std::to_string(id), answer);
}

// Starts a request with a method, header lines ("Name: value", one a line) and a body; see answer().
EMSCRIPTEN_KEEPALIVE void fizz_probe_send(const char* method, const char* url, const char* headers, const char* body,
                                          int id) {
    platform::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.tag = std::to_string(id);
    std::string lines = headers;
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) request.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        start = end + 1;
    }
    platform::HttpClient::getInstance()->send(request, answer);
}

// Saves the main user with levels 1..unlocked won (stars cycling through 1, 2 and 3) and level
// unlocked + 1 open, as a player who got that far would have it; true when the store took it.
EMSCRIPTEN_KEEPALIVE int fizz_probe_save_progress(int unlocked) {
    GameManager* gm = GameManager::getInstance();
    gm->loadLocalData();
    Player* me = gm->getMainUser();
    me->setMaxLevelReached(unlocked);
    for (int level = 0; level < unlocked; ++level) me->setScoreForLevel(level, gm->getScoreForStars(level, level % 3));
    gm->saveData();
    return gm->isLastSaveStored() ? 1 : 0;
}

} // extern "C"

int main() {
    // The same persistent folder as the game's page (mounted on IndexedDB by pre.js).
    platform::FileUtils::getInstance()->setWritablePath("/persist");
    platform::KeyValueStore::resetInstance();
    EM_ASM({ document.body.setAttribute('data-probe-ready', '1'); });
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
