/*
 * Keeps typed settings in one SQLite table, with changes held in memory until flush writes them in
 * a single transaction. Reads look at the pending changes first and then at the table, and convert
 * the stored type to the one asked for. Opening checks the file, moves a damaged one aside and
 * starts afresh; openOrFallBack goes on to a read-only store and then to one held in memory.
 * getInstance builds the shared store that way and keeps the report of how it went. A switchable
 * layer between SQLite and the real files lets tests provoke write failures and read-only files.
 */
#include "platform/services/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <type_traits>
#include <variant>

#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/services/FileUtils.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Type codes kept in the table's type column.
enum ValueType : int { kBool = 1, kInt = 2, kDouble = 3, kString = 4 };

using Value = std::variant<bool, int64_t, double, std::string>;

#if !defined(__cpp_lib_to_chars)
// The browser build's C++ library has integer but no floating-point from_chars: this stands in
// with the C library, accepting the same forms.
std::from_chars_result parseDouble(const char* b, const char* e, double& v) {
    // from_chars takes no leading space, plus sign or hexadecimal digits; strtod would.
    if (*b == '+' || std::isspace(static_cast<unsigned char>(*b)) || std::memchr(b, 'x', std::size_t(e - b)) ||
        std::memchr(b, 'X', std::size_t(e - b)))
        return {b, std::errc::invalid_argument};
    // strtod needs a terminated string, and the range [b, e) carries no promise of one. The
    // stopping point is then mapped back to an offset from b.
    const std::string text(b, e);
    char* end = nullptr;
    // strtod reports a range error through errno alone and does not clear it on success, so an
    // older value must be wiped first.
    errno = 0;
    double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {b, std::errc::invalid_argument};
    if (errno == ERANGE) return {b + (end - text.c_str()), std::errc::result_out_of_range};
    v = d;
    return {b + (end - text.c_str()), std::errc()};
}

#endif

// Parses a whole string as a number; nothing when any character is left over.
template <typename T> std::optional<T> parseWhole(const std::string& s) {
    // "12" parsed as an integer gives 12, but "12.5" stops at the dot and gives nothing, as do "",
    // " 12" and "+12".
    T v{};
    const char* b = s.data();
    const char* e = b + s.size();
    if (b == e) return std::nullopt;
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<T>) {
        auto [p, ec] = parseDouble(b, e, v);
        if (ec != std::errc() || p != e) return std::nullopt;
        return v;
    } else
#endif
    {
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || p != e) return std::nullopt;
        return v;
    }
}

// Bools count as 1 and 0. A string must be a whole integer, so the string "3.9" gives nothing
// although the double 3.9 gives 3.
std::optional<int64_t> asInteger(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // Truncate toward zero when the value fits.
        if (!std::isfinite(*d) || *d <= -9.2e18 || *d >= 9.2e18) return std::nullopt;
        return int64_t(*d);
    }
    const std::string& s = std::get<std::string>(v);
    if (auto i = parseWhole<int64_t>(s)) return i;
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded here, since a double has 53 bits of precision.
std::optional<double> asDouble(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return parseWhole<double>(std::get<std::string>(v));
}

// The two words are matched exactly, in lower case; other text must be a number. So "0" is false,
// "2" is true, and "yes" gives nothing, which lets the caller's default apply.
std::optional<bool> asBool(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) {
        if (*s == "true") return true;
        if (*s == "false") return false;
    }
    if (auto d = asDouble(v)) return *d != 0;
    return std::nullopt;
}

// Each type has a text form, so unlike the other conversions this one cannot come back
// empty-handed.
std::string asString(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return shortestDoubleText(*d);
    return std::get<std::string>(v);
}

// ---------------------------------------------------------------- injected faults

KeyValueStore::Fault& activeFault() {
    static KeyValueStore::Fault fault = KeyValueStore::Fault::None;
    return fault;
}

constexpr const char* kFaultVfsName = "fizz-fault";

// A file of the fault layer: its own header, then the real file of the default layer.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realFile(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// The real file has no methods when its open did not succeed, and then there is nothing to close.
int faultClose(sqlite3_file* f) {
    sqlite3_file* r = realFile(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int faultRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return realFile(f)->pMethods->xRead(realFile(f), buf, n, off);
}
// Answers as a full disk would, without touching the real file, so the failure reaches flush
// through SQLite's normal error path.
int faultWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (activeFault() == KeyValueStore::Fault::FailingWrites) return SQLITE_FULL;
    return realFile(f)->pMethods->xWrite(realFile(f), buf, n, off);
}
// Shrinking a file changes it too, so it fails along with the writes.
int faultTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (activeFault() == KeyValueStore::Fault::FailingWrites) return SQLITE_IOERR_TRUNCATE;
    return realFile(f)->pMethods->xTruncate(realFile(f), size);
}
// Syncs, sizes, locks and the shared-memory calls below pass straight through; each hands on the
// real file, since the default layer knows nothing of the wrapper.
int faultSync(sqlite3_file* f, int flags) { return realFile(f)->pMethods->xSync(realFile(f), flags); }
int faultFileSize(sqlite3_file* f, sqlite3_int64* size) { return realFile(f)->pMethods->xFileSize(realFile(f), size); }
int faultLock(sqlite3_file* f, int level) { return realFile(f)->pMethods->xLock(realFile(f), level); }
int faultUnlock(sqlite3_file* f, int level) { return realFile(f)->pMethods->xUnlock(realFile(f), level); }
int faultCheckReservedLock(sqlite3_file* f, int* out) {
    return realFile(f)->pMethods->xCheckReservedLock(realFile(f), out);
}
int faultFileControl(sqlite3_file* f, int op, void* arg) {
    return realFile(f)->pMethods->xFileControl(realFile(f), op, arg);
}
int faultSectorSize(sqlite3_file* f) { return realFile(f)->pMethods->xSectorSize(realFile(f)); }
int faultDeviceCharacteristics(sqlite3_file* f) {
    return realFile(f)->pMethods->xDeviceCharacteristics(realFile(f));
}
int faultShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return realFile(f)->pMethods->xShmMap(realFile(f), region, size, extend, out);
}
int faultShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realFile(f)->pMethods->xShmLock(realFile(f), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* f) { realFile(f)->pMethods->xShmBarrier(realFile(f)); }
int faultShmUnmap(sqlite3_file* f, int deleteFlag) { return realFile(f)->pMethods->xShmUnmap(realFile(f), deleteFlag); }

// The leading 2 is the version of the method table. It covers the shared-memory calls that
// write-ahead logging uses, but not the two memory-mapping calls of version 3, which is why the
// last entries may be null.
const sqlite3_io_methods kFaultMethods = {
    2, faultClose, faultRead, faultWrite, faultTruncate, faultSync, faultFileSize, faultLock, faultUnlock,
    faultCheckReservedLock, faultFileControl, faultSectorSize, faultDeviceCharacteristics, faultShmMap, faultShmLock,
    faultShmBarrier, faultShmUnmap, nullptr, nullptr,
};

int faultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* ff = reinterpret_cast<FaultFile*>(file);
    // SQLite takes a set pMethods to mean that the file needs closing. It stays null until the
    // real open has succeeded, so the early return below leaves nothing to close.
    ff->base.pMethods = nullptr;
    // This space exists because szOsFile was enlarged at registration by the real layer's own
    // size.
    ff->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(FaultFile));
    ff->real->pMethods = nullptr;
    if (activeFault() == KeyValueStore::Fault::ReadOnlyFile && (flags & SQLITE_OPEN_READWRITE)) {
        // As the default layer does when the permissions forbid writing: the database opens for
        // reading only, and its logs cannot be created.
        if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
        // Taking away the create flag matters too, as it is not valid together with read-only. The
        // open then succeeds, and it is tryOpen's read-only check that rejects the file.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = real->xOpen(real, name, ff->real, flags, outFlags);
    if (rc == SQLITE_OK && ff->real->pMethods) ff->base.pMethods = &kFaultMethods;
    return rc;
}

// The fault layer over the default one, registered on first use.
void registerFaultVfs() {
    // SQLite keeps the pointer it is given, so the object must be static. It starts as a copy of
    // the default layer, which leaves everything but opening files to the real functions.
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *real;
        // The struct is laid out up to version 3 here, so a newer layer's number must not promise
        // fields that were not copied.
        v.iVersion = std::min(real->iVersion, 3);
        // Room for the header and the real file in one block: with a 16-byte header and a real
        // size of 120, SQLite is told 136.
        v.szOsFile = int(sizeof(FaultFile)) + real->szOsFile;
        v.pNext = nullptr;
        v.zName = kFaultVfsName;
        v.pAppData = real;
        v.xOpen = faultOpen;
        return v;
    }();
    // The 0 keeps the default layer the default, so other connections are unaffected. Being
    // static, the registration happens once however often a fault is set.
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    (void)registered;
}

// The layer stores open their files through: the default one, or the fault layer in tests.
const char* vfsName() { return activeFault() == KeyValueStore::Fault::None ? nullptr : kFaultVfsName; }

// A prepared statement that finalizes itself.
class Statement {
public:
    // When preparing fails, stmt_ stays null, and finalizing null does nothing, so the destructor
    // needs no check.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    void bindText(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// The low byte of an extended code is its primary code: 267, a special case of SQLITE_CORRUPT,
// masks to 11, which is SQLITE_CORRUPT itself.
bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Result of trying to make a database file usable.
enum class OpenResult { Ok, Damaged, Failed };

// One connection and its unsaved changes. After construction, one of tryOpen, tryOpenReadOnly or
// becomeMemoryOnly settles access_; a failed open closes the connection again, so another way can
// be tried on the same object.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    explicit SqliteKeyValueStore(std::string path) : path_(std::move(path)) {}
    ~SqliteKeyValueStore() override { close(); }

    // Opens the file for writing and checks it; Damaged when it is not a sound database, Failed
    // when it cannot be opened for writing.
    OpenResult tryOpen(std::string& why) {
        // SQLite usually hands out a connection even when opening fails. It holds the message and
        // has to be closed all the same.
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfsName());
        if (rc != SQLITE_OK) {
            why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            close();
            return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
        }
        sqlite3_extended_result_codes(db_, 1);
        // Another connection holding a lock is waited for up to two seconds before a statement
        // fails as busy.
        sqlite3_busy_timeout(db_, 2000);
        // A file the permissions let us read but not write opens silently for reading only.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            close();
            return OpenResult::Failed;
        }
        if (OpenResult r = checkIntegrity(why); r != OpenResult::Ok) return r;
        // Write-ahead log with full syncs: a commit is on disk when flush returns, and a crash
        // at any moment leaves the last committed state.
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)"}) {
            Statement st(db_, sql);
            if (!st.ok()) return failOpen(st.prepareResult(), why);
            int step;
            // journal_mode answers with a row, so the statement is stepped until it is done rather
            // than once.
            while ((step = sqlite3_step(st.get())) == SQLITE_ROW) {
            }
            if (step != SQLITE_DONE) return failOpen(step, why);
        }
        access_ = Access::ReadWrite;
        return OpenResult::Ok;
    }

    // Opens the file for reading only, changing nothing in it or beside it when it can; Failed
    // when it cannot be read, Damaged when it is not a sound database.
    OpenResult tryOpenReadOnly(std::string& why) {
        // Without write access to the folder the log's index cannot be made; a file opened as
        // unchanging needs none.
        const std::string immutable = "file:" + uriPath(path_) + "?immutable=1";
        for (const std::string& name : {path_, immutable}) {
            const int flags = SQLITE_OPEN_READONLY | (name == immutable ? SQLITE_OPEN_URI : 0);
            int rc = sqlite3_open_v2(name.c_str(), &db_, flags, vfsName());
            if (rc != SQLITE_OK) {
                why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
                close();
                if (isDamageCode(rc)) return OpenResult::Damaged;
                continue;
            }
            sqlite3_extended_result_codes(db_, 1);
            OpenResult r = checkIntegrity(why);
            if (r == OpenResult::Damaged) return r;
            // checkIntegrity has closed the connection by now, so db_ is free for the next name.
            if (r != OpenResult::Ok) continue;
            // Preparing is enough: SQLite looks up the table at that point, so a missing one shows
            // without running the query.
            Statement table(db_, "SELECT 1 FROM kv LIMIT 1");
            if (!table.ok()) {
                // A file without the table holds nothing to read.
                why = sqlite3_errmsg(db_);
                close();
                return OpenResult::Failed;
            }
            access_ = Access::ReadOnly;
            return OpenResult::Ok;
        }
        return OpenResult::Failed;
    }

    // A store with no file: values live in memory until the process ends.
    void becomeMemoryOnly() {
        close();
        access_ = Access::MemoryOnly;
    }

    // The integrity check reads every page, so a truncated or overwritten file shows up here.
    OpenResult checkIntegrity(std::string& why) {
        {
            Statement check(db_, "PRAGMA quick_check");
            if (!check.ok()) return failOpen(check.prepareResult(), why);
            int step;
            while ((step = sqlite3_step(check.get())) == SQLITE_ROW) {
                // A sound database gives the single row "ok"; otherwise the first problem line
                // becomes the reason.
                const unsigned char* t = sqlite3_column_text(check.get(), 0);
                std::string line = t ? reinterpret_cast<const char*>(t) : "";
                if (line != "ok") {
                    why = "integrity check: " + line;
                    // The statement is still alive here. sqlite3_close_v2 allows that and releases
                    // the connection once the statement is finalized on leaving the block.
                    close();
                    return OpenResult::Damaged;
                }
            }
            if (step != SQLITE_DONE) return failOpen(step, why);
        }
        return OpenResult::Ok;
    }

    // The default is returned both for a missing key and for a value that cannot be read as a
    // bool, such as the text "yes".
    bool getBoolForKey(const std::string& key, bool def) override {
        auto v = lookup(key);
        if (!v) return def;
        return asBool(*v).value_or(def);
    }
    int getIntegerForKey(const std::string& key, int def) override {
        auto v = lookup(key);
        if (!v) return def;
        auto i = asInteger(*v);
        // A stored value may be wider than int: 3000000000 gives the default rather than a wrapped
        // number.
        if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return def;
        return int(*i);
    }
    double getDoubleForKey(const std::string& key, double def) override {
        auto v = lookup(key);
        if (!v) return def;
        return asDouble(*v).value_or(def);
    }
    std::string getStringForKey(const std::string& key, const std::string& def) override {
        auto v = lookup(key);
        if (!v) return def;
        return asString(*v);
    }
    // The setters touch memory alone. A later set of the same key replaces the earlier one, and
    // whatever has not been flushed when the store is destroyed is gone.
    void setBoolForKey(const std::string& key, bool value) override { pending_[key] = Value(value); }
    // Widened on purpose, since the variant has int64_t as its one integer type.
    void setIntegerForKey(const std::string& key, int value) override { pending_[key] = Value(int64_t(value)); }
    void setDoubleForKey(const std::string& key, double value) override { pending_[key] = Value(value); }
    void setStringForKey(const std::string& key, const std::string& value) override { pending_[key] = Value(value); }
    bool hasKey(const std::string& key) override { return lookup(key).has_value(); }
    // Recorded as an empty entry instead of being erased from the map; otherwise the row still in
    // the table would show through until flush.
    void deleteValueForKey(const std::string& key) override { pending_[key] = std::nullopt; }

    // All pending changes are saved together or not at all. On failure they stay pending, so reads
    // still see them and a later flush tries again.
    bool flush() override {
        // Checked before the access, so a store that cannot be written still reports success when
        // there is nothing to save.
        if (pending_.empty()) return true;
        if (access_ != Access::ReadWrite || !db_) {
            lastError_ = access_ == Access::ReadOnly ? "the file can only be read" : "no file could be opened";
            return false;
        }
        // Takes the write lock at the start, so a busy database is noticed before any change is
        // made.
        if (!exec("BEGIN IMMEDIATE")) return false;
        bool ok = true;
        {
            Statement put(db_, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)");
            Statement del(db_, "DELETE FROM kv WHERE key = ?1");
            ok = put.ok() && del.ok();
            for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
                sqlite3_stmt* s = it->second ? put.get() : del.get();
                // A statement must be reset before it can be bound and run again, and clearing
                // keeps a previous entry's type and value from lingering.
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
                sqlite3_bind_text(s, 1, it->first.data(), int(it->first.size()), SQLITE_TRANSIENT);
                if (it->second) bindValue(s, *it->second);
                ok = sqlite3_step(s) == SQLITE_DONE;
            }
            if (!ok) {
                // Read at once, because the next call on the connection replaces the message.
                lastError_ = sqlite3_errmsg(db_);
                log::print("KeyValueStore: writing %s failed: %s", path_.c_str(), lastError_.c_str());
            }
        }
        // Pending changes are dropped only after COMMIT has succeeded, since until then the table
        // may still lack them.
        if (ok && exec("COMMIT")) {
            pending_.clear();
            lastError_.clear();
            return true;
        }
        exec("ROLLBACK");
        return false;
    }

    const std::string& getPath() const override { return path_; }
    Access getAccess() const override { return access_; }
    const std::string& getLastError() const override { return lastError_; }

private:
    // The message belongs to the connection and has to be copied before close. The caller's
    // Statement may still be alive, which close allows.
    OpenResult failOpen(int rc, std::string& why) {
        why = sqlite3_errmsg(db_);
        close();
        return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }

    // Can be called repeatedly, as each pointer is nulled. It does not save pending changes.
    void close() {
        sqlite3_finalize(select_);
        select_ = nullptr;
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // A path written for a file: URI (percent signs, question marks and hashes escaped).
    static std::string uriPath(const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
        return out;
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            lastError_ = err ? err : sqlite3_errstr(rc);
            log::print("KeyValueStore: %s failed on %s: %s", sql, path_.c_str(), lastError_.c_str());
            // SQLite allocated the message, so it must be released with SQLite's own function,
            // after it was copied.
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    // Fills parameters 2 and 3 of the insert; the key is bound by flush. The type code is stored
    // alongside because SQLite has no bool, and a stored 1 could otherwise be either a bool or an
    // integer.
    static void bindValue(sqlite3_stmt* s, const Value& v) {
        if (auto* b = std::get_if<bool>(&v)) {
            sqlite3_bind_int(s, 2, kBool);
            sqlite3_bind_int(s, 3, *b ? 1 : 0);
        } else if (auto* i = std::get_if<int64_t>(&v)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int64(s, 3, *i);
        } else if (auto* d = std::get_if<double>(&v)) {
            sqlite3_bind_int(s, 2, kDouble);
            sqlite3_bind_double(s, 3, *d);
        } else {
            const std::string& str = std::get<std::string>(v);
            sqlite3_bind_int(s, 2, kString);
            sqlite3_bind_text(s, 3, str.data(), int(str.size()), SQLITE_TRANSIENT);
        }
    }

    // The pending value, else the stored one; nothing when the key has neither.
    std::optional<Value> lookup(const std::string& key) {
        auto p = pending_.find(key);
        // An entry with nullopt is returned as it is, so a deleted key looks missing even while
        // its row is still in the table.
        if (p != pending_.end()) return p->second;
        if (!db_) return std::nullopt;
        // Prepared at the first read and reused after that. A failure is not remembered, so the
        // next read tries again.
        if (!select_) {
            if (sqlite3_prepare_v2(db_, "SELECT type, value FROM kv WHERE key = ?1", -1, &select_, nullptr) !=
                SQLITE_OK) {
                log::print("KeyValueStore: reading %s failed: %s", path_.c_str(), sqlite3_errmsg(db_));
                sqlite3_finalize(select_);
                select_ = nullptr;
                return std::nullopt;
            }
        }
        sqlite3_reset(select_);
        sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        std::optional<Value> out;
        if (sqlite3_step(select_) == SQLITE_ROW) {
            int type = sqlite3_column_int(select_, 0);
            switch (type) {
            case kBool: out = Value(sqlite3_column_int64(select_, 1) != 0); break;
            case kInt: out = Value(int64_t(sqlite3_column_int64(select_, 1))); break;
            case kDouble: out = Value(sqlite3_column_double(select_, 1)); break;
            // Reading the value as bytes with their length keeps zero characters inside a string.
            // An empty string may come back as a null pointer, hence the check.
            default: {
                const void* t = sqlite3_column_blob(select_, 1);
                int n = sqlite3_column_bytes(select_, 1);
                out = Value(t ? std::string(static_cast<const char*>(t), std::size_t(n)) : std::string());
                break;
            }
            }
        }
        // Ends the read once the value is copied; a statement left on its row would keep a read
        // transaction open.
        sqlite3_reset(select_);
        return out;
    }

    std::string path_;
    Access access_ = Access::MemoryOnly;
    std::string lastError_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    // Values set since the last flush; nullopt marks a deletion.
    std::map<std::string, std::optional<Value>> pending_;
};

// First free name among path + ".broken", ".broken1", ".broken2", ...
std::string brokenName(const std::string& path) {
    std::error_code ec;
    std::string name = path + ".broken";
    for (int i = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++i) name = path + ".broken" + std::to_string(i);
    return name;
}

// Moves a damaged store (and its log files) aside so a fresh one can start; false when it cannot.
bool moveAside(const std::string& path, std::string& movedTo) {
    movedTo = brokenName(path);
    std::error_code ec;
    // The database goes first: if that fails, its log files have not been touched and still match
    // it.
    fs::rename(path, movedTo, ec);
    if (ec) return false;
    // The old write-ahead log belongs to the damaged file; the fresh store must not replay it.
    if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", movedTo + "-wal", ec);
    if (fs::exists(path + "-journal", ec)) fs::rename(path + "-journal", movedTo + "-journal", ec);
    // This is just the index of the log, which SQLite rebuilds, so it is not kept.
    fs::remove(path + "-shm", ec);
    return true;
}

// Never destroyed: code running while the process ends may still read settings. Committed
// values are already on disk, so leaving the connection open at exit loses nothing.
std::unique_ptr<KeyValueStore>& instanceSlot() {
    static auto* instance = new std::unique_ptr<KeyValueStore>();
    return *instance;
}

// Names the plain reason when a file cannot be opened at all, where the database only says
// "unable to open database file".
std::string explainCannotOpen(const std::string& path, const std::string& why) {
    std::error_code ec;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (fs::is_directory(p, ec)) return "it is a folder";
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    if (!fs::exists(folder, ec)) return folder.string() + " does not exist";
    return why;
}

} // namespace

// Returns a store that can be written, or null with the reason in the report. A null report is
// allowed; a local one then takes its place.
std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& path, OpenReport* report) {
    OpenReport local;
    OpenReport& r = report ? *report : local;
    r = OpenReport();
    // The second round is for the fresh file after a damaged one was moved away. Damage found
    // again ends the attempt, so files are not moved aside over and over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto store = std::make_unique<SqliteKeyValueStore>(path);
        std::string why;
        OpenResult result = store->tryOpen(why);
        // On the second round problem still holds the reason from the first, which describe needs
        // for its message.
        if (result == OpenResult::Ok) return store;
        r.problem = result == OpenResult::Failed ? explainCannotOpen(path, why) : why;
        // ":memory:" names no file, so there is nothing to move aside.
        if (result == OpenResult::Failed || attempt > 0 || path == ":memory:") {
            log::print("KeyValueStore: cannot open %s for writing: %s", path.c_str(), why.c_str());
            return nullptr;
        }
        std::string movedTo;
        if (!moveAside(path, movedTo)) {
            r.problem = why + "; it cannot be moved aside";
            log::print("KeyValueStore: %s is damaged (%s) and cannot be moved aside", path.c_str(), why.c_str());
            return nullptr;
        }
        r.keptAs = movedTo;
        log::print("KeyValueStore: %s is not a usable database (%s); moved it to %s and started a fresh store",
                   path.c_str(), why.c_str(), movedTo.c_str());
    }
    return nullptr;
}

// Always returns a store, so the caller needs no null check; report.access tells which kind it is.
std::unique_ptr<KeyValueStore> KeyValueStore::openOrFallBack(const std::string& path, OpenReport& report) {
    if (auto store = open(path, &report)) {
        // A damaged file was kept aside and a fresh store started: that is still a usable store.
        report.access = Access::ReadWrite;
        // An empty keptAs means the file opened as it was, with nothing to report.
        if (report.keptAs.empty()) report.problem.clear();
        return store;
    }
    auto store = std::make_unique<SqliteKeyValueStore>(path);
    std::string why;
    // Once the damaged file has been moved away, its old path holds no saved state to read, so the
    // read-only try is skipped.
    if (report.keptAs.empty() && store->tryOpenReadOnly(why) == OpenResult::Ok) {
        report.access = Access::ReadOnly;
        log::print("KeyValueStore: %s opened for reading only", path.c_str());
        return store;
    }
    store->becomeMemoryOnly();
    report.access = Access::MemoryOnly;
    log::print("KeyValueStore: %s cannot be read either (%s); keeping settings in memory", path.c_str(), why.c_str());
    return store;
}

// One line for the player, or "" when all is well. For a damaged file, access is ReadWrite and
// keptAs tells the two cases apart.
std::string KeyValueStore::describe(const std::string& path, const OpenReport& report) {
    switch (report.access) {
    case Access::ReadWrite:
        if (report.keptAs.empty()) return "";
        return "saved state " + path + " was damaged (" + report.problem + "); kept it as " + report.keptAs +
               " and started afresh";
    case Access::ReadOnly:
        return "saved state " + path + " cannot be written (" + report.problem +
               "): progress is loaded, but nothing will be saved this run";
    case Access::MemoryOnly:
        return "saved state " + path + " cannot be opened (" + report.problem +
               "): starting without saved progress, and nothing will be saved this run";
    }
    return "";
}

// Call it before opening the store under test, because the layer is chosen at opening.
// Registration comes first, since vfsName refers to the layer by name from the moment the fault is
// set.
void KeyValueStore::setFaultForTests(Fault fault) {
    if (fault != Fault::None) registerFaultVfs();
    activeFault() = fault;
}

namespace {
// Lives apart from the store, so it can still be read after resetInstance.
KeyValueStore::OpenReport& instanceReport() {
    static auto* report = new KeyValueStore::OpenReport();
    return *report;
}
} // namespace

// The path is fixed when the store is first opened: a change of the writable folder takes effect
// only after resetInstance.
KeyValueStore* KeyValueStore::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        const std::string path = FileUtils::getInstance()->getWritablePath() + "UserDefault.sqlite";
        OpenReport& report = instanceReport();
        slot = openOrFallBack(path, report);
        // Without a usable file the game still runs, but the player is told.
        const std::string line = describe(path, report);
        if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    }
    return slot.get();
}

// Before the first getInstance this holds the defaults. The reference stays valid, and a later
// opening rewrites the same object.
const KeyValueStore::OpenReport& KeyValueStore::getInstanceReport() { return instanceReport(); }

// Drops unsaved changes and invalidates pointers from getInstance; flush first to keep them. The
// next getInstance opens the file again.
void KeyValueStore::resetInstance() { instanceSlot().reset(); }

} // namespace platform
