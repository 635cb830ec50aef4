#include "common/atomic_file.h"

#include "common/paths.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

namespace {

// Temporaries are "<name>.tmp-XXXXXX" beside the target; the writer holds an exclusive lock on its
// temporary, so one that can be locked belongs to nobody alive.
constexpr const char* kTemporaryInfix = ".tmp-";
constexpr std::size_t kUniqueLength = 6;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result (a delayed write error can show up only here).
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool refused(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return ::access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0;
}

bool isOwnTemporaryName(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kUniqueLength || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

void removeStaleTemporaries(const std::string& folder, const std::string& prefix, const std::string& keep)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isOwnTemporaryName(name, prefix) || name == keep) continue;
        const std::string path = folder + "/" + name;
        Descriptor stale(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (stale.get() < 0) continue;
        struct stat info {};
        if (::fstat(stale.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::flock(stale.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

FileWriteError::FileWriteError(int error, const std::string& path)
    : std::runtime_error(path + ": " + std::strerror(error)), error_(error)
{
}

std::string resolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0) return current;
        target[length] = '\0';
        const std::string next(target);
        current = (next.front() == '/' || current.find('/') == std::string::npos)
                      ? next
                      : folderOf(current) + "/" + next;
    }
    return current;
}

bool isWriteProtected(const std::string& path)
{
    return refused(path) || refused(folderOf(path));
}

void replaceFileAtomically(const std::string& requestedPath, std::string_view bytes)
{
    const std::string path = resolveLinks(requestedPath);
    if (isWriteProtected(path)) throw FileWriteError(EACCES, requestedPath);

    const std::string folder = folderOf(path);
    const std::string prefix = baseNameOf(path) + kTemporaryInfix;
    std::string temporary = folder + "/" + prefix + "XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) throw FileWriteError(errno, requestedPath);
    ::flock(file.get(), LOCK_EX);

    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        throw FileWriteError(error, requestedPath);
    };

    // The old file's permission bits; a new file gets what creat() would give it.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
        // Keeps the owner when root saves a user's file; for anyone else this changes nothing.
        if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(file.get(), mode) != 0) fail(errno);
    if (!writeAll(file.get(), bytes)) fail(errno);
    if (::fsync(file.get()) != 0) fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
    // The lock goes with the descriptor; the renamed file no longer has a temporary's name.
    if (file.close() != 0) throw FileWriteError(errno, requestedPath);

    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());

    removeStaleTemporaries(folder, prefix, baseNameOf(temporary));
}

}  // namespace tarvika
