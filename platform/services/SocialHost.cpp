/*
 * Carries calls from the game's host bridge to an HTTP service and returns the answers as native
 * calls whose arguments are all text. The bridge lambdas unpack their arguments and enter the
 * public methods; requests made through call take the address and token from the settings store at
 * that moment. Replies are parsed as JSON and checked field by field before they reach the game. A
 * stored token is what counts as a session, and dropSession removes it. The user and friends
 * requests share syncGeneration_: requestMainUserInfo starts a new sync and requestFriendsInfo
 * joins the current one, so the user request comes first.
 */
#include "platform/services/SocialHost.h"

#include <SDL.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/services/HostBridge.h"
#include "platform/services/HttpClient.h"
#include "platform/services/KeyValueStore.h"

namespace platform {

const char* const SocialHost::kClassName = "com/zentoro/social/JavaSocialManager";
const char* const SocialHost::kAddressKey = "KEY_SOCIAL_SERVICE_ADDRESS";
const char* const SocialHost::kTokenKey = "KEY_SOCIAL_SESSION_TOKEN";
const char* const SocialHost::kAccountKey = "KEY_SOCIAL_ACCOUNT_NAME";
const char* const SocialHost::kDefaultAddress = "http://127.0.0.1:8470";

namespace {

using json = nlohmann::json;

// Five strings, an int, a boolean, four ints, a double and a string: 13 arguments. The lists in
// reportNoUser and requestMainUserInfo must keep this count and order.
const char* const kUserSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZIIIIDLjava/lang/"
    "String;)V";
const char* const kFriendSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
// Nine arguments, read by position 0 to 8 in uploadMainUserInfo; a change here must be matched
// there.
const char* const kUploadSignature = "(Ljava/lang/String;IZIIIIDLjava/lang/String;)V";
// The end of the friends list, as the game expects it.
const char* const kEndOfFriends = "-99";

KeyValueStore* store() { return KeyValueStore::getInstance(); }

// A JSON body, or null when it does not parse.
json parse(const HttpResponse& r) {
    // With exceptions off, malformed or empty text gives a discarded value. It is not an object,
    // so the field readers below return nullopt for it and callers need no separate parse check.
    return json::parse(r.body.begin(), r.body.end(), nullptr, false);
}

std::optional<std::string> stringField(const json& j, const char* key) {
    // The order matters: reading a missing key from a const json object is undefined, so contains
    // has to come before the lookup.
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return std::nullopt;
    return j[key].get<std::string>();
}

// An integer field that fits an int.
std::optional<long long> intField(const json& j, const char* key) {
    // A number written as 3.0 is a float to the parser and is refused.
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return std::nullopt;
    const long long v = j[key].get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return v;
}

// Why a call failed, in words for the player: the service's own message when it gave one.
std::string failureText(const HttpResponse& r, const std::string& address) {
    // Status 0 stands for no answer at all, so there is no body to search for a message.
    if (r.status == 0) return "Cannot reach the service at " + address;
    const json j = parse(r);
    if (auto e = stringField(j, "error")) return *e;
    return "The service answered " + std::to_string(r.status);
}

std::string argAt(const std::vector<std::string>& a, std::size_t i) { return i < a.size() ? a[i] : ""; }

long long intArg(const std::vector<std::string>& a, std::size_t i) {
    // A missing argument arrives as "" and gives 0; text after the digits is ignored, so "12x"
    // gives 12.
    return std::strtoll(argAt(a, i).c_str(), nullptr, 10);
}

HostBridge* bridge() { return HostBridge::getInstance(); }

} // namespace

SocialHost* SocialHost::getInstance() {
    // Created on first use and never deleted, so the this pointer held by the bridge lambdas and
    // pending answers stays valid until the process ends.
    static SocialHost* instance = new SocialHost();
    return instance;
}

void SocialHost::install() {
    using Args = HostBridge::Args;
    HostBridge* b = bridge();
    // The signature declares an int, but the handler ignores it. The methods registered here
    // return void, which the lambdas express as an empty string.
    b->registerMethod(kClassName, "requestMainUserInfo", "(I)V", [this](const Args&) {
        requestMainUserInfo();
        return std::string();
    });
    b->registerMethod(kClassName, "requestFriendsInfo", "()V", [this](const Args&) {
        requestFriendsInfo();
        return std::string();
    });
    b->registerMethod(kClassName, "uploadMainUserInfo", kUploadSignature, [this](const Args& a) {
        uploadMainUserInfo(a);
        return std::string();
    });
    b->registerMethod(kClassName, "postOnFacebook", "(Ljava/lang/String;)V", [this](const Args& a) {
        postOnFacebook(argAt(a, 0));
        return std::string();
    });
    b->registerMethod(kClassName, "rateTheApp", "()V", [this](const Args&) {
        rateTheApp();
        return std::string();
    });
    b->registerMethod(kClassName, "openWebsite", "(Ljava/lang/String;)V", [this](const Args& a) {
        openWebsite(argAt(a, 0));
        return std::string();
    });
    b->registerMethod(kClassName, "openRequestWindow", "()V", [this](const Args&) {
        openRequestWindow();
        return std::string();
    });
}

std::string SocialHost::normaliseAddress(const std::string& address) {
    std::string a = address;
    while (!a.empty() && (a.back() == '/' || a.back() == ' ')) a.pop_back();
    while (!a.empty() && a.front() == ' ') a.erase(a.begin());
    const bool http = a.rfind("http://", 0) == 0, https = a.rfind("https://", 0) == 0;
    if (!http && !https) return "";
    const std::size_t hostStart = http ? 7 : 8;
    if (a.size() <= hostStart || a.size() > 200) return "";
    for (char c : a) {
        // Only the characters of a plain address: no spaces, quotes, controls or fragments.
        const unsigned char u = (unsigned char)c;
        // A '?' or '#' in the address would turn the path that call appends into part of a query
        // or fragment, and '@' would allow a user name before the host.
        if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '#' ||
            c == '?' || c == '@')
            return "";
    }
    return a;
}

std::string SocialHost::getServiceAddress() const {
    // The stored text is normalised again on each read, so a setting that was damaged or edited by
    // hand falls back to the default address.
    const std::string stored = normaliseAddress(store()->getStringForKey(kAddressKey, ""));
    return stored.empty() ? kDefaultAddress : stored;
}

// Tests only that a token is stored; whether the service still accepts it shows up as a 401 on a
// later call.
bool SocialHost::hasSession() const { return !store()->getStringForKey(kTokenKey, "").empty(); }

std::string SocialHost::getAccountName() const {
    // signOut and dropSession leave the name in the store, so it must be hidden while there is no
    // token.
    return hasSession() ? store()->getStringForKey(kAccountKey, "") : "";
}

void SocialHost::call(const std::string& method, const std::string& path, const std::string& body,
                      std::function<void(const HttpResponse&)> answer, const std::string& type) {
    HttpRequest rq;
    rq.method = method;
    rq.url = getServiceAddress() + path;
    // Without a token the request still goes out, just without the Authorization header; callers
    // that need a session check hasSession first.
    const std::string token = store()->getStringForKey(kTokenKey, "");
    if (!token.empty()) rq.headers.push_back({"Authorization", "Bearer " + token});
    if (!body.empty()) rq.headers.push_back({"Content-Type", type});
    rq.body = body;
    rq.tag = method + " " + path;
    HttpClient::getInstance()->send(rq, std::move(answer));
}

void SocialHost::dropSession() {
    log::print("__ SocialHost: the service refused the session; sign in again");
    // Only the token is removed. The address and account name stay for the next sign-in.
    store()->deleteValueForKey(kTokenKey);
    store()->flush();
}

void SocialHost::reportNoUser() {
    // The "-1" in first place means no user, which is why requestMainUserInfo refuses that ID from
    // the service.
    bridge()->callStaticMethod(kClassName, "nativeOnMainUserInfoObtained", kUserSignature,
                               {"-1", "", "", "", "-1", "0", "false", "0", "0", "0", "0", "0", "-1"});
}

void SocialHost::signIn(const std::string& address, const std::string& name, const std::string& password,
                        bool create, Done done) {
    const std::string base = normaliseAddress(address);
    if (base.empty()) {
        Director::getInstance()->runOnMainThread(
            [done] { done(false, "The service address must start with http:// or https://"); });
        return;
    }
    // Built by hand because call would use the stored address and attach the old token, while this
    // request goes to an address that is not stored yet.
    HttpRequest rq;
    rq.method = "POST";
    rq.url = base + (create ? "/accounts" : "/sessions");
    rq.headers = {{"Content-Type", "application/json"}};
    // By default dump throws on invalid UTF-8; the replace handler substitutes a replacement
    // character, so odd input in a name or password cannot raise an exception here.
    rq.body = json{{"name", name}, {"password", password}}.dump(-1, ' ', false, json::error_handler_t::replace);
    rq.tag = create ? "create account" : "sign in";
    HttpClient::getInstance()->send(rq, [this, base, name, done](const HttpResponse& r) {
        const json j = parse(r);
        const auto token = stringField(j, "token");
        // A successful status without a usable token is still a failure, and gets its own message
        // below because the service reported no error.
        if (!r.succeeded || !token || token->empty()) {
            log::print("__ SocialHost: signing in failed (%ld)", r.status);
            done(false, r.succeeded ? "The service gave no session" : failureText(r, base));
            return;
        }
        // Nothing is stored before this point, so a failed attempt leaves the earlier address and
        // session as they were. All three values are written before the listener and done run, so
        // a call made from either uses the new session.
        store()->setStringForKey(kAddressKey, base);
        store()->setStringForKey(kAccountKey, name);
        store()->setStringForKey(kTokenKey, *token);
        store()->flush();
        log::print("__ SocialHost: signed in as %s at %s", name.c_str(), base.c_str());
        if (addressListener_) addressListener_(base);
        done(true, name);
    });
}

void SocialHost::signOut() {
    if (!hasSession()) return;
    // Must come before the token is deleted, since call reads it while building the request. The
    // answer is ignored: the local sign-out holds even when the service cannot be reached.
    call("DELETE", "/sessions", "", [](const HttpResponse&) {});
    store()->deleteValueForKey(kTokenKey);
    store()->flush();
}

void SocialHost::requestMainUserInfo() {
    // Raised even without a session, so answers still on their way to an older sync become stale.
    // If a retry moves it from 4 to 5, a late answer holding 4 is dropped.
    const int generation = ++syncGeneration_;
    if (!hasSession()) {
        log::print("__ SocialHost: no session, no user");
        // The number is compared again when the task runs, because another sync may have started
        // in between.
        Director::getInstance()->runOnMainThread([this, generation] {
            if (generation == syncGeneration_) reportNoUser();
        });
        return;
    }
    call("GET", "/me", "", [this, generation](const HttpResponse& r) {
        // An answer to an older sync is dropped: a retry started meanwhile.
        if (generation != syncGeneration_) return;
        // Does not return: a 401 is not a success, so the test below goes on to report no user.
        if (r.status == 401) dropSession();
        const json j = parse(r);
        const auto id = stringField(j, "id"), first = stringField(j, "firstName"), last = stringField(j, "lastName"),
                   pic = stringField(j, "picURL"), scores = stringField(j, "scores"),
                   plays = stringField(j, "timesPlayed");
        const auto level = intField(j, "maxLevelReached"), earned = intField(j, "earnedCoins"),
                   used = intField(j, "usedCoins"), lives = intField(j, "activeLives"),
                   maxLives = intField(j, "maxLives");
        // The record is all or nothing: one absent or wrongly typed field means no user is
        // reported. This flag also guards the optionals, which are dereferenced only after it has
        // been tested.
        const bool fieldsOk = id && first && last && pic && scores && plays && level && earned && used && lives &&
                              maxLives && j.contains("hasRated") && j["hasRated"].is_boolean() &&
                              j.contains("lastTimeLifeObtained") && j["lastTimeLifeObtained"].is_number();
        // The list's end marker and "no user" are never a player's ID.
        if (!r.succeeded || !fieldsOk || id->empty() || *id == "-1" || *id == kEndOfFriends) {
            log::print("__ SocialHost: no user from the service (%ld %s)", r.status, r.error.c_str());
            reportNoUser();
            return;
        }
        // The order follows kUserSignature, so plays comes last, after the double.
        bridge()->callStaticMethod(
            kClassName, "nativeOnMainUserInfoObtained", kUserSignature,
            {*id, *first, *last, *pic, *scores, std::to_string(*level), j["hasRated"].get<bool>() ? "true" : "false",
             std::to_string(*earned), std::to_string(*used), std::to_string(*lives), std::to_string(*maxLives),
             shortestDoubleText(j["lastTimeLifeObtained"].get<double>()), *plays});
    });
}

void SocialHost::requestFriendsInfo() {
    // Reads the number without raising it, because the friends list belongs to the sync that
    // requestMainUserInfo began. A newer sync makes this answer stale too.
    const int generation = syncGeneration_;
    call("GET", "/friends", "", [this, generation](const HttpResponse& r) {
        if (generation != syncGeneration_) return;
        const json j = parse(r);
        if (!r.succeeded || !j.is_object() || !j.contains("friends") || !j["friends"].is_array()) {
            // The friends list cannot complete: the sync ends as failed at the game's next check
            // instead of waiting for its time limit.
            log::print("__ SocialHost: no friends list (%ld %s)", r.status, r.error.c_str());
            if (r.status == 401) dropSession();
            reportNoUser();
            return;
        }
        for (const json& f : j["friends"]) {
            const auto id = stringField(f, "id"), first = stringField(f, "firstName"),
                       last = stringField(f, "lastName"), pic = stringField(f, "picURL"),
                       scores = stringField(f, "scores");
            const auto level = intField(f, "maxLevelReached");
            // A bad entry is skipped without failing the list. A friend whose ID equalled the end
            // marker would end the list early for the game. Only the ID and level are required;
            // the other fields get placeholders.
            if (!id || id->empty() || *id == kEndOfFriends || *id == "-1" || !level) continue;
            bridge()->callStaticMethod(kClassName, "nativeOnFriendsInfoObtained", kFriendSignature,
                                       {*id, first.value_or(" "), last.value_or(" "), pic.value_or("-1"),
                                        scores.value_or("-1"), std::to_string(*level)});
        }
        // Sent after the last friend and also for an empty array, since the game learns from it
        // that the list is complete.
        bridge()->callStaticMethod(kClassName, "nativeOnFriendsInfoObtained", kFriendSignature,
                                   {kEndOfFriends, "", "", "", "-1", "0"});
    });
}

void SocialHost::uploadMainUserInfo(const std::vector<std::string>& a) {
    if (!hasSession()) return;
    const std::string rated = argAt(a, 2);
    // Positions follow kUploadSignature. A short argument list does not fail: missing texts become
    // "" and missing numbers 0.
    const json record = {
        {"scores", argAt(a, 0)},
        {"maxLevelReached", intArg(a, 1)},
        {"hasRated", rated == "true" || rated == "1"},
        {"earnedCoins", intArg(a, 3)},
        {"usedCoins", intArg(a, 4)},
        {"activeLives", intArg(a, 5)},
        {"maxLives", intArg(a, 6)},
        {"lastTimeLifeObtained", std::strtod(argAt(a, 7).c_str(), nullptr)},
        {"timesPlayed", argAt(a, 8)},
    };
    // A failed upload is only logged; it is neither retried nor reported to the game.
    call("PUT", "/me", record.dump(-1, ' ', false, json::error_handler_t::replace), [this](const HttpResponse& r) {
        if (r.status == 401) dropSession();
        if (!r.succeeded) log::print("__ SocialHost: the record was not stored (%ld %s)", r.status, r.error.c_str());
    });
}

void SocialHost::postOnFacebook(const std::string& text) {
    // Captures nothing, so it can be copied into the queued task and the HTTP answer without
    // lifetime concerns.
    auto answer = [](int result) {
        bridge()->callStaticMethod(kClassName, "nativeCallbackPostOnFacebook", "(I)V", {std::to_string(result)});
    };
    if (!hasSession()) {
        Director::getInstance()->runOnMainThread([answer] { answer(0); });
        return;
    }
    call("POST", "/posts", json{{"text", text}}.dump(-1, ' ', false, json::error_handler_t::replace),
         [this, answer](const HttpResponse& r) {
             if (r.status == 401) dropSession();
             // Only 201 counts as posted; even a 200 reports 0 to the game.
             answer(r.status == 201 ? 1 : 0);
         });
}

void SocialHost::rateTheApp() {
    // The rating is recorded only with a session, but the page below opens either way. The "{}"
    // body is not empty, so call adds the JSON content type.
    if (hasSession())
        call("POST", "/rating", "{}", [this](const HttpResponse& r) {
            if (r.status == 401) dropSession();
        });
    // The store page the game names is where a player rates it.
    const std::string page = bridge()->callStaticMethod(kClassName, "nativeGetString", "(I)Ljava/lang/String;", {"6"});
    if (!page.empty()) openWebsite(page);
}

void SocialHost::openWebsite(const std::string& url) {
    // Checked before either way of opening, so other schemes reach neither the installed opener
    // nor SDL. The page named by the game in rateTheApp passes through here as well.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        log::print("__ SocialHost: not opening '%s', not a web address", url.c_str());
        return;
    }
    if (websiteOpener_) {
        websiteOpener_(url);
        return;
    }
    log::print("__ SocialHost: open %s", url.c_str());
    // Headless runs have no video and open nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_OpenURL(url.c_str());
}

void SocialHost::openRequestWindow() {
    if (requestWindowOpener_)
        requestWindowOpener_();
    else
        log::print("__ SocialHost: no invite window");
}

void SocialHost::makeInviteCode(Done done) {
    // Captured now so that a failure names the address this request used, even if a sign-in
    // changes the setting meanwhile.
    const std::string base = getServiceAddress();
    call("POST", "/invites", "{}", [this, base, done](const HttpResponse& r) {
        if (r.status == 401) dropSession();
        const auto code = stringField(parse(r), "code");
        // A success without a code also ends here; with no error field in the body, a 200 gives
        // "The service answered 200".
        if (!r.succeeded || !code) {
            done(false, failureText(r, base));
            return;
        }
        done(true, *code);
    });
}

void SocialHost::acceptInviteCode(const std::string& code, Done done) {
    const std::string base = getServiceAddress();
    call("POST", "/friends", json{{"code", code}}.dump(-1, ' ', false, json::error_handler_t::replace),
         [this, base, done](const HttpResponse& r) {
             if (r.status == 401) dropSession();
             const json j = parse(r);
             if (!r.succeeded || !j.is_object() || !j.contains("friend")) {
                 done(false, failureText(r, base));
                 return;
             }
             // Only the friend entry is required; without a first name the call still succeeds,
             // with an empty message.
             done(true, stringField(j["friend"], "firstName").value_or(""));
         });
}

void SocialHost::uploadPicture(const std::string& png, Done done) {
    const std::string base = getServiceAddress();
    // The PNG bytes are the request body as they are, so the default JSON content type has to be
    // overridden.
    call(
        "PUT", "/me/picture", png,
        [this, base, done](const HttpResponse& r) {
            if (r.status == 401) dropSession();
            done(r.succeeded, r.succeeded ? "" : failureText(r, base));
        },
        "image/png");
}

void SocialHost::resetForTests() {
    // Makes user and friends answers still in flight stale. Other pending calls still deliver
    // theirs, and the stored address and token are untouched.
    ++syncGeneration_;
    addressListener_ = nullptr;
    requestWindowOpener_ = nullptr;
    websiteOpener_ = nullptr;
}

} // namespace platform
