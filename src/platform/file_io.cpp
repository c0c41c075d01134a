// Whole-file reads and atomic file replacement on POSIX.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quindle {

namespace {

std::string systemReason() { return std::strerror(errno); }

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a chain of symbolic links ends at (path itself when it is no link). A link to
// nothing yet ends at the name it points to, which the write then creates.
std::string followLinks(std::string path) {
    constexpr int mostLinks = 40;  // as the system's own limit on a loop of links
    for (int hop = 0; hop < mostLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        const ssize_t got = ::readlink(path.c_str(), target.data(), target.size());
        if (got <= 0) return path;
        target.resize(static_cast<size_t>(got));
        path = target[0] == '/' ? target : folderOf(path) + "/" + target;
    }
    return path;
}

// Makes the folders on the way to path that are missing, each 0700.
void makeFoldersFor(const std::string& path) {
    const std::string folder = folderOf(path);
    struct stat st {};
    if (folder == "." || folder == "/" || ::stat(folder.c_str(), &st) == 0) return;
    makeFoldersFor(folder);
    ::mkdir(folder.c_str(), 0700);
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The fallback for a folder that takes no new file: the existing file is overwritten from its
// start, cut to the new length and flushed. Not atomic, but the save is kept.
bool writeInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                    ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool isRegularFilePath(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   size_t maxBytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemReason();
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        ::close(fd);
        return false;
    }
    uint8_t chunk[65536];
    while (bytes.size() < maxBytes) {
        const size_t want = std::min(sizeof chunk, maxBytes - bytes.size());
        ssize_t got = ::read(fd, chunk, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = systemReason();
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return true;
}

bool writeFileReplacing(const std::string& named, const std::vector<uint8_t>& bytes,
                        std::string& error) {
    const std::string path = followLinks(named);
    makeFoldersFor(path);
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int why = errno;
        error = path + ": cannot be written: " + systemReason();
        // Only a folder that refuses new files gets the in-place write; anything else in the
        // way of the temporary file leaves the old save alone.
        const bool folderRefuses = why == EACCES || why == EPERM || why == EROFS;
        return folderRefuses && isRegularFilePath(path) && writeInPlace(path, bytes);
    }
    auto fail = [&](const char* step) {
        error = path + ": " + step + ": " + systemReason();
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail("write failed");
        done += static_cast<size_t>(put);
    }
    if (::fsync(fd) != 0) return fail("flush to disk failed");
    if (::close(fd) != 0) {
        error = path + ": close failed: " + systemReason();
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot replace it: " + systemReason();
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is only durable once the folder is flushed. Some file systems cannot flush a
    // folder; the new file is in place all the same, so that is no failure.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace quindle
