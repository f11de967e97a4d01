#include "platform/services/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/Director.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// One request from get() until its response is handed to the main thread.
struct Transfer {
    HttpRequest request;
    HttpClient::Callback callback;
    HttpResponse response;
    long timeoutMs = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ~Transfer() { curl_slist_free_all(headers); }
};

std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::vector<uint8_t>*>(user);
    size_t n = size * count;
    body->insert(body->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
    return n;
}

} // namespace

// All transfers run in one curl multi handle driven by a worker thread, so slow requests do not
// hold up the others.
struct HttpClient::Impl {
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    std::atomic<int> pending{0};
    CURLM* multi = nullptr;
    std::thread worker;

    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // At most six connections to one server, as browsers do: the others wait and reuse them.
        // A server with a small pool of workers that keeps idle connections alive would otherwise
        // leave requests beyond its pool waiting for those connections to time out.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        worker = std::thread([this] { run(); });
    }

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        curl_multi_cleanup(multi);
    }

    void submit(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    void run() {
        std::map<CURL*, std::unique_ptr<Transfer>> active;
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                fresh.swap(incoming);
            }
            for (auto& t : fresh) start(std::move(t), active);

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                std::unique_ptr<Transfer> t = std::move(it->second);
                active.erase(it);
                finish(*t, msg->data.result);
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
                deliver(std::move(t));
            }
            // Sleeps until a socket is ready, a new request wakes it, or a curl timer is due.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Shutting down: transfers still running are dropped without a callback.
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
    }

    void start(std::unique_ptr<Transfer> t, std::map<CURL*, std::unique_ptr<Transfer>>& active) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            t->response.error = "cannot create a request";
            deliver(std::move(t));
            return;
        }
        t->easy = easy;
        const HttpRequest& rq = t->request;
        curl_easy_setopt(easy, CURLOPT_URL, rq.url.c_str());
        const bool plainGet = rq.method == "GET" && rq.body.empty();
        if (plainGet) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            // Only a plain GET follows redirects: a body must not be sent on to another address.
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        } else if (rq.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (!rq.body.empty() || rq.method == "POST" || rq.method == "PUT" || rq.method == "PATCH") {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, rq.body.data());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(rq.body.size()));
            }
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
        }
        for (const auto& [name, value] : rq.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        // curl would otherwise wait for a "100 Continue" before sending a larger body.
        t->headers = curl_slist_append(t->headers, "Expect:");
        // A body without a type goes as plain bytes, not as curl's default form type.
        if (!rq.body.empty()) {
            bool typed = false;
            for (const auto& h : rq.headers) typed = typed || lowerCase(h.first) == "content-type";
            if (!typed) t->headers = curl_slist_append(t->headers, "Content-Type: application/octet-stream");
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t->timeoutMs);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->response.body);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        CURLMcode mc = curl_multi_add_handle(multi, easy);
        if (mc != CURLM_OK) {
            t->response.error = curl_multi_strerror(mc);
            curl_easy_cleanup(easy);
            t->easy = nullptr;
            deliver(std::move(t));
            return;
        }
        active.emplace(easy, std::move(t));
    }

    static void finish(Transfer& t, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
        if (result != CURLE_OK) {
            t.response.succeeded = false;
            t.response.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
        } else if (status < 200 || status > 299) {
            t.response.succeeded = false;
            t.response.error = "HTTP " + std::to_string(status);
        } else {
            t.response.succeeded = true;
            t.response.error.clear();
        }
        if (!t.response.succeeded)
            log::print("HttpClient: %s %s failed: %s", t.request.method.c_str(), t.request.url.c_str(),
                       t.response.error.c_str());
    }

    // Hands the finished request to the main thread, where its callback runs.
    void deliver(std::unique_ptr<Transfer> t) {
        std::shared_ptr<Transfer> shared(std::move(t));
        std::atomic<int>* counter = &pending;
        Director::getInstance()->runOnMainThread([shared, counter] {
            counter->fetch_sub(1);
            if (shared->callback) shared->callback(shared->response);
        });
    }
};

HttpClient* HttpClient::getInstance() {
    // Destroyed at exit, which stops the worker before the process ends.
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
    impl_->pending.fetch_add(1);
    const std::string problem = checkRequest(request);
    if (!problem.empty()) {
        t->response.error = problem;
        log::print("HttpClient: %s not sent: %s", request.url.c_str(), problem.c_str());
        impl_->deliver(std::move(t));
        return;
    }
    double ms = timeout_ * 1000.0;
    // Zero or less means no limit.
    t->timeoutMs = ms <= 0 ? 0 : (ms < 1 ? 1 : (ms > 2e9 ? 2000000000L : long(ms)));
    impl_->submit(std::move(t));
}

int HttpClient::getPendingCount() const { return impl_->pending.load(); }

} // namespace platform
