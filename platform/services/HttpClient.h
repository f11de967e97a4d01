#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// One HTTP request: method, address, header lines and body bytes.
struct HttpRequest {
    std::string method = "GET";  // an HTTP method token such as GET, POST, PUT or DELETE
    std::string url;
    // Header lines sent with the request, in order (a name and value without line breaks).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;            // the body bytes (none when empty)
    std::string tag;             // handed back in the response
};

// HTTP client: requests run on a worker thread (the browser's fetch in the browser build);
// completion callbacks run on the main thread (delivered by the director's frame loop).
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
    // Starts a request; the callback is called once on the main thread. A method that is not an
    // HTTP token, or a header with a bad name or a line break in its value, fails without being sent.
    void send(const HttpRequest& request, Callback callback);
    // The reason a request cannot be sent as it stands ("" when it can).
    static std::string checkRequest(const HttpRequest& request);
    // Requests not yet delivered.
    int getPendingCount() const;

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double timeout_ = 30;
};

} // namespace platform
