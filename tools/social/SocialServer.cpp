/*
 * Serves a SocialStore over HTTP, with JSON answers apart from the pictures. The constructor sets
 * limits, registers the routes and installs the cross-origin handlers; after that bind() comes
 * before serve(), which blocks until stop() is called from elsewhere. A request meets the OPTIONS
 * check first and then its route. Helpers that return an empty optional have already written the
 * error answer, so a handler just returns. Session tokens go to the client in plain form but to
 * the store as hashes.
 */
#include "tools/social/SocialServer.h"

#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <regex>
#include <thread>

#include "tools/social/PictureCheck.h"
#include "tools/social/Records.h"

namespace social {

namespace {

using json = nlohmann::json;

// Largest JSON body accepted.
constexpr std::size_t kMaxJsonBytes = 64 * 1024;
// Seconds a session stays valid.
constexpr long long kSessionSeconds = 30LL * 24 * 3600;
// Longest password in bytes, and the shortest.
constexpr std::size_t kMaxPassword = 256;
constexpr std::size_t kMinPassword = 8;
// Longest post in bytes.
constexpr std::size_t kMaxPostBytes = 1000;
// Posts returned at most.
constexpr int kPostLimit = 50;
// Seconds a browser may keep a preflight answer.
constexpr const char* kPreflightSeconds = "600";
// The methods and request headers of the API, as preflight answers list them.
constexpr const char* kMethods = "GET, POST, PUT, DELETE";
// A browser blocks a cross-origin request whose headers are not covered here: Authorization
// carries the token, and Content-Type needs listing for JSON bodies.
constexpr const char* kRequestHeaders = "Authorization, Content-Type";

long long unixNow() { return (long long)std::time(nullptr); }

// Lowercase hex of some bytes.
std::string hex(const unsigned char* p, std::size_t n) {
    // sodium_bin2hex also writes a terminating NUL, so the buffer needs 2n + 1 characters;
    // pop_back then drops that NUL from the string.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

// A random lowercase hex string of 2n characters.
std::string randomHex(std::size_t n) {
    std::vector<unsigned char> buf(n);
    randombytes_buf(buf.data(), n);
    return hex(buf.data(), n);
}

// A new player id: "fm" and 14 hex digits.
std::string newPlayerId() { return "fm" + randomHex(7); }

// A new invite code: 12 characters of A-Z and 0-9.
std::string newInviteCode() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string code(12, 'A');
    // randombytes_uniform draws evenly from 0 to 35, without the bias of a plain modulo. The bound
    // 36 is 26 letters plus 10 digits and leaves out the NUL that ends the literal.
    for (char& c : code) c = kChars[randombytes_uniform(36)];
    return code;
}

// The stored form of a session token: its BLAKE2b hash in hex.
std::string tokenHash(const std::string& token) {
    // The 32-byte hash gives 64 hex digits. It has no key or salt, so the same token gives the
    // same text each time and a session can be looked up by it.
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return hex(out, sizeof out);
}

// Answers with a JSON body.
void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Answers with an error message.
void fail(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, json{{"error", message}});
}

// Parses a JSON request body; answers the error itself and returns nothing when it is unusable.
std::optional<json> jsonBody(const httplib::Request& req, httplib::Response& res) {
    // The HTTP server itself lets bodies of up to 1 MiB through for the sake of pictures, so JSON
    // needs its own, smaller limit before parsing.
    if (req.body.size() > kMaxJsonBytes) {
        fail(res, 413, "the body is larger than 64 KiB");
        return std::nullopt;
    }
    // The false turns parse exceptions off: bad syntax gives a discarded value, which becomes a
    // 400 below instead of reaching the exception handler as a 500.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        fail(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

// A required string field; answers 400 and returns nothing when it is missing or not a string.
std::optional<std::string> stringField(const json& body, const char* key, httplib::Response& res) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) {
        fail(res, 400, std::string(key) + " must be a string");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// A required string field of a JSON body; answers the error itself and returns nothing when unusable.
std::optional<std::string> bodyString(const httplib::Request& req, httplib::Response& res, const char* key) {
    const auto body = jsonBody(req, res);
    if (!body) return std::nullopt;
    return stringField(*body, key, res);
}

// The name and password of a sign-up or sign-in body, with the body itself.
struct Credentials {
    // Kept because sign-up goes on to read the optional firstName and lastName from it.
    json body;
    std::string name;
    std::string password;
};

// Reads a body's name and password; answers the error itself and returns nothing when unusable.
std::optional<Credentials> credentials(const httplib::Request& req, httplib::Response& res) {
    auto body = jsonBody(req, res);
    if (!body) return std::nullopt;
    auto name = stringField(*body, "name", res);
    if (!name) return std::nullopt;
    auto password = stringField(*body, "password", res);
    if (!password) return std::nullopt;
    return Credentials{std::move(*body), std::move(*name), std::move(*password)};
}

} // namespace

// sodium_init gives 0 at first and 1 when it has already run, so repeated calls succeed too. Call
// this before serving, since ids, tokens and password hashes come from libsodium.
bool initCrypto() { return sodium_init() >= 0; }

std::vector<std::string> defaultAllowedOrigins() { return {"http://127.0.0.1:8080", "http://localhost:8080"}; }

std::optional<std::string> parseOrigin(std::string_view text) {
    std::string origin(text);
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // This view and those cut from it point into origin, so origin must not change while they are
    // in use.
    std::string_view rest(origin);
    std::string_view defaultPort;
    if (rest.substr(0, 7) == "http://") {
        defaultPort = "80";
        rest.remove_prefix(7);
    } else if (rest.substr(0, 8) == "https://") {
        defaultPort = "443";
        rest.remove_prefix(8);
    } else {
        return std::nullopt;
    }
    // The host: a name or IPv4 address, or an IPv6 address in brackets.
    std::size_t hostEnd = 0;
    if (!rest.empty() && rest[0] == '[') {
        hostEnd = rest.find(']');
        // The bracket must be at index 3 or later, which leaves room for at least two characters,
        // as in the shortest address, "[::]". Only the characters are checked, not the structure
        // of the address.
        if (hostEnd == std::string_view::npos || hostEnd < 3) return std::nullopt;
        for (char c : rest.substr(1, hostEnd - 1))
            if (!std::isxdigit((unsigned char)c) && c != ':' && c != '.') return std::nullopt;
        // Steps past the bracket, so that in both branches hostEnd is where the port part starts.
        ++hostEnd;
    } else {
        while (hostEnd < rest.size() && (std::isalnum((unsigned char)rest[hostEnd]) || rest[hostEnd] == '-' ||
                                         rest[hostEnd] == '.'))
            ++hostEnd;
        if (hostEnd == 0) return std::nullopt;
    }
    std::string_view port = rest.substr(hostEnd);
    if (port.empty()) return origin;
    // The size counts the colon, so 2 to 6 means one to five digits. The value therefore stays at
    // or below 99999 and cannot overflow.
    if (port[0] != ':' || port.size() < 2 || port.size() > 6) return std::nullopt;
    port.remove_prefix(1);
    long value = 0;
    for (char c : port) {
        if (!std::isdigit((unsigned char)c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    // Browsers leave the scheme's own port out of the Origin header.
    const std::string canonical = std::string(origin, 0, origin.size() - port.size() - 1);
    // The comparison uses the parsed number, so ":080" also counts as the default port of http.
    if (std::to_string(value) == defaultPort) return canonical;
    return canonical + ":" + std::to_string(value);
}

SocialServer::SocialServer(SocialStore& store, ServerConfig config)
    : store_(store), config_(std::move(config)), http_(std::make_unique<httplib::Server>()) {
    // A zero cost setting selects libsodium's interactive preset. Both values must be settled
    // before routes() runs, because it copies them into the sign-up handler.
    if (config_.hashOps == 0) config_.hashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    if (config_.hashMemory == 0) config_.hashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    http_->set_payload_max_length(kMaxPictureBytes);
    // An answer's header and body go out at once, not held back for the client's acknowledgement.
    http_->set_tcp_nodelay(true);
    // httplib calls this for error statuses, including those it sets itself. A body that is
    // already there came from fail() and must not be overwritten; only bare errors, such as an
    // unmatched path, get a text here.
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* what = res.status == 404   ? "no such route"
                           : res.status == 413 ? "the body is too large"
                                               : "the request was refused";
        fail(res, res.status, what);
    });
    // Takes whatever a handler throws. The details go to stderr, while the client sees only the
    // general text.
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fizzlemoor-social: %s\n", e.what());
        } catch (...) {
        }
        fail(res, 500, what);
    });
    if (config_.log) {
        // Logs method, path, status and answer size; the request headers, where the token travels,
        // are left out.
        http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %d %zu\n", req.method.c_str(), req.path.c_str(), res.status,
                         res.body.size());
        });
    }
    routes();
    crossOrigin();
}

// httplib::Server is a complete type here, which deleting it through http_ requires.
SocialServer::~SocialServer() = default;

// The match is by exact text, so configured entries need the form that parseOrigin returns; one
// with a trailing slash would never equal a browser's Origin. An empty origin, meaning that the
// header is absent, is turned down first.
bool SocialServer::allowedOrigin(const std::string& origin) const {
    return !origin.empty() &&
           std::find(config_.allowedOrigins.begin(), config_.allowedOrigins.end(), origin) != config_.allowedOrigins.end();
}

void SocialServer::crossOrigin() {
    // A preflight (OPTIONS) is answered before any route: 204 with what the API takes for an
    // allowed origin, 403 for any other; an OPTIONS without an Origin just lists the methods.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Unhandled passes the request on to the routes, whereas Handled below ends it here.
        if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        const std::string origin = req.get_header_value("Origin");
        if (origin.empty()) {
            res.status = 204;
            res.set_header("Allow", std::string(kMethods) + ", OPTIONS");
        } else if (allowedOrigin(origin)) {
            // Access-Control-Allow-Origin is not set here, because the post-routing handler adds
            // it to preflight answers as well.
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", kMethods);
            res.set_header("Access-Control-Allow-Headers", kRequestHeaders);
            res.set_header("Access-Control-Max-Age", kPreflightSeconds);
        } else {
            fail(res, 403, "cross-origin requests from this origin are not allowed");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // Every answer to an allowed origin names it, errors included, so the page can read them. The
    // API signs in with bearer tokens, never cookies: no answer allows credentials.
    http_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The answer's headers depend on the request's Origin, so a cache must not reuse one
        // origin's answer for another. That holds for refused origins too, hence no condition.
        res.set_header("Vary", "Origin");
        const std::string origin = req.get_header_value("Origin");
        if (allowedOrigin(origin)) res.set_header("Access-Control-Allow-Origin", origin);
    });
}

// Returns the port in use, or -1 on failure. Port 0 lets the system pick a free one, which the
// caller learns only from the result.
int SocialServer::bind(int port) {
    if (port == 0) return http_->bind_to_any_port(config_.host);
    return http_->bind_to_port(config_.host, port) ? port : -1;
}

// Needs a successful bind() first and keeps the calling thread until the server stops.
bool SocialServer::serve() { return http_->listen_after_bind(); }

void SocialServer::stop() { http_->stop(); }

// Polls every millisecond and has no timeout, so serve() must be running, or about to run, on
// another thread.
void SocialServer::waitUntilReady() const {
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SocialServer::routes() {
    using Req = const httplib::Request&;
    using Res = httplib::Response&;
    // The handlers outlive this method. They reach the store through this reference, so the store
    // must outlive the server, and they copy the helper lambdas, which are locals here. httplib
    // runs handlers on several threads, so store calls can overlap.
    auto& store = store_;
    const auto ops = config_.hashOps;
    const auto mem = config_.hashMemory;

    // The player of the request's bearer token; answers 401 and returns nothing without a valid one.
    auto signedIn = [&store](Req req, Res res) -> std::optional<std::string> {
        // "Bearer " has 7 characters and a token from randomHex(32) has 64, so only a header of
        // exactly 71 characters leads to a store lookup. The prefix is compared case-sensitively.
        const std::string header = req.get_header_value("Authorization");
        static const std::string kPrefix = "Bearer ";
        std::optional<std::string> player;
        if (header.size() == kPrefix.size() + 64 && header.compare(0, kPrefix.size(), kPrefix) == 0)
            player = store.sessionPlayer(tokenHash(header.substr(kPrefix.size())), unixNow());
        // A missing header, a malformed one and a token the store does not accept all end in the
        // same 401.
        if (!player) fail(res, 401, "a valid session token is required");
        return player;
    };

    // Starts a session for a player and answers its token.
    auto startSession = [&store](Res res, int status, const std::string& id) {
        // The plain token exists only in this answer. The store receives its hash and an absolute
        // end time 2592000 seconds, or 30 days, from now.
        const std::string token = randomHex(32);
        store.addSession(tokenHash(token), id, unixNow() + kSessionSeconds);
        reply(res, status, json{{"id", id}, {"token", token}});
    };

    // Stores an uploaded record for the signed-in player.
    auto writeRecord = [&store](Req req, Res res, const std::string& me) {
        const auto body = jsonBody(req, res);
        if (!body) return;
        // The stored record is the base that readProgress overlays, so fields the upload cannot
        // set keep their values and return unchanged in the answer.
        auto record = store.record(me);
        if (!record) return fail(res, 404, "no such player");
        const std::string err = readProgress(*body, *record);
        if (!err.empty()) return fail(res, 400, err);
        store.writeProgress(*record);
        reply(res, 200, recordJson(*record));
    };

    http_->Get("/health", [](Req, Res res) { reply(res, 200, json{{"ok", true}}); });

    http_->Post("/accounts", [&store, startSession, ops, mem](Req req, Res res) {
        const auto c = credentials(req, res);
        if (!c) return;
        const auto& [body, name, password] = *c;
        if (!isValidName(name)) return fail(res, 400, "name must be 1 to 40 bytes without control characters");
        if (password.size() < kMinPassword || password.size() > kMaxPassword)
            return fail(res, 400, "password must be 8 to 256 bytes");
        PlayerRecord record;
        record.name = name;
        // The sign-in name doubles as the first name unless the body brings its own in the loop
        // below. A missing lastName stays at the record's default.
        record.firstName = name;
        for (const char* key : {"firstName", "lastName"}) {
            const auto it = body.find(key);
            if (it == body.end()) continue;
            if (!it->is_string() || !isValidName(it->get<std::string>()))
                return fail(res, 400, std::string(key) + " must be 1 to 40 bytes without control characters");
            (std::string_view(key) == "firstName" ? record.firstName : record.lastName) = it->get<std::string>();
        }
        // The result is a self-contained string with salt and cost settings inside. Verification
        // therefore needs neither ops nor mem, and accounts hashed at an older cost keep working
        // after a change of settings. Hashing comes after the cheap checks because it is slow on
        // purpose.
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password.data(), password.size(), ops, mem) != 0)
            return fail(res, 500, "cannot hash the password");
        record.id = newPlayerId();
        // createAccount itself decides whether the name is free, with no separate lookup
        // beforehand that a parallel sign-up could outdate.
        if (!store.createAccount(record, hash)) return fail(res, 409, "the name is taken");
        startSession(res, 201, record.id);
    });

    http_->Post("/sessions", [&store, startSession](Req req, Res res) {
        const auto c = credentials(req, res);
        if (!c) return;
        const auto login = store.findLogin(c->name);
        // The order matters: login must exist before its hash is read, and the length test keeps
        // oversized passwords away from the costly verification. Sign-up accepts no password above
        // that limit. Each case gives the same answer, so the reply does not tell whether the name
        // exists.
        if (!login || c->password.size() > kMaxPassword ||
            crypto_pwhash_str_verify(login->passwordHash.c_str(), c->password.data(), c->password.size()) != 0)
            return fail(res, 401, "wrong name or password");
        startSession(res, 200, login->id);
    });

    http_->Delete("/sessions", [&store, signedIn](Req req, Res res) {
        if (!signedIn(req, res)) return;
        // signedIn has accepted this header, so it is 71 characters long and cutting off the 7 of
        // "Bearer " cannot throw. Only the session of this token is named for removal.
        store.removeSession(tokenHash(req.get_header_value("Authorization").substr(7)));
        res.status = 204;
    });

    http_->Get("/me", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        const auto record = store.record(*me);
        if (!record) return fail(res, 404, "no such player");
        reply(res, 200, recordJson(*record));
    });

    http_->Put("/me", [signedIn, writeRecord](Req req, Res res) {
        // When signedIn returns nothing it has already answered 401, so there is no else branch.
        if (const auto me = signedIn(req, res)) writeRecord(req, res, *me);
    });

    http_->Put(R"(/players/([^/]+))", [&store, signedIn, writeRecord](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        // matches[0] is the whole path and matches[1] the captured id, a single segment without
        // slashes.
        const std::string id = req.matches[1];
        // Writing to one's own id does the same as PUT /me. For other ids, an unknown player gives
        // 404 and an existing one 403.
        if (id == *me) return writeRecord(req, res, *me);
        if (!store.record(id)) return fail(res, 404, "no such player");
        fail(res, 403, "a player can only write their own record");
    });

    http_->Get(R"(/players/([^/]+))", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        const std::string id = req.matches[1];
        const auto record = store.record(id);
        if (!record) return fail(res, 404, "no such player");
        // One's own id needs no friendship. Even then the answer is the public view; the whole
        // record comes from GET /me.
        if (id != *me && !store.areFriends(*me, id)) return fail(res, 403, "only friends can read this player");
        reply(res, 200, publicJson(*record));
    });

    http_->Post("/invites", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        // The body may be absent, but one that is sent must be a JSON object; its contents are not
        // used.
        if (!req.body.empty() && !jsonBody(req, res)) return;
        // The loop draws a new code for as long as addInvite refuses the current one, so the
        // answer carries the code that was accepted. With 36^12, about 4.7e18, possible codes,
        // repeats are rare.
        Invite invite{newInviteCode(), *me, unixNow(), ""};
        while (!store.addInvite(invite)) invite.code = newInviteCode();
        reply(res, 201, json{{"code", invite.code}});
    });

    http_->Get("/invites", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        // Starting from an explicit array makes an empty result print as [] and not as null.
        json list = json::array();
        for (const Invite& i : store.invites(*me))
            list.push_back({{"code", i.code},
                            {"created", i.created},
                            {"acceptedBy", i.acceptedBy.empty() ? json(nullptr) : json(i.acceptedBy)}});
        reply(res, 200, json{{"invites", list}});
    });

    http_->Post("/friends", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        const auto code = bodyString(req, res, "code");
        if (!code) return;
        // acceptInvite fills this in with the player behind the code, whose record the answer then
        // shows.
        std::string inviter;
        const AcceptResult result = store.acceptInvite(*code, *me, inviter);
        if (result == AcceptResult::UnknownCode) return fail(res, 404, "unknown or used invite code");
        if (result == AcceptResult::OwnCode) return fail(res, 400, "that is your own invite code");
        const auto record = store.record(inviter);
        if (!record) return fail(res, 404, "no such player");
        // 201 marks a friendship made by this request; a result that is neither that nor one of
        // the two errors gives 200 with the same body.
        reply(res, result == AcceptResult::Befriended ? 201 : 200, json{{"friend", publicJson(*record)}});
    });

    http_->Get("/friends", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        json list = json::array();
        // Friends are listed through publicJson, so coins, lives and play counts stay out of the
        // answer.
        for (const PlayerRecord& f : store.friends(*me)) list.push_back(publicJson(f));
        reply(res, 200, json{{"friends", list}});
    });

    http_->Delete(R"(/friends/([^/]+))", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        if (!store.removeFriend(*me, req.matches[1])) return fail(res, 404, "not a friend");
        res.status = 204;
    });

    // Asks for no token, so a page can load a picture straight from its picURL. The pattern takes
    // the ids that newPlayerId makes, "fm" and 14 hex digits.
    http_->Get(R"(/([A-Za-z0-9_-]{1,64})/picture)", [&store](Req req, Res res) {
        const auto png = store.picture(req.matches[1]);
        if (!png) return fail(res, 404, "no picture");
        res.status = 200;
        res.set_content(*png, "image/png");
    });

    http_->Put("/me/picture", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        // checkPicture has the same limit, but its errors become 400; testing the size here gives
        // 413.
        if (req.body.size() > kMaxPictureBytes) return fail(res, 413, "the picture is larger than 1 MiB");
        const std::string err = checkPicture(req.body);
        if (!err.empty()) return fail(res, 400, err);
        // The uploaded bytes are passed on as they came, not re-encoded. The last argument is the
        // path under which the picture route above answers for this player.
        store.setPicture(*me, req.body, "/" + *me + "/picture");
        res.status = 204;
    });

    http_->Post("/posts", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        const auto text = bodyString(req, res, "text");
        if (!text) return;
        // The limit counts bytes, not characters: 1000 bytes hold 333 characters of three bytes
        // each.
        if (text->empty() || text->size() > kMaxPostBytes) return fail(res, 400, "text must be 1 to 1000 bytes");
        reply(res, 201, json{{"id", store.addPost(*me, *text, unixNow())}});
    });

    http_->Get("/posts", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        json list = json::array();
        // The store chooses which posts this player gets, and the limit of 50 is passed along so
        // that it applies there.
        for (const Post& p : store.posts(*me, kPostLimit))
            list.push_back({{"id", p.id}, {"author", p.author}, {"firstName", p.firstName}, {"text", p.text},
                            {"time", p.time}});
        reply(res, 200, json{{"posts", list}});
    });

    http_->Post("/rating", [&store, signedIn](Req req, Res res) {
        const auto me = signedIn(req, res);
        if (!me) return;
        // Rating again is no error: hasRated is true in each answer, and first is the negation of
        // what setRated returned.
        const bool before = store.setRated(*me);
        reply(res, 200, json{{"hasRated", true}, {"first", !before}});
    });
}

} // namespace social
