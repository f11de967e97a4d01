/*
 * Exercises friendship over HTTP, from creating an invite code to accepting it, reading the other
 * player's fields and ending the link. Tests create their own accounts, and the token passed to
 * send decides who is acting. Requests build on what earlier ones stored, so their order matters.
 * ASSERT stops a test where later steps would have nothing to work on, while EXPECT lets the rest
 * run.
 */
#include "SocialFixture.h"

TEST_F(SocialTest, FriendsByInviteCodeSeePublicFields) {
    const TestAccount a = create("alice");
    const TestAccount b = create("bob");
    // Uploading first gives Alice scores and level 3 in place of a new account's "-1" and 0, so
    // the comparison below shows stored progress coming through.
    ASSERT_EQ(send("PUT", "/me", progress(), a.token)->status, 200);
    const auto made = send("POST", "/invites", json::object(), a.token);
    ASSERT_EQ(made->status, 201);
    const std::string code = body(made)["code"];
    EXPECT_EQ(code.size(), 12u);

    const auto accepted = send("POST", "/friends", json{{"code", code}}, b.token);
    ASSERT_EQ(accepted->status, 201) << accepted->body;
    EXPECT_EQ(body(accepted)["friend"]["id"], a.id);

    // Bob sees Alice's public fields and nothing else.
    const json bobs = body(send("GET", "/friends", nullptr, b.token))["friends"];
    ASSERT_EQ(bobs.size(), 1u);
    // The whole object is compared, so an extra key such as earnedCoins fails the test just as a
    // missing one does.
    const json expected = {{"id", a.id},       {"firstName", "alice"}, {"lastName", " "}, {"picURL", "-1"},
                           {"scores", progress()["scores"]}, {"maxLevelReached", 3}};
    EXPECT_EQ(bobs[0], expected);
    EXPECT_EQ(body(send("GET", "/players/" + a.id, nullptr, b.token)), expected);

    // Friendship goes both ways.
    const json alices = body(send("GET", "/friends", nullptr, a.token))["friends"];
    ASSERT_EQ(alices.size(), 1u);
    EXPECT_EQ(alices[0]["id"], b.id);
    const json invites = body(send("GET", "/invites", nullptr, a.token))["invites"];
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0]["acceptedBy"], b.id);

    // Accepting again is harmless.
    const auto again = send("POST", "/friends", json{{"code", code}}, b.token);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(body(send("GET", "/friends", nullptr, b.token))["friends"].size(), 1u);
}

TEST_F(SocialTest, InviteCodesAreSingleUseAndNotForOneself) {
    const TestAccount a = create("alice");
    const TestAccount b = create("bob");
    const TestAccount c = create("carol");
    const std::string code = body(send("POST", "/invites", json::object(), a.token))["code"];
    // Refusing one's own code must not use it up, because Bob accepts the same code on the next
    // line.
    EXPECT_EQ(send("POST", "/friends", json{{"code", code}}, a.token)->status, 400);
    ASSERT_EQ(send("POST", "/friends", json{{"code", code}}, b.token)->status, 201);
    // A spent code answers a third player with 404, like an unknown one, whereas the player who
    // used it gets 200 on repeating.
    EXPECT_EQ(send("POST", "/friends", json{{"code", code}}, c.token)->status, 404);
    for (const json& bad : {json("NOPE"), json(""), json("' OR 1=1 --")})
        EXPECT_EQ(send("POST", "/friends", json{{"code", bad}}, c.token)->status, 404) << bad;
    // A code of the wrong type is a malformed request, 400, while the strings above, even the
    // empty one, are merely codes that match nothing.
    EXPECT_EQ(send("POST", "/friends", json{{"code", 12}}, c.token)->status, 400);
    EXPECT_TRUE(body(send("GET", "/friends", nullptr, c.token))["friends"].empty());
}

TEST_F(SocialTest, StrangersCannotReadEachOther) {
    const TestAccount a = create("alice");
    const TestAccount b = create("bob");
    const TestAccount c = create("carol");
    befriend(a, b);
    // An existing player who is no friend gives 403, an unknown id 404, and one's own id 200
    // without any friendship.
    EXPECT_EQ(send("GET", "/players/" + a.id, nullptr, c.token)->status, 403);
    EXPECT_EQ(send("GET", "/players/fm00000000000000", nullptr, c.token)->status, 404);
    EXPECT_EQ(send("GET", "/players/" + c.id, nullptr, c.token)->status, 200);

    EXPECT_EQ(send("DELETE", "/friends/" + c.id, nullptr, a.token)->status, 404);
    // One side's delete ends the friendship for both: Bob's list empties and his read of Alice
    // turns into 403.
    EXPECT_EQ(send("DELETE", "/friends/" + b.id, nullptr, a.token)->status, 204);
    EXPECT_TRUE(body(send("GET", "/friends", nullptr, b.token))["friends"].empty());
    EXPECT_EQ(send("GET", "/players/" + a.id, nullptr, b.token)->status, 403);
}

TEST_F(SocialTest, FriendsAreListedInTheOrderMade) {
    const TestAccount me = create("me");
    std::vector<std::string> ids;
    for (const char* name : {"f1", "f2", "f3", "f4"}) {
        const TestAccount f = create(name);
        befriend(f, me);
        ids.push_back(f.id);
    }
    std::vector<std::string> listed;
    const json list = body(send("GET", "/friends", nullptr, me.token));
    for (const json& f : list["friends"]) listed.push_back(f["id"]);
    EXPECT_EQ(listed, ids);
}
