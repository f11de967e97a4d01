#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The result of one HTTP request.
struct HttpResponse {
    std::string tag;            // the request's tag
    long status = 0;            // HTTP status (0 when no response arrived)
    bool succeeded = false;     // a response with status 200..299 arrived
    std::vector<uint8_t> body;  // the body bytes
    std::string error;          // why it failed ("" on success)
};

// HTTP GET client: requests run on a worker thread; completion callbacks run on the main thread
// (delivered by the director's frame loop).
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    static HttpClient* getInstance();
    ~HttpClient();
    // Seconds before a request gives up (default 30).
    void setTimeout(double seconds) { timeout_ = seconds; }
    double getTimeout() const { return timeout_; }
    // Starts a GET; the callback is called once on the main thread.
    void get(const std::string& url, const std::string& tag, Callback callback);
    // Requests not yet delivered.
    int getPendingCount() const;

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double timeout_ = 30;
};

} // namespace platform
