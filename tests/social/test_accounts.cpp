/*
 * Drives the service over HTTP to pin how accounts, sessions and tokens behave, from sign-up and
 * sign-out to refused input and what ends up in the store. SetUp gives each test its own in-memory
 * store and server, so a name such as "alice" can be taken again in the next one. Well-formed
 * requests go through send, which serialises the JSON and adds the bearer header, while tests that
 * need a broken body or header call client directly. The last test also reads the store object
 * behind the running server.
 */
#include "SocialFixture.h"

TEST_F(SocialTest, CreateSignInAndSignOut) {
    const TestAccount a = create("alice");
    EXPECT_EQ(a.id.size(), 16u);
    EXPECT_EQ(a.id.substr(0, 2), "fm");
    EXPECT_EQ(a.token.size(), 64u);
    // The null becomes a JSON null, which send treats as having no body.
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token))["id"], a.id);

    const auto signIn = send("POST", "/sessions", json{{"name", "alice"}, {"password", "correct horse"}});
    ASSERT_EQ(signIn->status, 200);
    const std::string second = body(signIn)["token"];
    EXPECT_EQ(body(signIn)["id"], a.id);
    // Signing in opens a further session beside the one from sign-up, so the account now holds two
    // tokens at once.
    EXPECT_NE(second, a.token);

    // Sign-out ends the session of the token sent with it and no other: afterwards the second
    // token gets 401 while the first still gets 200.
    EXPECT_EQ(send("DELETE", "/sessions", nullptr, second)->status, 204);
    EXPECT_EQ(send("GET", "/me", nullptr, second)->status, 401);
    EXPECT_EQ(send("GET", "/me", nullptr, a.token)->status, 200);
}

TEST_F(SocialTest, TakenNameIsRefused) {
    create("alice");
    // The password differs from the first account's, so the refusal rests on the name alone.
    const auto r = send("POST", "/accounts", json{{"name", "alice"}, {"password", "another one"}});
    EXPECT_EQ(r->status, 409);
    EXPECT_FALSE(body(r)["error"].get<std::string>().empty());
}

TEST_F(SocialTest, WrongPasswordAndUnknownNameGetTheSameAnswer) {
    create("alice");
    // Only the case of the last letter differs from the password set by create.
    const auto wrong = send("POST", "/sessions", json{{"name", "alice"}, {"password", "correct horsE"}});
    const auto unknown = send("POST", "/sessions", json{{"name", "bob"}, {"password", "correct horse"}});
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(unknown->status, 401);
    // Comparing whole bodies, not just the status, keeps the answer from telling which names
    // exist.
    EXPECT_EQ(wrong->body, unknown->body);
    EXPECT_EQ(body(wrong).count("token"), 0u);
}

TEST_F(SocialTest, BadAccountRequestsAreRefused) {
    // Each body breaks a rule of its own. In the raw string, \t reaches the JSON parser as an
    // escape and becomes a real tab in the name, and \xc3 opens a two-byte UTF-8 sequence that the
    // closing quote cuts short.
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"name":"","password":"long enough"})", 400},
        {R"({"name":"ok","password":"short"})", 400},
        {R"({"name":"tab\there","password":"long enough"})", 400},
        {R"({"name":")" + std::string(41, 'n') + R"(","password":"long enough"})", 400},
        {R"({"name":"ok","password":")" + std::string(257, 'p') + R"("})", 400},
        {R"({"name":7,"password":"long enough"})", 400},
        {R"({"password":"long enough"})", 400},
        {R"(not json)", 400},
        {std::string(R"({"name":"a)") + "\xc3" + R"(","password":"long enough"})", 400},
        {R"(["name","password"])", 400},
    };
    for (const auto& [text, status] : cases) {
        // Posted as raw text because send takes a json value: "not json" can't be one, and dump
        // throws on invalid UTF-8.
        const auto r = client->Post("/accounts", text, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status) << text;
        EXPECT_TRUE(body(r).contains("error")) << text;
    }
    EXPECT_EQ(send("POST", "/sessions", json{{"name", "ok"}, {"password", "long enough"}})->status, 401);
}

TEST_F(SocialTest, SqlTextInNamesIsKeptAsText) {
    const TestAccount plain = create("carol");
    const std::vector<std::string> names = {"x'); DROP TABLE players;--", "' OR '1'='1", "\"; DELETE FROM sessions; --",
                                            "name%' --"};
    for (const std::string& name : names) {
        const TestAccount a = create(name, "the password");
        // The name must come back unchanged, quotes and comment marks included.
        EXPECT_EQ(body(send("GET", "/me", nullptr, a.token))["name"], name);
        EXPECT_EQ(send("POST", "/sessions", json{{"name", name}, {"password", "the password"}})->status, 200);
        EXPECT_EQ(send("POST", "/sessions", json{{"name", name}, {"password", "' OR '1'='1"}})->status, 401);
    }
    // Everything else is still there.
    EXPECT_EQ(body(send("GET", "/me", nullptr, plain.token))["name"], "carol");
    // carol was created before the loop, so her old token shows that the sessions survived and
    // this sign-in shows that her login did.
    EXPECT_EQ(send("POST", "/sessions", json{{"name", "carol"}, {"password", "correct horse"}})->status, 200);
    // This exact name was never created, so it could only sign in if its text changed the query.
    EXPECT_EQ(send("POST", "/sessions", json{{"name", "' OR '1'='1' --"}, {"password", "x"}})->status, 401);
}

TEST_F(SocialTest, BadTokensTouchNothing) {
    const TestAccount a = create("alice");
    ASSERT_EQ(send("PUT", "/me", progress(), a.token)->status, 200);
    const json before = body(send("GET", "/me", nullptr, a.token));
    // An empty entry means no header at all. The others vary one part at a time: a missing token,
    // another scheme, a lower-case scheme, a token one character too long or too short, or a bare
    // token.
    const std::vector<std::string> headers = {
        "", "Bearer", "Bearer ", "Bearer " + std::string(64, '0'), "Basic " + a.token, "bearer " + a.token,
        "Bearer " + a.token + "x", "Bearer " + a.token.substr(1), a.token, "Bearer ' OR '1'='1"};
    json changed = progress();
    // progress() uploads 3, so an upload that got through would show up in the final comparison
    // with before.
    changed["maxLevelReached"] = 9;
    for (const std::string& h : headers) {
        const httplib::Headers hs = h.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", h}};
        // ASSERT_TRUE returns from the enclosing function, here the lambda, so a failed exchange
        // ends that one check and the loop goes on.
        const auto expect401 = [&](const httplib::Result& r, const char* call) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 401) << call << " with header '" << h << "'";
        };
        expect401(client->Put("/me", hs, changed.dump(), "application/json"), "PUT /me");
        expect401(client->Get("/me", hs), "GET /me");
        expect401(client->Post("/invites", hs, "{}", "application/json"), "POST /invites");
        expect401(client->Post("/posts", hs, R"({"text":"hi"})", "application/json"), "POST /posts");
        expect401(client->Post("/rating", hs, "{}", "application/json"), "POST /rating");
        expect401(client->Put("/me/picture", hs, png(8, 8), "image/png"), "PUT /me/picture");
        expect401(client->Get("/friends", hs), "GET /friends");
        expect401(client->Delete("/sessions", hs), "DELETE /sessions");
    }
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token)), before);
    EXPECT_TRUE(body(send("GET", "/posts", nullptr, a.token))["posts"].empty());
    EXPECT_TRUE(body(send("GET", "/invites", nullptr, a.token))["invites"].empty());
    // Asked without a token, so 404 here means that no picture was stored by the refused uploads.
    EXPECT_EQ(client->Get("/" + a.id + "/picture")->status, 404);
}

TEST_F(SocialTest, UnknownRoutesAnswerNotFound) {
    const auto r = send("GET", "/nothing/here", nullptr);
    EXPECT_EQ(r->status, 404);
    EXPECT_TRUE(body(r).contains("error"));
    EXPECT_EQ(body(send("GET", "/health", nullptr))["ok"], true);
}

TEST_F(SocialTest, SecretsAreStoredOnlyAsHashes) {
    const TestAccount a = create("alice", "correct horse");
    const auto login = store->findLogin("alice");
    ASSERT_TRUE(login);
    // rfind with position 0 matches only at the very start, which makes it a prefix test.
    EXPECT_EQ(login->passwordHash.rfind("$argon2id$", 0), 0u) << login->passwordHash;
    EXPECT_EQ(login->passwordHash.find("correct horse"), std::string::npos);
    // The token itself is no key of the session table: only its hash is.
    EXPECT_FALSE(store->sessionPlayer(a.token, 0));
    EXPECT_EQ(send("GET", "/me", nullptr, a.token)->status, 200);
}
