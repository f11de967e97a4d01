#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Finds and reads the game's files: assets from the assets folder, saves in the writable folder.
class FileUtils {
public:
    static FileUtils* getInstance();

    // Folder that asset names are relative to.
    void setAssetsPath(const std::string& dir);
    const std::string& getAssetsPath() const { return assets_; }
    // Writable folder for the store and downloads (created on demand), ending with '/'.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath();
    // Full path of an asset or absolute path; "" when the file does not exist.
    std::string fullPathForFilename(const std::string& name) const;
    // True when the name (absolute, or relative to the assets folder) exists.
    bool isFileExist(const std::string& name) const;
    // Reads a whole file; false when it cannot be read.
    bool getData(const std::string& name, std::vector<uint8_t>& out) const;
    // Reads a whole file as text ("" when missing).
    std::string getStringFromFile(const std::string& name) const;
    // Writes a whole file atomically (temporary file, then rename); false on failure.
    bool writeData(const std::string& path, const uint8_t* data, std::size_t size) const;
    bool writeString(const std::string& path, const std::string& text) const;
    // Reads a whole regular file of at most maxBytes (a script, a board); false when it is missing,
    // a folder, a device or pipe, larger than that, or unreadable, with error saying which
    // ("is not a regular file", ...) to follow the file's name.
    static bool readInputFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& error);
    // Creates a folder and its parents.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;

    // Strict mode: opening a missing asset is reported as an error (tests turn it on).
    void setStrict(bool on) { strict_ = on; }
    bool isStrict() const { return strict_; }
    // Records a missing asset: logs it, and in strict mode remembers it for the test to fail on.
    void reportMissing(const std::string& what);
    // Missing assets recorded since the last clear.
    const std::vector<std::string>& getMissing() const { return missing_; }
    void clearMissing() { missing_.clear(); }
    // Every asset name opened so far (for comparing with the manifest).
    const std::vector<std::string>& getOpened() const { return opened_; }
    // Records that an asset name was opened.
    void noteOpened(const std::string& name);

private:
    FileUtils();
    std::string assets_;
    std::string writable_;
    bool strict_ = false;
    std::vector<std::string> missing_;
    std::vector<std::string> opened_;
};

} // namespace platform
