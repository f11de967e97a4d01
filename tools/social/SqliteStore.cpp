/*
 * Keeps accounts, sessions, pictures, invites, friendships and posts in the tables of a single
 * SQLite connection. Each public method locks the mutex, prepares a local statement, binds its
 * values in placeholder order, steps it and copies the columns out before the statement is
 * finalized and the lock released. The mutex is not recursive, so one public method must not call
 * another. Two operations that write several rows belonging together run inside an explicit
 * transaction and roll back on any exception. Database errors leave as std::runtime_error, while a
 * missing row or a taken key comes back as an ordinary return value.
 */
#include "tools/social/SqliteStore.h"

#include <sqlite3.h>

#include <stdexcept>

namespace social {

namespace {

// A prepared statement with its parameters bound in order; finalized on scope exit.
class Statement {
public:
    // The destructor does not run when this throws, but nothing leaks, because SQLite leaves the
    // statement pointer null when preparation fails.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would hold the same statement pointer and finalize it a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the next parameter as text.
    Statement& bind(const std::string& v) {
        // SQLite numbers parameters from 1, so the index is raised before use: the first call
        // binds parameter 1, the second parameter 2. SQLITE_TRANSIENT makes SQLite take its own
        // copy, so the caller's string may go away before the step. Passing the size keeps
        // embedded zero bytes.
        check(sqlite3_bind_text(stmt_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Binds the next parameter as an integer.
    Statement& bind(long long v) {
        check(sqlite3_bind_int64(stmt_, ++index_, v));
        return *this;
    }
    // Binds the next parameter as a real number.
    Statement& bind(double v) {
        check(sqlite3_bind_double(stmt_, ++index_, v));
        return *this;
    }
    // Binds the next parameter as a blob.
    Statement& bindBlob(const std::string& v) {
        check(sqlite3_bind_blob(stmt_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Steps once: true while a row is available, false when done; throws on errors and constraint failures.
    bool step() {
        // For an INSERT, UPDATE or DELETE without returned rows, one call runs the whole statement
        // and gives false. A query needs one call for each row, and its columns may be read only
        // after a true result.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
    }
    // Steps once and reports a constraint failure (a taken unique key) as false instead of throwing.
    bool stepUnlessTaken() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        // The low byte holds the primary result code, whatever detail the upper bits carry. A
        // broken UNIQUE rule, for example, has the extended code 2067, and 2067 & 0xff is 19,
        // which is SQLITE_CONSTRAINT.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
        throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
    }
    // Column of the current row as text (empty for NULL).
    std::string text(int col) const {
        // The text is fetched before its length, because fetching may convert the value and so
        // change the byte count. Columns count from 0, unlike parameters.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    // Column of the current row as a blob.
    std::string blob(int col) const {
        // SQLite returns a null pointer for a blob of zero length as well as for NULL, so both
        // become an empty string.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    // Column of the current row as an integer.
    long long integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    // Column of the current row as a real number.
    double real(int col) const { return sqlite3_column_double(stmt_, col); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
    }
    // Borrowed from the store, which closes it. It is kept here to fetch the message of the latest
    // error.
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

// The columns of a full record, in the order readRecord expects them.
constexpr const char* kRecordColumns =
    "p.id, p.name, p.first_name, p.last_name, p.pic_url, p.scores, p.times_played, p.max_level, p.has_rated, "
    "p.earned_coins, p.used_coins, p.active_lives, p.max_lives, p.last_life";

// Reads by position, so a change to the column list must be matched here. The int casts fit the
// record's narrower fields, and the rating flag is stored as 0 or 1.
PlayerRecord readRecord(const Statement& s) {
    PlayerRecord r;
    r.id = s.text(0);
    r.name = s.text(1);
    r.firstName = s.text(2);
    r.lastName = s.text(3);
    r.picURL = s.text(4);
    r.scores = s.text(5);
    r.timesPlayed = s.text(6);
    r.maxLevelReached = int(s.integer(7));
    r.hasRated = s.integer(8) != 0;
    r.earnedCoins = s.integer(9);
    r.usedCoins = s.integer(10);
    r.activeLives = int(s.integer(11));
    r.maxLives = int(s.integer(12));
    r.lastTimeLifeObtained = s.real(13);
    return r;
}

} // namespace

SqliteStore::SqliteStore(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, which leaves the store's mutex as
    // the only thing that keeps threads apart.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the error text and must be
        // closed. The text is copied first because closing frees it.
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + msg);
    }
    // Waits up to 5000 milliseconds for a lock held by another connection to the same file before
    // a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // SQLite keeps this setting per connection rather than in the file, so it has to be set at
    // each opening for the REFERENCES clauses below to be enforced.
    exec("PRAGMA foreign_keys=ON");
    // IF NOT EXISTS lets an existing file keep its data, but it also means that editing a column
    // here does not change a table already created. The UNIQUE name is compared byte by byte, so
    // "Anna" and "anna" are two accounts.
    exec("CREATE TABLE IF NOT EXISTS players ("
         " id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,"
         " first_name TEXT NOT NULL, last_name TEXT NOT NULL, pic_url TEXT NOT NULL,"
         " scores TEXT NOT NULL, times_played TEXT NOT NULL, max_level INTEGER NOT NULL,"
         " has_rated INTEGER NOT NULL, earned_coins INTEGER NOT NULL, used_coins INTEGER NOT NULL,"
         " active_lives INTEGER NOT NULL, max_lives INTEGER NOT NULL, last_life REAL NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY,"
         " player_id TEXT NOT NULL REFERENCES players(id), expires INTEGER NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS pictures (player_id TEXT PRIMARY KEY REFERENCES players(id), png BLOB NOT NULL)");
    // The accepted_by column stays NULL until the code is used, and reading it as text turns that
    // NULL into the empty string that marks an unused invite.
    exec("CREATE TABLE IF NOT EXISTS invites (code TEXT PRIMARY KEY, inviter TEXT NOT NULL REFERENCES players(id),"
         " created INTEGER NOT NULL, accepted_by TEXT)");
    exec("CREATE INDEX IF NOT EXISTS invites_by_inviter ON invites(inviter)");
    // A friendship is two rows, one for each direction, so a lookup needs only player_id. The
    // rising seq records the order in which friendships were made, and the UNIQUE pair prevents
    // duplicates.
    exec("CREATE TABLE IF NOT EXISTS friends (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
         " player_id TEXT NOT NULL REFERENCES players(id), friend_id TEXT NOT NULL REFERENCES players(id),"
         " UNIQUE(player_id, friend_id))");
    exec("CREATE TABLE IF NOT EXISTS posts (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " author TEXT NOT NULL REFERENCES players(id), text TEXT NOT NULL, time INTEGER NOT NULL)");
    exec("CREATE INDEX IF NOT EXISTS posts_by_author ON posts(author, id)");
}

// Closing succeeds only when no statement is left open, which holds because each method's
// statements are local to it.
SqliteStore::~SqliteStore() { sqlite3_close(db_); }

// Takes no lock itself: it runs in the constructor or in methods that already hold the mutex,
// where locking again would deadlock.
void SqliteStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied and then released with sqlite3_free before
        // throwing.
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("sqlite: " + msg);
    }
}

bool SqliteStore::createAccount(const PlayerRecord& r, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO players (id, name, password_hash, first_name, last_name, pic_url, scores,"
                     " times_played, max_level, has_rated, earned_coins, used_coins, active_lives, max_lives,"
                     " last_life) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(r.id).bind(r.name).bind(passwordHash).bind(r.firstName).bind(r.lastName).bind(r.picURL);
    // The casts are required: an int or bool converts equally well to long long and to double, so
    // the call to bind would otherwise be ambiguous.
    s.bind(r.scores).bind(r.timesPlayed).bind((long long)r.maxLevelReached).bind((long long)r.hasRated);
    s.bind(r.earnedCoins).bind(r.usedCoins).bind((long long)r.activeLives).bind((long long)r.maxLives);
    s.bind(r.lastTimeLifeObtained);
    return s.stepUnlessTaken();
}

std::optional<LoginEntry> SqliteStore::findLogin(const std::string& name) {
    std::lock_guard lock(mutex_);
    // One step is enough, since the UNIQUE rule on name allows at most one match.
    Statement s(db_, "SELECT id, password_hash FROM players WHERE name = ?");
    s.bind(name);
    if (!s.step()) return std::nullopt;
    return LoginEntry{s.text(0), s.text(1)};
}

void SqliteStore::addSession(const std::string& tokenHash, const std::string& playerId, long long expires) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO sessions (token_hash, player_id, expires) VALUES (?,?,?)");
    s.bind(tokenHash).bind(playerId).bind(expires);
    s.step();
}

std::optional<std::string> SqliteStore::sessionPlayer(const std::string& tokenHash, long long now) {
    std::lock_guard lock(mutex_);
    // The comparison is strict: a session with expires 1000 is found when now is 999 and no longer
    // when now is 1000.
    Statement s(db_, "SELECT player_id FROM sessions WHERE token_hash = ? AND expires > ?");
    s.bind(tokenHash).bind(now);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void SqliteStore::removeSession(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "DELETE FROM sessions WHERE token_hash = ?");
    s.bind(tokenHash);
    s.step();
}

std::optional<PlayerRecord> SqliteStore::record(const std::string& id) {
    std::lock_guard lock(mutex_);
    // The joined string is a temporary that lives until the end of this declaration. That
    // suffices, because the SQL is compiled inside the constructor.
    Statement s(db_, (std::string("SELECT ") + kRecordColumns + " FROM players p WHERE p.id = ?").c_str());
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return readRecord(s);
}

void SqliteStore::writeProgress(const PlayerRecord& r) {
    std::lock_guard lock(mutex_);
    // The id fills the last placeholder and so is bound last. An unknown id matches no row and
    // changes nothing, without an error.
    Statement s(db_, "UPDATE players SET first_name = ?, last_name = ?, scores = ?, times_played = ?,"
                     " max_level = ?, has_rated = ?, earned_coins = ?, used_coins = ?, active_lives = ?,"
                     " max_lives = ?, last_life = ? WHERE id = ?");
    s.bind(r.firstName).bind(r.lastName).bind(r.scores).bind(r.timesPlayed).bind((long long)r.maxLevelReached);
    s.bind((long long)r.hasRated).bind(r.earnedCoins).bind(r.usedCoins).bind((long long)r.activeLives);
    s.bind((long long)r.maxLives).bind(r.lastTimeLifeObtained).bind(r.id);
    s.step();
}

bool SqliteStore::setRated(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement read(db_, "SELECT has_rated FROM players WHERE id = ?");
    read.bind(id);
    // The column is read only if a row was found, so an unknown id gives false, and the update
    // below then matches nothing.
    const bool before = read.step() && read.integer(0) != 0;
    Statement s(db_, "UPDATE players SET has_rated = 1 WHERE id = ?");
    s.bind(id);
    s.step();
    return before;
}

void SqliteStore::setPicture(const std::string& id, const std::string& png, const std::string& picURL) {
    std::lock_guard lock(mutex_);
    // The picture bytes and the address in the player's row change together or not at all.
    // IMMEDIATE takes the write lock at the start instead of at the first write.
    exec("BEGIN IMMEDIATE");
    try {
        // The first picture inserts a row. A later one hits the primary key and replaces the bytes
        // in that row.
        Statement s(db_, "INSERT INTO pictures (player_id, png) VALUES (?, ?)"
                         " ON CONFLICT(player_id) DO UPDATE SET png = excluded.png");
        s.bind(id).bindBlob(png);
        s.step();
        Statement u(db_, "UPDATE players SET pic_url = ? WHERE id = ?");
        u.bind(picURL).bind(id);
        u.step();
        exec("COMMIT");
    } catch (...) {
        // The statements declared in the try block are already finalized here, since unwinding
        // destroys them before the handler runs.
        exec("ROLLBACK");
        throw;
    }
}

std::optional<std::string> SqliteStore::picture(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT png FROM pictures WHERE player_id = ?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return s.blob(0);
}

bool SqliteStore::addInvite(const Invite& invite) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO invites (code, inviter, created) VALUES (?,?,?)");
    s.bind(invite.code).bind(invite.inviter).bind(invite.created);
    return s.stepUnlessTaken();
}

std::vector<Invite> SqliteStore::invites(const std::string& inviter) {
    std::lock_guard lock(mutex_);
    // The rowid breaks ties: of two invites with the same created value, the one inserted later
    // comes first.
    Statement s(db_, "SELECT code, inviter, created, accepted_by FROM invites WHERE inviter = ?"
                     " ORDER BY created DESC, rowid DESC");
    s.bind(inviter);
    std::vector<Invite> out;
    while (s.step()) out.push_back(Invite{s.text(0), s.text(1), s.integer(2), s.text(3)});
    return out;
}

AcceptResult SqliteStore::acceptInvite(const std::string& code, const std::string& invitee, std::string& inviter) {
    std::lock_guard lock(mutex_);
    // Taking the write lock before reading means that two connections cannot both see the same
    // code as unused and both accept it.
    exec("BEGIN IMMEDIATE");
    try {
        Statement find(db_, "SELECT inviter, accepted_by FROM invites WHERE code = ?");
        find.bind(code);
        // This result stands for a code that does not exist and also for one already used by
        // somebody who is not a friend of its owner.
        AcceptResult result = AcceptResult::UnknownCode;
        if (find.step()) {
            inviter = find.text(0);
            const std::string acceptedBy = find.text(1);
            Statement known(db_, "SELECT 1 FROM friends WHERE player_id = ? AND friend_id = ?");
            known.bind(inviter).bind(invitee);
            if (inviter == invitee) {
                result = AcceptResult::OwnCode;
            } else if (known.step()) {
                result = AcceptResult::AlreadyFriends;
            } else if (acceptedBy.empty()) {
                Statement mark(db_, "UPDATE invites SET accepted_by = ? WHERE code = ?");
                mark.bind(invitee).bind(code);
                mark.step();
                // Writes both directions, A to B and B to A. OR IGNORE passes over a direction
                // that is already stored.
                for (const auto& [a, b] : {std::pair{inviter, invitee}, std::pair{invitee, inviter}}) {
                    Statement add(db_, "INSERT OR IGNORE INTO friends (player_id, friend_id) VALUES (?, ?)");
                    add.bind(a).bind(b);
                    add.step();
                }
                result = AcceptResult::Befriended;
            }
        }
        exec("COMMIT");
        return result;
    } catch (...) {
        exec("ROLLBACK");
        throw;
    }
}

bool SqliteStore::areFriends(const std::string& a, const std::string& b) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT 1 FROM friends WHERE player_id = ? AND friend_id = ?");
    s.bind(a).bind(b);
    return s.step();
}

std::vector<PlayerRecord> SqliteStore::friends(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, (std::string("SELECT ") + kRecordColumns +
                      " FROM friends f JOIN players p ON p.id = f.friend_id WHERE f.player_id = ? ORDER BY f.seq")
                         .c_str());
    s.bind(id);
    std::vector<PlayerRecord> out;
    while (s.step()) out.push_back(readRecord(s));
    return out;
}

bool SqliteStore::removeFriend(const std::string& id, const std::string& friendId) {
    std::lock_guard lock(mutex_);
    // Deletes both directions in one statement, so no half of a friendship remains.
    Statement s(db_, "DELETE FROM friends WHERE (player_id = ? AND friend_id = ?) OR (player_id = ? AND friend_id = ?)");
    s.bind(id).bind(friendId).bind(friendId).bind(id);
    s.step();
    // The count belongs to the connection's latest change, so it must be read while the lock is
    // still held.
    return sqlite3_changes(db_) > 0;
}

long long SqliteStore::addPost(const std::string& author, const std::string& text, long long time) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO posts (author, text, time) VALUES (?,?,?)");
    s.bind(author).bind(text).bind(time);
    s.step();
    // This is also per connection: without the lock, another thread's insert could replace the
    // value first. The id column is an alias of the rowid, so this is the post's id.
    return sqlite3_last_insert_rowid(db_);
}

std::vector<Post> SqliteStore::posts(const std::string& id, int limit) {
    std::lock_guard lock(mutex_);
    // Newest first follows the growing id, not the time the caller supplied. The same player id is
    // bound twice, once for own posts and once for the friends lookup. In SQLite a limit of 0
    // gives no rows and a negative one removes the bound.
    Statement s(db_, "SELECT po.id, po.author, p.first_name, po.text, po.time FROM posts po"
                     " JOIN players p ON p.id = po.author"
                     " WHERE po.author = ? OR po.author IN (SELECT friend_id FROM friends WHERE player_id = ?)"
                     " ORDER BY po.id DESC LIMIT ?");
    s.bind(id).bind(id).bind((long long)limit);
    std::vector<Post> out;
    while (s.step()) out.push_back(Post{s.integer(0), s.text(1), s.text(2), s.text(3), s.integer(4)});
    return out;
}

} // namespace social
