// The desktop host against a service of the test's own that answers what a broken or hostile
// server might: the game hears "no user" for anything it cannot use, and its picture cache keeps
// only pictures that decode.
#include <mutex>

#include "HostFixture.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"

namespace {

// A stand-in service whose answers the test sets per path.
class FakeService {
public:
    FakeService() {
        server_.set_keep_alive_max_count(1);
        server_.Get(R"(/.*)", [this](const httplib::Request& rq, httplib::Response& res) { answer(rq, res); });
        server_.Put(R"(/.*)", [this](const httplib::Request& rq, httplib::Response& res) { answer(rq, res); });
        server_.Post(R"(/.*)", [this](const httplib::Request& rq, httplib::Response& res) { answer(rq, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FakeService() {
        server_.stop();
        thread_.join();
    }
    // The answer to a path: status, body and type.
    void set(const std::string& path, int status, const std::string& body, const std::string& type = "application/json") {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = {status, body, type};
    }
    // "METHOD path" of every request so far, with the authorization it carried.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    struct Route {
        int status;
        std::string body, type;
    };
    void answer(const httplib::Request& rq, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(rq.method + " " + rq.path + " " + rq.get_header_value("Authorization"));
        auto it = routes_.find(rq.path);
        if (it == routes_.end()) {
            res.status = 404;
            return;
        }
        res.status = it->second.status;
        res.set_content(it->second.body, it->second.type.c_str());
    }
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
};

// A record as GET /me gives it.
json meRecord(const std::string& id) {
    return json{{"id", id},           {"name", "ann"},      {"firstName", "Ann"},      {"lastName", " "},
                {"picURL", "-1"},     {"scores", "-1"},     {"maxLevelReached", 4},    {"hasRated", false},
                {"earnedCoins", 10},  {"usedCoins", 0},     {"activeLives", 5},        {"maxLives", 5},
                {"lastTimeLifeObtained", 800000000.5},      {"timesPlayed", "-1"}};
}

struct HostCalls : HostTest {
    FakeService fake;
    void SetUp() override {
        HostTest::SetUp();
        platform::KeyValueStore* store = platform::KeyValueStore::getInstance();
        store->setStringForKey(platform::SocialHost::kAddressKey, fake.address());
        store->setStringForKey(platform::SocialHost::kTokenKey, "secret-token");
        SocialManager::getInstance()->setPictureEndpoint(fake.address());
    }
    // A whole sync as the connection window starts it; returns the bridge's state at the end.
    int sync() {
        SocialManager::getInstance()->startSyncing(gm()->getMainUser());
        for (int i = 0; i < 5; ++i) waitForNetwork();
        return SocialManager::getInstance()->getSyncState();
    }
};

TEST_F(HostCalls, AUserRecordTheGameCannotUseEndsTheSyncAsNoUser) {
    json noId = meRecord("x");
    noId.erase("id");
    json textLevel = meRecord("fm1");
    textLevel["maxLevelReached"] = "4";
    json hugeCoins = meRecord("fm1");
    hugeCoins["earnedCoins"] = 1e12;
    const std::vector<std::pair<int, std::string>> answers = {
        {200, "not json"},           {200, "[]"},           {200, noId.dump()},
        {200, textLevel.dump()},     {200, hugeCoins.dump()}, {200, meRecord("-99").dump()},
        {200, meRecord("-1").dump()}, {500, meRecord("fm1").dump()}, {404, ""},
    };
    for (const auto& [status, body] : answers) {
        SCOPED_TRACE(body.substr(0, 60));
        fake.set("/me", status, body);
        EXPECT_EQ(sync(), SocialManager::kSyncNoUser);
        EXPECT_EQ(gm()->getMainUser()->getID(), "-1");
    }
    // The token went with each request and stays: only a refusal ends the session.
    EXPECT_EQ(fake.requests().front(), "GET /me Bearer secret-token");
    EXPECT_TRUE(host()->hasSession());
}

TEST_F(HostCalls, ARefusedTokenIsForgottenAndWithoutOneNothingIsAsked) {
    fake.set("/me", 401, R"({"error":"no valid token"})");
    EXPECT_EQ(sync(), SocialManager::kSyncNoUser);
    EXPECT_FALSE(host()->hasSession());
    const std::size_t asked = fake.requests().size();
    EXPECT_EQ(sync(), SocialManager::kSyncNoUser);
    EXPECT_EQ(fake.requests().size(), asked);
    // Posting without a session answers "not posted" and pays nothing.
    const int coins = gm()->getMainUser()->earnedCoins;
    SocialManager::getInstance()->postOnFacebook("hello");
    waitForNetwork();
    EXPECT_EQ(gm()->getMainUser()->earnedCoins, coins);
}

TEST_F(HostCalls, HostileFriendsAreSkippedAndTheListStillEnds) {
    fake.set("/me", 200, meRecord("fm0000000000000a").dump());
    json friends = json::array();
    friends.push_back({{"id", "-99"}, {"maxLevelReached", 1}});                   // would end the list early
    friends.push_back({{"id", 77}, {"maxLevelReached", 1}});                      // not a text
    friends.push_back({{"id", "fm00000000000001"}, {"maxLevelReached", "3"}});    // level not a number
    friends.push_back({{"id", "../../etc/passwd"}, {"firstName", "Eve"}, {"maxLevelReached", 2}});
    friends.push_back({{"id", "fm00000000000002"}, {"firstName", "Bea"}, {"lastName", "K"}, {"picURL", "-1"},
                       {"scores", std::string(600, '#')}, {"maxLevelReached", 5}});
    fake.set("/friends", 200, json{{"friends", friends}}.dump());
    ASSERT_EQ(sync(), SocialManager::kSyncDone);
    const auto got = SocialManager::getInstance()->getFriends();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->getID(), "../../etc/passwd");
    EXPECT_EQ(got[1]->getID(), "fm00000000000002");
    EXPECT_EQ(got[1]->getMaxLevelReached(), 5);
    // A scores string outside the alphabet reads as no scores.
    EXPECT_EQ(got[1]->getScoreForLevel(0), 0);
    // No picture is asked for an ID that cannot name a file.
    for (const std::string& r : fake.requests()) EXPECT_EQ(r.find("passwd"), std::string::npos) << r;
}

TEST_F(HostCalls, AFailedFriendsListEndsTheSyncAtOnce) {
    fake.set("/me", 200, meRecord("fm0000000000000a").dump());
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
             {500, ""}, {200, R"({"friends": 3})"}, {200, "{"}}) {
        fake.set("/friends", status, body);
        EXPECT_EQ(sync(), SocialManager::kSyncNoUser) << body;
    }
}

TEST_F(HostCalls, PicturesFromTheNetworkAreKeptOnlyWhenTheyDecode) {
    fake.set("/me", 200, meRecord("fm0000000000000a").dump());
    const std::string good = png(40, 40, 0x3344AAFFu);
    std::string truncated = png(40, 40, 0x11111111u);
    truncated.resize(truncated.size() / 2);
    json friends = json::array();
    for (const char* id : {"fmtruncated00001", "fmhtml000000001", "fmgood000000001", "fmmissing000001"})
        friends.push_back({{"id", id}, {"firstName", "F"}, {"maxLevelReached", 1}});
    fake.set("/friends", 200, json{{"friends", friends}}.dump());
    fake.set("/fmtruncated00001/picture", 200, truncated, "image/png");
    fake.set("/fmhtml000000001/picture", 200, "<html><body>sign in first</body></html>", "text/html");
    fake.set("/fmgood000000001/picture", 200, good, "image/png");
    // The truncated one had a good picture before: it keeps it.
    SocialManager* social = SocialManager::getInstance();
    const std::string before = social->getLocalPicturePath("fmtruncated00001");
    platform::Image(20, 20, 0x00FF00FFu).savePng(before);
    ASSERT_EQ(sync(), SocialManager::kSyncDone);
    for (int i = 0; i < 5; ++i) waitForNetwork();
    platform::Image img;
    ASSERT_TRUE(img.loadFile(social->getLocalPicturePath("fmgood000000001")));
    EXPECT_EQ(img.getPixel(5, 5), 0x3344AAFFu);
    ASSERT_TRUE(img.loadFile(before));
    EXPECT_EQ(img.getPixel(5, 5), 0x00FF00FFu);
    EXPECT_FALSE(platform::FileUtils::getInstance()->isFileExist(social->getLocalPicturePath("fmhtml000000001")));
    EXPECT_FALSE(platform::FileUtils::getInstance()->isFileExist(social->getLocalPicturePath("fmmissing000001")));
    // A friend without a cached picture shows the default one.
    gm()->setIsGameSocial(true);
    platform::Sprite* s = social->createSpriteForID("fmhtml000000001");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->getTexture()->getPath().ends_with("social/facebookpicture.png"));
}

TEST_F(HostCalls, TheUploadSendsTheMergedRecordAsTheServiceTakesIt) {
    fake.set("/me", 200, meRecord("fm0000000000000a").dump());
    fake.set("/friends", 200, R"({"friends": []})");
    // The device knows more than the account: the merge uploads.
    gm()->getMainUser()->setMaxLevelReached(9);
    ASSERT_EQ(sync(), SocialManager::kSyncDone);
    bool put = false;
    for (const std::string& r : fake.requests()) put = put || r == "PUT /me Bearer secret-token";
    EXPECT_TRUE(put);
}

TEST_F(HostCalls, ConfigurationStringsComeFromTheSettings) {
    platform::KeyValueStore* store = platform::KeyValueStore::getInstance();
    const std::string own = GameManager::builtInHostString(7);
    EXPECT_EQ(gm()->generateString(7), own);
    store->setStringForKey(std::string(GameManager::kHostStringKey) + "7", "pictures.example.org");
    EXPECT_EQ(gm()->generateString(7), "pictures.example.org");
    EXPECT_EQ(platform::HostBridge::getInstance()->callStaticMethod(platform::SocialHost::kClassName, "nativeGetString",
                                                                    "(I)Ljava/lang/String;", {"7"}),
              "pictures.example.org");
    // An empty stored value does not blank a string out; other types keep their own values.
    store->setStringForKey(std::string(GameManager::kHostStringKey) + "7", "");
    EXPECT_EQ(gm()->generateString(7), own);
    EXPECT_EQ(gm()->generateString(5), GameManager::builtInHostString(5));
    EXPECT_EQ(gm()->generateString(10), "");
}

TEST_F(HostCalls, AddressesAreTakenOnlyAsPlainWebAddresses) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"http://127.0.0.1:8470", "http://127.0.0.1:8470"},
        {" https://social.example.org/ ", "https://social.example.org"},
        {"http://h/api//", "http://h/api"},
        {"ftp://h", ""},
        {"http://", ""},
        {"http://h x", ""},
        {"http://user@h", ""},
        {"http://h/?q=1", ""},
        {"javascript:alert(1)", ""},
        {"http://h\r\nX: 1", ""},
    };
    for (const auto& [in, want] : table) EXPECT_EQ(platform::SocialHost::normaliseAddress(in), want) << in;
    // A bad stored address falls back to the default.
    platform::KeyValueStore::getInstance()->setStringForKey(platform::SocialHost::kAddressKey, "file:///etc");
    EXPECT_EQ(host()->getServiceAddress(), platform::SocialHost::kDefaultAddress);
    // Only web addresses are opened.
    host()->openWebsite("file:///etc/passwd");
    host()->openWebsite("https://www.example.org/");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.example.org/");
}

} // namespace
