#pragma once

#include <memory>
#include <string>

namespace platform {

// The game's settings store: typed values under string keys, kept in one SQLite database file.
// Values written with set* are held in memory until flush(), which commits them in one
// transaction, so a crash leaves either the old or the new values, never a mix.
class KeyValueStore {
public:
    // What the store can do with its file.
    enum class Access {
        ReadWrite,  // values are read from the file and flushes reach it
        ReadOnly,   // values are read from the file, but flushes cannot reach it
        MemoryOnly, // no file could be read: values live in memory for this run only
    };
    // How opening a store went, for telling the player.
    struct OpenReport {
        Access access = Access::ReadWrite;
        std::string problem; // why the file cannot be written or read ("" when all went well)
        std::string keptAs;  // where a damaged file was moved ("" when none was)
    };
    // Faults the tests can inject below the database (root ignores file permissions).
    enum class Fault {
        None,
        ReadOnlyFile,  // the store's files open as if their permissions forbade writing
        FailingWrites, // every write to the store's files fails as on a full disk
    };

    // The process-wide store in the writable folder ("UserDefault.sqlite"); never null. When the
    // file cannot be written it is read only, when it cannot be read either the store lives in
    // memory; either way one line on stderr says so once.
    static KeyValueStore* getInstance();
    // How the process-wide store was opened.
    static const OpenReport& getInstanceReport();
    // Opens (or creates) a store at a path for reading and writing; a file that is not a usable
    // database is moved aside to path + ".broken" and a fresh store is started. Returns null when
    // the file cannot be opened for writing (the report says why).
    static std::unique_ptr<KeyValueStore> open(const std::string& path, OpenReport* report = nullptr);
    // Opens a store for writing if it can, else for reading only, else in memory; never null.
    // A file that merely cannot be written is never moved or changed.
    static std::unique_ptr<KeyValueStore> openOrFallBack(const std::string& path, OpenReport& report);
    // The line to show the player about a store that is damaged or not fully usable ("" if none).
    static std::string describe(const std::string& path, const OpenReport& report);
    // Injects a fault into every store opened from now on (Fault::None ends it).
    static void setFaultForTests(Fault fault);
    // Closes the process-wide store so the next getInstance() opens it again (tests, data-dir change).
    static void resetInstance();
    virtual ~KeyValueStore() = default;

    virtual bool getBoolForKey(const std::string& key, bool def = false) = 0;
    virtual int getIntegerForKey(const std::string& key, int def = 0) = 0;
    virtual double getDoubleForKey(const std::string& key, double def = 0) = 0;
    virtual std::string getStringForKey(const std::string& key, const std::string& def = "") = 0;
    virtual void setBoolForKey(const std::string& key, bool value) = 0;
    virtual void setIntegerForKey(const std::string& key, int value) = 0;
    virtual void setDoubleForKey(const std::string& key, double value) = 0;
    virtual void setStringForKey(const std::string& key, const std::string& value) = 0;
    // True when the key has a stored or pending value.
    virtual bool hasKey(const std::string& key) = 0;
    virtual void deleteValueForKey(const std::string& key) = 0;
    // Commits pending values atomically; false when they did not reach the file (they are kept,
    // and stay readable, for the next flush).
    virtual bool flush() = 0;
    // What the store can do with its file.
    virtual Access getAccess() const = 0;
    // Why the last flush failed ("" when it did not).
    virtual const std::string& getLastError() const = 0;
    // Path of the database file.
    virtual const std::string& getPath() const = 0;
};

} // namespace platform
