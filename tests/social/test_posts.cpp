/*
 * Covers three things a player sends and reads back: posts, the rating flag and invites. Posts are
 * read through a feed that depends on the reader's friendships, while invites are listed for their
 * creator. The tests send in a known order, since both lists are expected newest first.
 */
#include "SocialFixture.h"

TEST_F(SocialTest, PostsReachFriendsOnly) {
    const TestAccount a = create("alice");
    const TestAccount b = create("bob");
    const TestAccount c = create("carol");
    befriend(a, b);
    const std::string text = "I just won Level 2 with a high score of 950! Can you beat me? I don't think so!";
    const auto first = send("POST", "/posts", json{{"text", text}}, a.token);
    ASSERT_EQ(first->status, 201);
    // Bob posts as well, so his feed shows that a reader's own posts appear beside those of
    // friends, with the later one at index 0.
    ASSERT_EQ(send("POST", "/posts", json{{"text", "second"}}, b.token)->status, 201);

    const json seen = body(send("GET", "/posts", nullptr, b.token))["posts"];
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["text"], "second");
    EXPECT_EQ(seen[1]["text"], text);
    EXPECT_EQ(seen[1]["author"], a.id);
    EXPECT_EQ(seen[1]["firstName"], "alice");
    EXPECT_EQ(seen[1]["id"], body(first)["id"]);
    EXPECT_TRUE(body(send("GET", "/posts", nullptr, c.token))["posts"].empty());

    for (const json& bad : {json(""), json(std::string(1001, 'x')), json(5)})
        EXPECT_EQ(send("POST", "/posts", json{{"text", bad}}, c.token)->status, 400);
    // Carol sent the bad posts herself, and her own posts would show in her feed, so an empty feed
    // means none was stored.
    EXPECT_TRUE(body(send("GET", "/posts", nullptr, c.token))["posts"].empty());
}

TEST_F(SocialTest, RatingFlagIsSetOnce) {
    const TestAccount a = create("alice");
    const json first = body(send("POST", "/rating", json::object(), a.token));
    EXPECT_EQ(first["hasRated"], true);
    EXPECT_EQ(first["first"], true);
    // Repeating the request succeeds but reports first as false, which lets a caller tell the
    // initial rating from later ones.
    EXPECT_EQ(body(send("POST", "/rating", json::object(), a.token))["first"], false);
    const json me = body(send("GET", "/me", nullptr, a.token));
    EXPECT_EQ(me["hasRated"], true);
    // Rating leaves the stored coins at 0, so this request grants no reward by itself.
    EXPECT_EQ(me["earnedCoins"], 0);
}

TEST_F(SocialTest, InvitesAreListedNewestFirst) {
    const TestAccount a = create("alice");
    const TestAccount b = create("bob");
    const std::string c1 = body(send("POST", "/invites", json::object(), a.token))["code"];
    // This invite is sent with a null body and the one before with an empty object; both must
    // yield a code.
    const std::string c2 = body(send("POST", "/invites", nullptr, a.token))["code"];
    EXPECT_NE(c1, c2);
    // The older invite is the one accepted, so the order checked below cannot come from sorting
    // accepted invites first.
    ASSERT_EQ(send("POST", "/friends", json{{"code", c1}}, b.token)->status, 201);
    const json list = body(send("GET", "/invites", nullptr, a.token))["invites"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["code"], c2);
    EXPECT_TRUE(list[0]["acceptedBy"].is_null());
    EXPECT_EQ(list[1]["code"], c1);
    EXPECT_EQ(list[1]["acceptedBy"], b.id);
    // Accepting a code does not list the invite for Bob, only for Alice who made it.
    EXPECT_TRUE(body(send("GET", "/invites", nullptr, b.token))["invites"].empty());
}
