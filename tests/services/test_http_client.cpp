/*
 * Runs the HTTP client against a small socket server on the loopback address and checks bodies,
 * statuses, errors, tags, timeouts and the thread that callbacks run on. The server answers from
 * its own thread and records each request target under a lock, so a test can wait until a request
 * has arrived. Responses reach a test only while it drains the Director's main-thread queue, which
 * pumpUntil does until enough have come or a deadline passes. The client is shared by the whole
 * process, so the fixture sets its timeout before a test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Director.h"
#include "platform/services/HttpClient.h"

using namespace platform;

namespace {

// A small HTTP/1.0 server on 127.0.0.1 that answers one request per connection from a fixed
// set of routes. "/hang" connections are held open without an answer until the server stops.
class TestServer {
public:
    TestServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, and getsockname below reads back which one it
        // was.
        addr.sin_port = 0;
        // On failure port_ stays 0 and no thread starts. The fixture's SetUp checks for that, and
        // the destructor joins only a thread that exists.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 64) != 0)
            return;
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started in the constructor body, when all members exist, because serve() uses parked_,
        // mutex_ and targets_, which are declared after thread_.
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer() {
        // The order matters: parked_ has no lock, so it may be read here only after the server
        // thread has been joined.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : parked_) close(fd);
        close(listener_);
    }
    int port() const { return port_; }
    std::string url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(port_) + target;
    }
    // Request targets received so far.
    std::vector<std::string> targets() {
        // Returns a copy made under the lock, since the server thread may append while the caller
        // looks at the list.
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }
    // The bytes sent for "/binary".
    static std::string binaryBody() {
        std::string b;
        // Every third byte is zero and the others are i * 37 modulo 256, for example 37 at i = 1
        // and 3 at i = 7. A client that treated the body as a C string would lose nearly all of
        // it.
        for (int i = 0; i < 600; ++i) b += char(i % 3 == 0 ? 0 : (i * 37) & 0xff);
        return b;
    }

private:
    void serve() {
        // Bounded: the server ends when asked to or after a minute at most.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            // The wait is at most 20 ms, so a change of stop_ is noticed soon even when no client
            // connects.
            pollfd pfd{listener_, POLLIN, 0};
            if (poll(&pfd, 1, 20) != 1) continue;
            int fd = accept(listener_, nullptr, nullptr);
            // Connections are handled one after the other on this thread, so handle() must not
            // block for long.
            if (fd >= 0) handle(fd);
        }
    }

    void handle(int fd) {
        std::string request;
        char buf[2048];
        // The request may arrive in pieces, so this reads until the blank line that ends the
        // headers. After 100 rounds, about two seconds with a silent client, it goes on with
        // whatever it has.
        for (int i = 0; i < 100 && request.find("\r\n\r\n") == std::string::npos; ++i) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, 20) != 1) continue;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, std::size_t(n));
        }
        std::string target;
        // The target lies between the first two spaces. "GET /hello HTTP/1.1" has them at 3 and
        // 10, which gives the six characters "/hello". A line without two spaces leaves the target
        // empty and ends in the 404 branch.
        std::size_t sp1 = request.find(' ');
        std::size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) target = request.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before any reply and also for "/hang", because tests watch targets() to
            // learn that a request has arrived.
            targets_.push_back(target);
        }
        // Without a question mark find returns npos, and substr then keeps the whole target.
        std::string path = target.substr(0, target.find('?'));
        if (path == "/hang") {
            // The descriptor now belongs to parked_ and stays open until the destructor closes it,
            // so the client sees a connection with no answer.
            parked_.push_back(fd);
            return;
        }
        std::string reply;
        if (path == "/hello")
            reply = response("200 OK", "Hello, Fizzlemoor!");
        else if (path == "/binary")
            reply = response("200 OK", binaryBody());
        else if (path == "/echo")
            reply = response("200 OK", target);
        else if (path == "/empty")
            reply = response("204 No Content", "");
        else if (path == "/redirect")
            reply = "HTTP/1.0 302 Found\r\nLocation: /hello\r\nContent-Length: 0\r\n\r\n";
        else
            reply = response("404 Not Found", "no such page");
        // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
        // SIGPIPE.
        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(fd);
    }

    static std::string response(const std::string& status, const std::string& body) {
        return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nContent-Type: application/octet-stream\r\n\r\n" + body;
    }

    int listener_ = -1;
    int port_ = 0;
    // Set by the destructor's thread and read by the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> parked_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
};

// What a callback saw; shared with the callback so a late delivery never touches a dead test.
struct Received {
    // Entry i of both lists belongs to the same callback. There is no lock, which relies on
    // callbacks running on the thread that drains the queue.
    std::vector<HttpResponse> responses;
    std::vector<std::thread::id> threads;
};

HttpClient::Callback recorder(const std::shared_ptr<Received>& into) {
    return [into](const HttpResponse& r) {
        into->responses.push_back(r);
        into->threads.push_back(std::this_thread::get_id());
    };
}

// Runs the main-thread queue until `count` responses arrived (or ten seconds passed).
bool pumpUntil(const std::shared_ptr<Received>& got, std::size_t count) {
    // The deadline turns a lost callback into a false result instead of an endless wait. Callers
    // assert the result before they index into the responses.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got->responses.size() < count && std::chrono::steady_clock::now() < deadline) {
        Director::getInstance()->runMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got->responses.size() >= count;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, so the character is taken as unsigned.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string bodyText(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

struct HttpClientTest : ::testing::Test {
    // Each test builds its own fixture, so it has its own server, port and list of targets.
    TestServer server;
    std::shared_ptr<Received> got = std::make_shared<Received>();
    HttpClient* http = HttpClient::getInstance();
    void SetUp() override {
        ASSERT_NE(server.port(), 0);
        http->setTimeout(10);
    }
    void TearDown() override { http->setTimeout(30); }
};

} // namespace

TEST_F(HttpClientTest, SuccessfulAnswersDeliverTheExactBodyOnTheMainThread) {
    struct Case {
        const char* target;
        long status;
        std::string body;
    };
    // "/redirect" expects the status and body of "/hello", so the client has to follow the
    // Location header and report the final answer. A 204 with no body still counts as success.
    const std::vector<Case> table = {
        {"/hello", 200, "Hello, Fizzlemoor!"},
        {"/binary", 200, TestServer::binaryBody()},
        {"/empty", 204, ""},
        {"/redirect", 200, "Hello, Fizzlemoor!"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.target);
        // The recorder keeps adding to the same object, so it is emptied to make index 0 belong to
        // this row.
        got->responses.clear();
        got->threads.clear();
        http->get(server.url(c.target), std::string("tag") + c.target, recorder(got));
        ASSERT_TRUE(pumpUntil(got, 1));
        const HttpResponse& r = got->responses[0];
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.succeeded);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.tag, std::string("tag") + c.target);
        EXPECT_EQ(bodyText(r), c.body);
        EXPECT_EQ(got->threads[0], std::this_thread::get_id());
    }
    EXPECT_EQ(TestServer::binaryBody().size(), 600u);
    EXPECT_EQ(http->getPendingCount(), 0);
}

TEST_F(HttpClientTest, ANotFoundAnswerFailsWithItsStatus) {
    http->get(server.url("/nothing-here"), "missing", recorder(got));
    ASSERT_TRUE(pumpUntil(got, 1));
    const HttpResponse& r = got->responses[0];
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.error, "HTTP 404");
    // A failed status still delivers the body that the server sent with it.
    EXPECT_EQ(bodyText(r), "no such page");
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithoutAStatus) {
    // A port that was free a moment ago and has nobody listening now.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding without listening reserves a free port just long enough to learn its number. After
    // the close a connection to it is refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    close(fd);

    http->get("http://127.0.0.1:" + std::to_string(port) + "/x", "refused", recorder(got));
    ASSERT_TRUE(pumpUntil(got, 1));
    const HttpResponse& r = got->responses[0];
    // Status 0 means that no HTTP answer arrived, and the reason is in the error text.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.succeeded);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.tag, "refused");
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
    http->setTimeout(0.3);
    http->get(server.url("/hang"), "slow", recorder(got));
    // The request counts as pending from the call to get() until its callback has run.
    EXPECT_EQ(http->getPendingCount(), 1);
    ASSERT_TRUE(pumpUntil(got, 1));
    const HttpResponse& r = got->responses[0];
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 0);
    // The test accepts two spellings in any case, so it does not depend on the exact wording of
    // the error.
    std::string e = lower(r.error);
    EXPECT_TRUE(e.find("timed out") != std::string::npos || e.find("timeout") != std::string::npos) << r.error;
    EXPECT_EQ(http->getPendingCount(), 0);
}

TEST_F(HttpClientTest, CallbacksWaitForTheMainThreadQueue) {
    http->get(server.url("/hello"), "queued", recorder(got));
    // The answer arrives on the worker, but nothing runs until the queue is drained here.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This loop deliberately does not drain the queue. The server records the target before it
    // replies, so the extra 50 ms give the answer time to reach the client.
    while (server.targets().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(got->responses.empty());
    EXPECT_EQ(http->getPendingCount(), 1);
    ASSERT_TRUE(pumpUntil(got, 1));
    EXPECT_EQ(got->threads[0], std::this_thread::get_id());
    EXPECT_EQ(http->getPendingCount(), 0);
}

TEST_F(HttpClientTest, ConcurrentRequestsEachGetTheirOwnCallbackAndTag) {
    // A hanging request does not hold up the others.
    http->setTimeout(2);
    // Kept apart from got, so that the hanging request is not counted among the twelve quick ones.
    auto hanging = std::make_shared<Received>();
    http->get(server.url("/hang"), "hang", recorder(hanging));
    const int n = 12;
    std::map<std::string, std::shared_ptr<Received>> byTag;
    for (int i = 0; i < n; ++i) {
        std::string tag = "pic-" + std::to_string(i);
        auto own = std::make_shared<Received>();
        byTag[tag] = own;
        // The response goes to its own record, to check tag and body for each request, and to the
        // shared one, which tells pumpUntil how many have come. The init capture copies the
        // fixture's pointer, so the callback does not need the fixture itself.
        http->get(server.url("/echo?id=" + std::to_string(i) + "&height=100"), tag, [own, got = got](const HttpResponse& r) {
            own->responses.push_back(r);
            got->responses.push_back(r);
            got->threads.push_back(std::this_thread::get_id());
        });
    }
    ASSERT_TRUE(pumpUntil(got, n));
    // Still empty, so all twelve answers came before the two-second timeout of the first request.
    EXPECT_TRUE(hanging->responses.empty());
    for (int i = 0; i < n; ++i) {
        std::string tag = "pic-" + std::to_string(i);
        const auto& own = byTag[tag];
        ASSERT_EQ(own->responses.size(), 1u) << tag;
        EXPECT_EQ(own->responses[0].tag, tag);
        EXPECT_TRUE(own->responses[0].succeeded);
        // The echoed id ties each body to its request, so answers that were swapped between
        // callbacks would show.
        EXPECT_EQ(bodyText(own->responses[0]), "/echo?id=" + std::to_string(i) + "&height=100");
    }
    for (auto id : got->threads) EXPECT_EQ(id, std::this_thread::get_id());
    ASSERT_TRUE(pumpUntil(hanging, 1));
    EXPECT_FALSE(hanging->responses[0].succeeded);
    EXPECT_EQ(hanging->responses[0].tag, "hang");
}

TEST(HttpClientExit, TheProcessEndsPromptlyWithARequestStillRunning) {
    // The threadsafe style starts the test program afresh for the child, instead of only forking a
    // process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child waits until the server holds the request and then leaves through std::exit, which
    // runs the destructors of static objects. Exit code 3 means that the request never arrived, so
    // it cannot pass for a clean end. The server is allocated with new, so its destructor does not
    // run and release the hanging connection.
    EXPECT_EXIT(
        {
            auto* server = new TestServer();
            HttpClient::getInstance()->setTimeout(60);
            HttpClient::getInstance()->get(server->url("/hang"), "never", [](const HttpResponse&) {});
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (server->targets().empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::exit(server->targets().empty() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
