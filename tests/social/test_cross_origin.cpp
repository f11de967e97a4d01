/*
 * Checks what the service tells web pages of other origins, in preflights and in ordinary answers,
 * and how origin texts are parsed. CrossOriginTest overrides configure, which SetUp calls before
 * it builds the server, so its tests run with two allowed origins; the later SocialTest case runs
 * with the default settings. Header lists in the answers are split by words and searched with has.
 * The parser cases call parseOrigin directly and need no server.
 */
#include <string>
#include <vector>

#include "tests/social/SocialFixture.h"

namespace {

// The page origin the service under test answers.
const std::string kPage = "http://127.0.0.1:8080";

// The service with one allowed web page origin.
struct CrossOriginTest : SocialTest {
    // Takes effect only because the server is built after this call. The assignment replaces
    // whatever list the settings held.
    void configure(social::ServerConfig& config) override { config.allowedOrigins = {kPage, "https://play.example"}; }

    // A preflight of a method and its request headers from an origin.
    httplib::Result preflight(const std::string& path, const std::string& origin, const std::string& method,
                              const std::string& headers = "") {
        httplib::Headers h{{"Origin", origin}, {"Access-Control-Request-Method", method}};
        // Browsers leave this header out when a request has no headers to ask about, so an empty
        // argument sends none.
        if (!headers.empty()) h.emplace("Access-Control-Request-Headers", headers);
        return client->Options(path, h);
    }
};

// The words of a comma-separated header value.
std::vector<std::string> words(const std::string& value) {
    std::vector<std::string> out;
    std::string word;
    // The added comma closes the last word, so nothing is left over after the loop: "GET, PUT"
    // gives "GET" and "PUT". Spaces are dropped and empty pieces skipped, so an empty value gives
    // an empty list.
    for (char c : value + ",") {
        if (c == ',') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else if (c != ' ') {
            word += c;
        }
    }
    return out;
}

// Matches whole words and minds case, so "PUT" is not found in "put" or "PUTS".
bool has(const std::vector<std::string>& list, const std::string& word) {
    for (const auto& w : list)
        if (w == word) return true;
    return false;
}

} // namespace

TEST_F(CrossOriginTest, PreflightOfAnAllowedOriginListsTheApi) {
    // No account is created here and no token is sent: a preflight has to be answered without
    // either, since browsers send it without the authorization header. The friend's id therefore
    // need not exist.
    for (const auto& [path, origin, method, headers] : std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"/me", kPage, "PUT", "authorization,content-type"},
             {"/accounts", kPage, "POST", "content-type"},
             {"/friends/fm0123456789abcd", "https://play.example", "DELETE", "authorization"},
         }) {
        const auto r = preflight(path, origin, method, headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 204) << path;
        // The answer names the one origin that asked, not the whole list, as the header can hold
        // only a single origin.
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), origin) << path;
        EXPECT_TRUE(has(words(r->get_header_value("Access-Control-Allow-Methods")), method)) << path;
        const auto allowedHeaders = words(r->get_header_value("Access-Control-Allow-Headers"));
        // The requests above ask in lower case, but the answer is compared in this exact spelling.
        EXPECT_TRUE(has(allowedHeaders, "Authorization") && has(allowedHeaders, "Content-Type")) << path;
        EXPECT_FALSE(r->get_header_value("Access-Control-Max-Age").empty());
        // The answer differs by origin, so Vary must say so; otherwise a cache could hand one
        // page's answer to another.
        EXPECT_TRUE(has(words(r->get_header_value("Vary")), "Origin"));
        // Bearer tokens, never cookies: no answer invites credentials, and none names every origin.
        EXPECT_FALSE(r->has_header("Access-Control-Allow-Credentials"));
        EXPECT_TRUE(r->body.empty());
    }
}

TEST_F(CrossOriginTest, OtherOriginsAreNotAnswered) {
    for (const std::string origin : {"http://evil.example", "http://127.0.0.1:8081", "https://127.0.0.1:8080",
                                     "http://localhost:8080", "null", "http://127.0.0.1:8080.evil.example"}) {
        const auto pre = preflight("/me", origin, "PUT", "authorization");
        ASSERT_TRUE(pre);
        EXPECT_EQ(pre->status, 403) << origin;
        EXPECT_FALSE(pre->has_header("Access-Control-Allow-Origin")) << origin;
        // A refused preflight must not list the methods either.
        EXPECT_FALSE(pre->has_header("Access-Control-Allow-Methods")) << origin;
        EXPECT_FALSE(body(pre).value("error", "").empty()) << origin;
        // A simple request is still served (the browser keeps its answer from the page).
        const auto get = client->Get("/health", httplib::Headers{{"Origin", origin}});
        ASSERT_TRUE(get);
        EXPECT_EQ(get->status, 200) << origin;
        EXPECT_FALSE(get->has_header("Access-Control-Allow-Origin")) << origin;
    }
}

TEST_F(CrossOriginTest, EveryAnswerToAnAllowedOriginNamesIt) {
    const TestAccount a = create("alice");
    const httplib::Headers page{{"Origin", kPage}};
    // Carries both the token and the origin, for the requests that must get past the sign-in
    // check.
    httplib::Headers signedIn = auth(a.token);
    signedIn.emplace("Origin", kPage);
    // 70 * 1024 is 71680 bytes of blanks. They are no valid JSON either, so the 413 expected
    // below, and not 400, shows that the size is judged first.
    const std::string tooLarge(70 * 1024, ' ');
    // Built in a lambda so that the finished list can be const: httplib::Result can be moved but
    // not copied, which rules out an initializer list.
    const std::vector<std::pair<httplib::Result, int>> answers = [&] {
        std::vector<std::pair<httplib::Result, int>> out;
        out.emplace_back(client->Get("/health", page), 200);
        out.emplace_back(client->Get("/me", signedIn), 200);
        out.emplace_back(client->Get("/me", page), 401);
        out.emplace_back(client->Get("/no/such/route", page), 404);
        out.emplace_back(client->Post("/accounts", page, R"({"name":"bob","password":"correct horse"})", "application/json"), 201);
        out.emplace_back(client->Post("/accounts", page, "not json", "application/json"), 400);
        out.emplace_back(client->Put("/me", signedIn, tooLarge, "application/json"), 413);
        // Has to come last among the signed-in requests, because it ends the session they use.
        out.emplace_back(client->Delete("/sessions", signedIn), 204);
        return out;
    }();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const auto& [r, status] = answers[i];
        // The index in the message tells which request failed, counting from 0 in the order they
        // were sent.
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, status) << i;
        // Errors need the header as much as successes: without it the browser would hide the
        // status and the error text from the page.
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), kPage) << i;
        EXPECT_FALSE(r->has_header("Access-Control-Allow-Credentials")) << i;
    }
}

TEST_F(CrossOriginTest, RequestsWithoutAnOriginGetNoCrossOriginHeaders) {
    const auto get = client->Get("/health");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_FALSE(get->has_header("Access-Control-Allow-Origin"));
    // Without an Origin this is a plain OPTIONS request, not a preflight, so it is answered with
    // the Allow list instead of being refused.
    const auto options = client->Options("/me");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 204);
    EXPECT_FALSE(options->has_header("Access-Control-Allow-Origin"));
    EXPECT_TRUE(has(words(options->get_header_value("Allow")), "PUT"));
}

// A service without allowed origins answers no page.
TEST_F(SocialTest, NoOriginIsAllowedUnlessConfigured) {
    // The same origin that CrossOriginTest allows, so the refusal comes from the settings and not
    // from the origin's form.
    const auto pre = client->Options("/me", httplib::Headers{{"Origin", kPage}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 403);
    EXPECT_FALSE(pre->has_header("Access-Control-Allow-Origin"));
}

TEST(SocialOrigins, ParsedToTheFormBrowsersSend) {
    // Scheme and host become lower case, and a port is dropped only where it is the default of its
    // own scheme: ":80" goes from http but stays on https. 65535 is the highest port that fits.
    for (const auto& [text, canonical] : std::vector<std::pair<std::string, std::string>>{
             {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
             {"HTTP://LocalHost:8080", "http://localhost:8080"},
             {"https://play.example", "https://play.example"},
             {"http://play.example:80", "http://play.example"},
             {"https://play.example:443", "https://play.example"},
             {"https://play.example:80", "https://play.example:80"},
             {"http://[::1]:8080", "http://[::1]:8080"},
             {"http://a-b.example:65535", "http://a-b.example:65535"},
         }) {
        const auto parsed = social::parseOrigin(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, canonical) << text;
    }
    // An origin is just scheme, host and optional port, so even a lone trailing slash is refused,
    // as are a path, a query or a user. Ports 0 and 65536 lie just outside the range, and the
    // bracket cases are an unclosed and an empty IPv6 address.
    for (const std::string bad : {"*", "null", "", "http://", "127.0.0.1:8080", "ftp://play.example",
                                  "http://play.example/", "http://play.example/game", "http://play.example?x=1",
                                  "http://user@play.example", "http://play.example:0", "http://play.example:65536",
                                  "http://play.example:8a", "http://play.example:", "http://[::1", "http://[]",
                                  "http://*.example", "http://play example"})
        EXPECT_FALSE(social::parseOrigin(bad)) << bad;
}
