#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace social {

// One player's account and progress record as the service keeps it.
struct PlayerRecord {
    std::string id;
    std::string name;
    std::string firstName;
    std::string lastName = " ";
    std::string picURL = "-1";
    std::string scores = "-1";
    std::string timesPlayed = "-1";
    int maxLevelReached = 0;
    bool hasRated = false;
    long long earnedCoins = 0;
    long long usedCoins = 0;
    int activeLives = 0;
    int maxLives = 5;
    double lastTimeLifeObtained = 0;
};

// The name, id and password hash needed to check a sign-in.
struct LoginEntry {
    std::string id;
    std::string passwordHash;
};

// An invite code made by a player, and who accepted it (empty while unused).
struct Invite {
    std::string code;
    std::string inviter;
    long long created = 0;
    std::string acceptedBy;
};

// A post with its author's id and first name.
struct Post {
    long long id = 0;
    std::string author;
    std::string firstName;
    std::string text;
    long long time = 0;
};

// Outcome of accepting an invite code.
enum class AcceptResult { Befriended, AlreadyFriends, UnknownCode, OwnCode };

// Everything the service keeps between requests. The server holds no state of its own, so several
// copies of it can share one store.
class SocialStore {
public:
    virtual ~SocialStore() = default;

    // Adds an account; false when the name is taken.
    virtual bool createAccount(const PlayerRecord& record, const std::string& passwordHash) = 0;
    // The id and password hash of the account with this exact name.
    virtual std::optional<LoginEntry> findLogin(const std::string& name) = 0;

    // Keeps a session under the hash of its token until the given Unix time.
    virtual void addSession(const std::string& tokenHash, const std::string& playerId, long long expires) = 0;
    // The player of a session that has not expired at `now`.
    virtual std::optional<std::string> sessionPlayer(const std::string& tokenHash, long long now) = 0;
    // Ends a session.
    virtual void removeSession(const std::string& tokenHash) = 0;

    // A player's record, or nothing for an unknown id.
    virtual std::optional<PlayerRecord> record(const std::string& id) = 0;
    // Replaces the progress fields and names of a player's record (id, name and picture stay).
    virtual void writeProgress(const PlayerRecord& record) = 0;
    // Sets the rating flag; returns whether it was already set.
    virtual bool setRated(const std::string& id) = 0;

    // Stores a player's picture (PNG bytes) and points the record's picture address at it.
    virtual void setPicture(const std::string& id, const std::string& png, const std::string& picURL) = 0;
    // A player's picture bytes.
    virtual std::optional<std::string> picture(const std::string& id) = 0;

    // Adds an invite code; false if the code exists already.
    virtual bool addInvite(const Invite& invite) = 0;
    // A player's invite codes, newest first.
    virtual std::vector<Invite> invites(const std::string& inviter) = 0;
    // Makes the inviter of an unused code and the invitee friends of each other and uses the code up;
    // `inviter` receives the code's owner whenever the code exists.
    virtual AcceptResult acceptInvite(const std::string& code, const std::string& invitee, std::string& inviter) = 0;
    // Whether two players are friends.
    virtual bool areFriends(const std::string& a, const std::string& b) = 0;
    // A player's friends in the order the friendships were made.
    virtual std::vector<PlayerRecord> friends(const std::string& id) = 0;
    // Ends a friendship both ways; false when there was none.
    virtual bool removeFriend(const std::string& id, const std::string& friendId) = 0;

    // Adds a post and returns its id.
    virtual long long addPost(const std::string& author, const std::string& text, long long time) = 0;
    // The posts of a player and their friends, newest first.
    virtual std::vector<Post> posts(const std::string& id, int limit) = 0;
};

} // namespace social
