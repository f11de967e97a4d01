/*
 * Turns asset names into paths under one assets folder, reads and writes whole files, and picks
 * the writable folder for saved data. Reads through getData and getStringFromFile go by way of
 * fullPathForFilename, which answers "" for a missing file, while writes and readInputFile take
 * their path as given. The shared instance also holds two lists that other code fills: missing
 * assets, kept in strict mode, and the names opened so far.
 */
#include "platform/services/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/Log.h"

#ifndef FIZZ_DEFAULT_ASSETS_DIR
// Used when the build defines no folder of its own. It is relative, so it then depends on the
// directory the process was started in.
#define FIZZ_DEFAULT_ASSETS_DIR "assets"
#endif

namespace fs = std::filesystem;

namespace platform {

// Created on the first call and not deleted, so the pointer stays valid while the process shuts
// down.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() {
    // Next to the binary first (an installed or copied game), then the build tree's folder.
    std::error_code ec;
    // On Linux this link names the running binary, so the lookup does not depend on the current
    // directory. Where the link cannot be read, ec is set and the built-in folder is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::is_directory(exe.parent_path() / "assets", ec))
        assets_ = (exe.parent_path() / "assets").string();
    else
        assets_ = FIZZ_DEFAULT_ASSETS_DIR;
}

void FileUtils::setAssetsPath(const std::string& dir) { assets_ = dir; }

// The trailing slash is a rule callers rely on: they append a file name directly. An empty dir
// stays empty, which makes getWritablePath choose the default again.
void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir;
    if (!writable_.empty() && writable_.back() != '/') writable_ += '/';
}

// The default is settled on the first call and kept. With XDG_DATA_HOME unset or empty and
// HOME=/home/u it becomes /home/u/.local/share/fizzlemoor/; with neither set it falls under /tmp.
std::string FileUtils::getWritablePath() {
    if (writable_.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base = xdg && *xdg ? xdg : (home && *home ? std::string(home) + "/.local/share" : "/tmp");
        setWritablePath(base + "/fizzlemoor");
    }
    // Runs on each call, so a folder deleted in the meantime is made again.
    createDirectory(writable_);
    return writable_;
}

// With assets_ "assets", the name "img/a.png" is looked up as "assets/img/a.png", while a name
// starting with '/' skips the assets folder. Existence is the sole test, so a folder also yields a
// path.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    std::error_code ec;
    if (name.front() == '/') return fs::exists(name, ec) ? name : "";
    std::string p = assets_ + "/" + name;
    return fs::exists(p, ec) ? p : "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::getData(const std::string& name, std::vector<uint8_t>& out) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The size is the read position at the end of the file; tellg gives -1 when the seek failed.
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    out.resize(std::size_t(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    return bool(in) || in.eof();
}

// A missing file and an empty one both give "", so callers that must tell them apart need getData
// or isFileExist.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data;
    if (!getData(name, data)) return "";
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeData(const std::string& path, const uint8_t* data, std::size_t size) const {
    // The temporary file lies in the target's folder, hence normally on the same file system,
    // which rename needs to replace the target in one step.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // Each call stands before "&& ok" so that it runs even after an earlier failure; fclose in
    // particular must run to release the handle. The data is synced before the rename, otherwise a
    // crash could leave the new name on incomplete contents.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::writeString(const std::string& path, const std::string& text) const {
    return writeData(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// On failure out keeps its old contents and error is set; on success error is left alone.
bool FileUtils::readInputFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& error) {
    // The kind of file is checked before fopen, because opening a pipe for reading can itself
    // block.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno == ENOENT ? "does not exist" : std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a file";
        return false;
    }
    // Devices and pipes may never end (/dev/zero) or block.
    if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        return false;
    }
    // Whole mebibytes read better in the message: 8388608 gives "8 MB", 1500000 gives "1500000
    // bytes".
    const std::string limit = maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MB"
                                                          : std::to_string(maxBytes) + " bytes";
    if (std::size_t(st.st_size) > maxBytes) {
        error = "is larger than " + limit;
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    std::string text;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        text.append(buf, n);
        // A file that grows while it is read is cut off at the limit, not followed.
        if (text.size() > maxBytes) break;
    }
    // Must be asked before fclose, after which the handle is invalid. fread returns 0 both at the
    // end and on an error.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        error = "cannot be read";
        return false;
    }
    if (text.size() > maxBytes) {
        error = "is larger than " + limit;
        return false;
    }
    out.swap(text);
    return true;
}

// create_directories reports false for a folder that already exists, so the answer comes from
// looking at the result instead.
bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// Also false when there was nothing to remove.
bool FileUtils::removeFile(const std::string& path) const {
    std::error_code ec;
    return fs::remove(path, ec);
}

void FileUtils::reportMissing(const std::string& what) {
    log::print("missing asset: %s", what.c_str());
    if (strict_) {
        std::fprintf(stderr, "strict mode: missing asset \"%s\"\n", what.c_str());
        missing_.push_back(what);
    }
}

// Keeps the order of first opening and drops repeats, by a linear search.
void FileUtils::noteOpened(const std::string& name) {
    for (const std::string& n : opened_)
        if (n == name) return;
    opened_.push_back(name);
}

} // namespace platform
