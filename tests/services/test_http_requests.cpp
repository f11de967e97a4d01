// Requests with a method, header lines and a body, against a cpp-httplib server on a free port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Director.h"
#include "platform/services/HttpClient.h"

using namespace platform;

namespace {

// What the server saw of one request.
struct Seen {
    // The handler fills these by position, so their order must match its initializer. The member
    // token holds the Authorization header and custom holds X-Fizz.
    std::string method, path, body, contentType, token, custom;
};

// A server that answers every route by echoing what it received, records each request, and
// answers 201 for POST, 204 for DELETE and 413 for bodies over 1000 bytes on "/small".
class EchoServer {
public:
    EchoServer() {
        auto handler = [this](const httplib::Request& rq, httplib::Response& res) {
            Seen s{rq.method, rq.path, rq.body, rq.get_header_value("Content-Type"),
                   rq.get_header_value("Authorization"), rq.get_header_value("X-Fizz")};
            {
                // Requests are handled away from the test's thread, so the list needs the lock. It
                // is released before the reply is built.
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(s);
            }
            // A body of exactly 1000 bytes passes and 1001 is refused. The request has already
            // been recorded by then.
            if (rq.path == "/small" && rq.body.size() > 1000) {
                res.status = 413;
                res.set_content("too large", "text/plain");
                return;
            }
            res.status = rq.method == "POST" ? 201 : rq.method == "DELETE" ? 204 : 200;
            // A 204 answer carries no body. Otherwise the reply reads like "PATCH /r x", and with
            // an empty body it ends in a space.
            if (res.status != 204) res.set_content(rq.method + " " + rq.path + " " + rq.body, "text/plain");
        };
        const char* const any = R"(/.*)";
        server_.Get(any, handler);
        server_.Post(any, handler);
        server_.Put(any, handler);
        server_.Patch(any, handler);
        server_.Delete(any, handler);
        // One request per connection: a kept-alive connection of the client would hold up stop().
        server_.set_keep_alive_max_count(1);
        // Binding happens before the thread starts, so port_ is known as soon as the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about two seconds for the accept loop, so that a very short test does not
        // call stop() before the server runs.
        for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~EchoServer() {
        // stop() makes listen_after_bind return, and without that the join would wait for ever.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Runs the main-thread queue until the response arrived (or ten seconds passed).
bool await(const std::shared_ptr<std::vector<HttpResponse>>& got, std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got->size() < count && std::chrono::steady_clock::now() < deadline) {
        // The callbacks run inside this call on the test's own thread, so the vector needs no
        // lock.
        Director::getInstance()->runMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got->size() >= count;
}

HttpClient::Callback into(const std::shared_ptr<std::vector<HttpResponse>>& got) {
    // The callback shares ownership of the vector, so a response that comes after the test has
    // ended still has somewhere to go.
    return [got](const HttpResponse& r) { got->push_back(r); };
}

std::string text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

struct HttpRequestTest : ::testing::Test {
    EchoServer server;
    std::shared_ptr<std::vector<HttpResponse>> got = std::make_shared<std::vector<HttpResponse>>();
    HttpClient* http = HttpClient::getInstance();
    void SetUp() override { http->setTimeout(10); }
    // The client outlives the fixture, so the timeout is put back for the tests that follow.
    void TearDown() override { http->setTimeout(30); }
};

} // namespace

TEST_F(HttpRequestTest, MethodHeadersAndBodyReachTheServer) {
    struct Case {
        const char* method;
        std::string body;
        long status;
        std::string answer;
    };
    std::string binary;
    // 131 is odd, so each run of 256 steps gives every byte value once, including zero and line
    // breaks. The 3000 bytes therefore show whether a body is cut or translated on its way.
    for (int i = 0; i < 3000; ++i) binary += char((i * 131) & 0xff);
    // Rows with an empty body expect a trailing space in the echo, except DELETE, whose 204 answer
    // has no text. Both 201 and 204 must count as success.
    const std::vector<Case> table = {
        {"POST", R"({"name":"ann"})", 201, "POST /r {\"name\":\"ann\"}"},
        {"PUT", binary, 200, "PUT /r " + binary},
        {"PATCH", "x", 200, "PATCH /r x"},
        {"DELETE", "", 204, ""},
        {"GET", "", 200, "GET /r "},
        {"POST", "", 201, "POST /r "},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.method);
        got->clear();
        HttpRequest rq;
        rq.method = c.method;
        rq.url = server.url("/r");
        rq.headers = {{"Authorization", "Bearer abc123"}, {"X-Fizz", "moor"}, {"Content-Type", "application/json"}};
        rq.body = c.body;
        rq.tag = std::string("t-") + c.method;
        http->send(rq, into(got));
        ASSERT_TRUE(await(got, 1));
        const HttpResponse& r = (*got)[0];
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.succeeded) << r.error;
        EXPECT_EQ(r.tag, rq.tag);
        EXPECT_EQ(text(r), c.answer);
        // The server records a request before it answers, so once the response is here the last
        // entry is this row's request.
        const Seen s = server.seen().back();
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.body, c.body);
        EXPECT_EQ(s.token, "Bearer abc123");
        EXPECT_EQ(s.custom, "moor");
        EXPECT_EQ(s.contentType, "application/json");
    }
}

TEST_F(HttpRequestTest, ABodyWithoutATypeGoesAsBytes) {
    HttpRequest rq;
    rq.method = "POST";
    rq.url = server.url("/plain");
    // The explicit length keeps the zero byte and the "c" after it. Built from the literal alone,
    // the string would end after "a=b".
    rq.body = std::string("a=b\0c", 5);
    http->send(rq, into(got));
    ASSERT_TRUE(await(got, 1));
    const Seen s = server.seen().back();
    // With no Content-Type given, the client has to send this one itself.
    EXPECT_EQ(s.contentType, "application/octet-stream");
    EXPECT_EQ(s.body, rq.body);
}

TEST_F(HttpRequestTest, AnErrorStatusCarriesItsBody) {
    HttpRequest rq;
    rq.method = "PUT";
    rq.url = server.url("/small");
    // One byte more than "/small" accepts.
    rq.body = std::string(1001, 'z');
    http->send(rq, into(got));
    ASSERT_TRUE(await(got, 1));
    EXPECT_EQ((*got)[0].status, 413);
    EXPECT_FALSE((*got)[0].succeeded);
    EXPECT_EQ((*got)[0].error, "HTTP 413");
    EXPECT_EQ(text((*got)[0]), "too large");
}

TEST_F(HttpRequestTest, MalformedRequestsFailWithoutReachingTheServer) {
    // The rows cover a method with a space, an empty one and one with a line break, then a line
    // break in a header value, a space in a header name, an empty name and a zero byte. A line
    // break that got through would put a header line of its own into the request.
    std::vector<HttpRequest> bad(7);
    bad[0].method = "GE T";
    bad[1].method = "";
    bad[2].method = "POST\r\nX-Evil: 1";
    bad[3].headers = {{"X-Ok", "fine\r\nX-Evil: 1"}};
    bad[4].headers = {{"Bad Name", "v"}};
    bad[5].headers = {{"", "v"}};
    bad[6].headers = {{"X-Nul", std::string("a\0b", 3)}};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        bad[i].url = server.url("/never");
        bad[i].tag = "bad" + std::to_string(i);
        // checkRequest returns the reason for a refusal, or an empty string when the request is
        // acceptable.
        EXPECT_NE(HttpClient::checkRequest(bad[i]), "") << i;
        http->send(bad[i], into(got));
    }
    // This one has no address at all, which makes eight responses to wait for. A refused request
    // must still get its callback.
    HttpRequest noAddress;
    http->send(noAddress, into(got));
    ASSERT_TRUE(await(got, bad.size() + 1));
    for (const HttpResponse& r : *got) {
        EXPECT_FALSE(r.succeeded) << r.tag;
        EXPECT_EQ(r.status, 0) << r.tag;
        EXPECT_NE(r.error, "") << r.tag;
    }
    // Index 3 carries the fourth tag, so refusals are reported in the order in which they were
    // sent.
    EXPECT_EQ((*got)[3].tag, "bad3");
    EXPECT_TRUE(server.seen().empty());
    EXPECT_EQ(http->getPendingCount(), 0);
}
