#pragma once

#include <mutex>
#include <string>

#include "tools/social/SocialStore.h"

struct sqlite3;

namespace social {

// The embedded store: one SQLite file, every value passed as a bound parameter.
class SqliteStore final : public SocialStore {
public:
    // Opens (or creates) the database file; ":memory:" keeps it in memory. Throws on failure.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool createAccount(const PlayerRecord& record, const std::string& passwordHash) override;
    std::optional<LoginEntry> findLogin(const std::string& name) override;
    void addSession(const std::string& tokenHash, const std::string& playerId, long long expires) override;
    std::optional<std::string> sessionPlayer(const std::string& tokenHash, long long now) override;
    void removeSession(const std::string& tokenHash) override;
    std::optional<PlayerRecord> record(const std::string& id) override;
    void writeProgress(const PlayerRecord& record) override;
    bool setRated(const std::string& id) override;
    void setPicture(const std::string& id, const std::string& png, const std::string& picURL) override;
    std::optional<std::string> picture(const std::string& id) override;
    bool addInvite(const Invite& invite) override;
    std::vector<Invite> invites(const std::string& inviter) override;
    AcceptResult acceptInvite(const std::string& code, const std::string& invitee, std::string& inviter) override;
    bool areFriends(const std::string& a, const std::string& b) override;
    std::vector<PlayerRecord> friends(const std::string& id) override;
    bool removeFriend(const std::string& id, const std::string& friendId) override;
    long long addPost(const std::string& author, const std::string& text, long long time) override;
    std::vector<Post> posts(const std::string& id, int limit) override;

private:
    // Runs SQL without parameters; throws on failure.
    void exec(const char* sql);

    sqlite3* db_ = nullptr;
    // One connection serves every request thread, one statement at a time.
    std::mutex mutex_;
};

} // namespace social
