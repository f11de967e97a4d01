/*
 * Checks that a PNG uploaded with a token is served back byte for byte from the player's public
 * address. Later uploads go to the same address, so each fetch shows which picture is stored at
 * that moment. Refused uploads are followed by one more fetch to show that the earlier picture
 * survives.
 */
#include "SocialFixture.h"

TEST_F(SocialTest, PictureUploadAndFetch) {
    const TestAccount a = create("alice");
    const std::string picture = png(100, 100);
    const auto up = client->Put("/me/picture", auth(a.token), picture, "image/png");
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 204) << up->body;
    // The game asks with its query; anyone may fetch.
    const auto got = client->Get("/" + a.id + "/picture?redirect=true&height=100&type=square&width=100");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(got->body, picture);
    // The record holds the bare path without the query, and it replaces the "-1" of an account
    // with no picture.
    EXPECT_EQ(body(send("GET", "/me", nullptr, a.token))["picURL"], "/" + a.id + "/picture");

    // A new upload replaces the old one.
    const std::string second = png(512, 3);
    ASSERT_EQ(client->Put("/me/picture", auth(a.token), second, "image/png")->status, 204);
    EXPECT_EQ(client->Get("/" + a.id + "/picture")->body, second);
}

TEST_F(SocialTest, BadPicturesAreRefusedAndKeepTheOldOne) {
    const TestAccount a = create("alice");
    const std::string good = png(32, 32);
    ASSERT_EQ(client->Put("/me/picture", auth(a.token), good, "image/png")->status, 204);
    const std::string big = png(513, 10);
    // The cases fail for different reasons: no data, plain text, only the eight signature bytes, a
    // file cut in half, 513 pixels wide, 600 high, and 1048577 bytes, which is refused for size
    // with 413 instead of 400.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 400},
        {"this is not a picture", 400},
        {std::string("\x89PNG\r\n\x1a\n", 8), 400},
        {good.substr(0, good.size() / 2), 400},
        {big, 400},
        {png(10, 600), 400},
        {std::string((1 << 20) + 1, 'x'), 413},
    };
    for (const auto& [bytes, status] : cases) {
        // The declared type is image/png in every case, so the refusal has to come from the bytes.
        const auto r = client->Put("/me/picture", auth(a.token), bytes, "image/png");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status) << bytes.size() << " bytes";
    }
    EXPECT_EQ(client->Get("/" + a.id + "/picture")->body, good);
}

TEST_F(SocialTest, MissingPicturesAnswerNotFound) {
    const TestAccount a = create("alice");
    // The paths cover an account without a picture, an unknown id and two malformed ids. The
    // literals are wrapped in std::string because the braced list needs a single element type.
    for (const std::string& path : {"/" + a.id + "/picture", std::string("/fm00000000000000/picture"),
                                   std::string("/../picture"), std::string("/a%2Fb/picture")}) {
        const auto r = client->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
}
