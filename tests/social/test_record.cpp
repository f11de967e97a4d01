/*
 * Checks the progress record behind /me: its initial values, a full upload and read back, and the
 * uploads that must be refused. The pattern is to store or snapshot a record, send a change, then
 * read the record again and compare. Refusals are therefore judged by the status and also by the
 * record staying as it was. Sizes and ownership are tested in the same way, with a second account
 * as the bystander.
 */
#include "SocialFixture.h"

TEST_F(SocialTest, NewAccountHasAnEmptyRecord) {
    const TestAccount a = create("alice");
    const json me = body(send("GET", "/me", nullptr, a.token));
    // The string "-1" stands for no data in scores and timesPlayed, while the level and coins
    // start as the number 0.
    EXPECT_EQ(me["scores"], "-1");
    EXPECT_EQ(me["timesPlayed"], "-1");
    EXPECT_EQ(me["maxLevelReached"], 0);
    EXPECT_EQ(me["earnedCoins"], 0);
    EXPECT_EQ(me["usedCoins"], 0);
    EXPECT_EQ(me["maxLives"], 5);
    EXPECT_EQ(me["activeLives"], 0);
    EXPECT_EQ(me["hasRated"], false);
    EXPECT_EQ(me["picURL"], "-1");
    EXPECT_EQ(me["firstName"], "alice");
    EXPECT_EQ(me["lastName"], " ");
}

TEST_F(SocialTest, RecordRoundTrip) {
    const TestAccount a = create("alice");
    json up = progress();
    up["firstName"] = "Alice";
    up["lastName"] = "Moor";
    up["id"] = "fm0000000000000";
    up["picURL"] = "http://elsewhere/x.png";
    const auto put = send("PUT", "/me", up, a.token);
    ASSERT_EQ(put->status, 200) << put->body;
    const json me = body(send("GET", "/me", nullptr, a.token));
    // The reply to the upload must equal a later read, so a client can use it without asking
    // again.
    EXPECT_EQ(body(put), me);
    for (const char* key : {"scores", "timesPlayed", "maxLevelReached", "hasRated", "earnedCoins", "usedCoins",
                            "activeLives", "maxLives", "lastTimeLifeObtained", "firstName", "lastName"})
        EXPECT_EQ(me[key], up[key]) << key;
    // Identity and picture address are not the uploader's to set.
    EXPECT_EQ(me["id"], a.id);
    EXPECT_EQ(me["picURL"], "-1");
    // The account name is separate from firstName: it stays "alice" although the upload set
    // firstName to "Alice".
    EXPECT_EQ(me["name"], "alice");

    // "-1" strings are accepted too: no data for that part.
    up["scores"] = "-1";
    ASSERT_EQ(send("PUT", "/me", up, a.token)->status, 200);
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token))["scores"], "-1");
}

TEST_F(SocialTest, MalformedRecordsAreRefusedAndStoreNothing) {
    const TestAccount a = create("alice");
    // A valid record is stored first, so a refused upload that overwrote or cleared part of it
    // would show in the final comparison.
    ASSERT_EQ(send("PUT", "/me", progress(), a.token)->status, 200);
    const json before = body(send("GET", "/me", nullptr, a.token));
    const std::string good = levelString({1, 2, 3});
    struct Case {
        const char* key;
        json value;
    };
    // Each entry spoils a single field. The two-byte character after 598 others gives 600 bytes,
    // the same length as 599 plus "!", so a length check alone cannot refuse those two. The value
    // 18446744073709551615 is the largest unsigned 64-bit number and would turn into -1 if
    // converted to signed before the range check.
    const std::vector<Case> cases = {
        {"scores", good.substr(0, 597)},
        {"scores", good + "xxx"},
        {"scores", good.substr(0, 599) + "!"},
        {"scores", good.substr(0, 598) + "\xc3\xa9"},
        {"scores", ""},
        {"scores", 5},
        {"timesPlayed", good.substr(1)},
        {"timesPlayed", "-2"},
        {"maxLevelReached", -1},
        {"maxLevelReached", 201},
        {"maxLevelReached", 3.5},
        {"maxLevelReached", "3"},
        {"earnedCoins", -5},
        {"earnedCoins", 100000001},
        {"earnedCoins", 18446744073709551615ull},
        {"usedCoins", -1},
        {"activeLives", -1},
        {"activeLives", 1000},
        {"maxLives", 101},
        {"lastTimeLifeObtained", -1.0},
        {"lastTimeLifeObtained", 1e300},
        {"lastTimeLifeObtained", "now"},
        {"hasRated", 1},
        {"firstName", ""},
        {"lastName", std::string(41, 'x')},
    };
    for (const Case& c : cases) {
        json up = progress();
        // Level 50 differs from the stored 3, so an upload saved in part would be noticed at the
        // end. It is set before the case's own value, which may replace it.
        up["maxLevelReached"] = 50;
        up[c.key] = c.value;
        const auto r = send("PUT", "/me", up, a.token);
        EXPECT_EQ(r->status, 400) << c.key << " = " << c.value.dump();
        // The default empty string makes a reply without an error text fail the search below
        // instead of throwing.
        const std::string error = body(r).value("error", "");
        // The message must contain the field's key, which shows that the intended field caused the
        // refusal and not some other one.
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
    // Leaving out any one of these fields is refused too; it is not read as "keep the old value".
    for (const char* key : {"scores", "timesPlayed", "maxLevelReached", "hasRated", "earnedCoins", "usedCoins",
                            "activeLives", "maxLives", "lastTimeLifeObtained"}) {
        json up = progress();
        up.erase(key);
        EXPECT_EQ(send("PUT", "/me", up, a.token)->status, 400) << "without " << key;
    }
    // The text is cut off after the colon and cannot be built as a json value, so it goes through
    // the client directly.
    EXPECT_EQ(client->Put("/me", auth(a.token), "{\"scores\":", "application/json")->status, 400);
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token)), before);
}

TEST_F(SocialTest, APlayerWritesOnlyTheirOwnRecord) {
    const TestAccount a = create("alice");
    const TestAccount b = create("bob");
    befriend(a, b);
    const json bobBefore = body(send("GET", "/me", nullptr, b.token));
    json up = progress();
    up["maxLevelReached"] = 77;
    // Being friends gives read access only: writing to a friend's record is 403, and to an unknown
    // id 404.
    EXPECT_EQ(send("PUT", "/players/" + b.id, up, a.token)->status, 403);
    EXPECT_EQ(send("PUT", "/players/fm00000000000000", up, a.token)->status, 404);
    EXPECT_EQ(body(send("GET", "/me", nullptr, b.token)), bobBefore);
    // The same path with one's own id writes one's own record.
    ASSERT_EQ(send("PUT", "/players/" + a.id, up, a.token)->status, 200);
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token))["maxLevelReached"], 77);
    EXPECT_EQ(body(send("GET", "/me", nullptr, b.token)), bobBefore);
}

TEST_F(SocialTest, OversizedBodiesAreRefused) {
    const TestAccount a = create("alice");
    json up = progress();
    // The padding is 71680 spaces under a key the record does not use, so the JSON stays well
    // formed and only its size is at fault.
    up["padding"] = std::string(70 * 1024, ' ');
    EXPECT_EQ(send("PUT", "/me", up, a.token)->status, 413);
    EXPECT_EQ(send("POST", "/accounts", json{{"name", "big"}, {"password", std::string(2 << 20, 'p')}})->status,
              413);
    // Signing in with the refused name gives 401, in keeping with no account having been created.
    EXPECT_EQ(send("POST", "/sessions", json{{"name", "big"}, {"password", "whatever1"}})->status, 401);
    // Scores are still "-1", so nothing from the oversized upload was stored, although its
    // progress fields were in order.
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token))["scores"], "-1");
}
