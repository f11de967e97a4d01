// The browser's HttpClient: each request goes through emscripten_fetch (the page's own fetch), whose
// callbacks arrive between frames on the only thread; they are handed to the director's queue so
// that game callbacks run where they do natively.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/services/HttpClient.h"

namespace platform {

namespace {

// One request from get() until its response is delivered.
struct Transfer {
    HttpRequest request;
    HttpClient::Callback callback;
    HttpResponse response;
    int* pending = nullptr;
    // The header list handed to fetch: name, value, ..., null (pointing into request.headers).
    std::vector<const char*> headerList;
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
        log::print("HttpClient: %s %s failed: %s", t->request.method.c_str(), t->request.url.c_str(),
                   r.error.c_str());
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

void HttpClient::send(const HttpRequest& request, Callback callback) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->callback = std::move(callback);
    t->response.tag = request.tag;
    t->pending = &impl_->pending;
    ++impl_->pending;
    std::string problem = checkRequest(request);
    // fetch keeps the method in a small fixed buffer.
    if (problem.empty() && request.method.size() >= sizeof(emscripten_fetch_attr_t{}.requestMethod))
        problem = "bad method '" + request.method + "'";
    if (!problem.empty()) {
        t->response.error = problem;
        log::print("HttpClient: %s not sent: %s", request.url.c_str(), t->response.error.c_str());
        deliver(std::move(t));
        return;
    }

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, t->request.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    double ms = timeout_ * 1000.0;
    // Zero or less means no limit.
    attr.timeoutMSecs = ms <= 0 ? 0 : (ms < 1 ? 1 : (ms > 4e9 ? 4000000000u : unsigned(ms)));
    for (const auto& [name, value] : t->request.headers) {
        t->headerList.push_back(name.c_str());
        t->headerList.push_back(value.c_str());
    }
    t->headerList.push_back(nullptr);
    attr.requestHeaders = t->headerList.data();
    // fetch reads the body when the request starts; it stays with the transfer until the end.
    if (!t->request.body.empty()) {
        attr.requestData = t->request.body.data();
        attr.requestDataSize = t->request.body.size();
    }
    attr.onsuccess = finished;
    attr.onerror = finished;
    attr.userData = t.get();
    Transfer* raw = t.release();
    if (!emscripten_fetch(&attr, raw->request.url.c_str())) {
        std::unique_ptr<Transfer> back(raw);
        back->response.error = "cannot start the request";
        deliver(std::move(back));
    }
}

int HttpClient::getPendingCount() const { return impl_->pending; }

} // namespace platform
