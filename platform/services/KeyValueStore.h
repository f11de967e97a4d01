#pragma once

#include <memory>
#include <string>

namespace platform {

// The game's settings store: typed values under string keys, kept in one SQLite database file.
// Values written with set* are held in memory until flush(), which commits them in one
// transaction, so a crash leaves either the old or the new values, never a mix.
class KeyValueStore {
public:
    // The process-wide store in the writable folder ("UserDefault.sqlite").
    static KeyValueStore* getInstance();
    // Opens (or creates) a store at a path; a file that is not a usable database is moved aside
    // to path + ".broken" and a fresh store is started. Returns null only if nothing can be opened.
    static std::unique_ptr<KeyValueStore> open(const std::string& path);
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
    // Commits pending values atomically; false when the write failed (pending values are kept).
    virtual bool flush() = 0;
    // Path of the database file.
    virtual const std::string& getPath() const = 0;
};

} // namespace platform
