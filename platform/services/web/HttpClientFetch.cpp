// The browser's HttpClient: each GET goes through emscripten_fetch (the page's own fetch), whose
// callbacks arrive between frames on the only thread; they are handed to the director's queue so
// that game callbacks run where they do natively.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/services/HttpClient.h"

namespace platform {

namespace {

// One request from get() until its response is delivered.
struct Transfer {
    std::string url;
    HttpClient::Callback callback;
    HttpResponse response;
    int* pending = nullptr;
};

void deliver(std::unique_ptr<Transfer> t) {
    std::shared_ptr<Transfer> shared(std::move(t));
    Director::getInstance()->runOnMainThread([shared] {
        --*shared->pending;
        if (shared->callback) shared->callback(shared->response);
    });
}

// Fills the response from a finished fetch and closes it.
void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<Transfer> t(static_cast<Transfer*>(fetch->userData));
    HttpResponse& r = t->response;
    r.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(fetch->data);
        r.body.assign(bytes, bytes + fetch->numBytes);
    }
    if (r.status >= 200 && r.status <= 299) {
        r.succeeded = true;
        r.error.clear();
    } else {
        r.succeeded = false;
        // A status of 0 means no response: the network, a refused cross-origin request or the timeout.
        r.error = r.status == 0 ? std::string(fetch->statusText[0] ? fetch->statusText : "no response")
                                : "HTTP " + std::to_string(r.status);
        log::print("HttpClient: %s failed: %s", t->url.c_str(), r.error.c_str());
    }
    emscripten_fetch_close(fetch);
    deliver(std::move(t));
}

} // namespace

// Requests not yet delivered (the count the interface reports).
struct HttpClient::Impl {
    int pending = 0;
};

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, const std::string& tag, Callback callback) {
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->callback = std::move(callback);
    t->response.tag = tag;
    t->pending = &impl_->pending;
    ++impl_->pending;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    double ms = timeout_ * 1000.0;
    // Zero or less means no limit.
    attr.timeoutMSecs = ms <= 0 ? 0 : (ms < 1 ? 1 : (ms > 4e9 ? 4000000000u : unsigned(ms)));
    attr.onsuccess = finished;
    attr.onerror = finished;
    attr.userData = t.get();
    Transfer* raw = t.release();
    if (!emscripten_fetch(&attr, url.c_str())) {
        std::unique_ptr<Transfer> back(raw);
        back->response.error = "cannot start the request";
        deliver(std::move(back));
    }
}

int HttpClient::getPendingCount() const { return impl_->pending; }

} // namespace platform
