#include "common/atomic_file.h"

#include "common/file_error.h"
#include "common/paths.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

namespace {

// Temporaries are "<name>.tmp-XXXXXX" beside the target. The writer locks its temporary before it
// writes a byte and holds the lock until the rename, so a temporary that can be locked belongs to a
// save that has died.
constexpr const char* kTemporaryInfix = ".tmp-";
constexpr std::size_t kUniqueLength = 6;
constexpr char kUniqueAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kCreateAttempts = 100;
constexpr int kMaxLinkHops = 40;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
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

bool lockExclusively(int fd, int how)
{
    int result;
    do result = ::flock(fd, how);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// True when the open file `fd` is still the one that `path` names.
bool stillNamed(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The file a chain of symbolic links ends in (the path itself when it is no link).
std::string resolveLinks(const std::string& requested)
{
    std::string current = requested;
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) return current;
        const std::string next(target, static_cast<std::size_t>(length));
        current = (next.front() == '/' || current.find('/') == std::string::npos)
                      ? next
                      : folderOf(current) + "/" + next;
    }
    throw FileError(ELOOP, requested);
}

bool noWriteAllowed(const std::string& path)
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

void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isOwnTemporaryName(name, prefix)) continue;
        const std::string path = folder + "/" + name;
        // Never through a link: a planted one must not make us touch what it points to.
        const Descriptor stale(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (stale.get() < 0) continue;
        struct stat info {};
        if (::fstat(stale.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (lockExclusively(stale.get(), LOCK_EX | LOCK_NB) && stillNamed(stale.get(), path)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

std::string uniqueSuffix()
{
    thread_local std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kUniqueAlphabet - 2);
    std::string suffix;
    for (std::size_t i = 0; i < kUniqueLength; ++i) suffix += kUniqueAlphabet[pick(source)];
    return suffix;
}

// Creates a new temporary (never through an existing name, so a planted link cannot redirect the
// write) and locks it. Another save's cleanup may take the file for a stale one in the moment
// before the lock; then the name no longer leads to it, and a fresh one is made.
Descriptor createLockedTemporary(const std::string& folder, const std::string& prefix, std::string& name,
                                 const std::string& requested)
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        name = folder + "/" + prefix + uniqueSuffix();
        Descriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.get() < 0) {
            if (errno == EEXIST) continue;
            throw FileError(errno, requested);
        }
        if (!lockExclusively(file.get(), LOCK_EX)) {
            const int error = errno;
            ::unlink(name.c_str());
            throw FileError(error, requested);
        }
        if (stillNamed(file.get(), name)) return file;
    }
    throw FileError(EEXIST, requested);
}

}  // namespace

void replaceFileAtomically(const std::string& requested, std::string_view bytes)
{
    const std::string path = resolveLinks(requested);
    const std::string folder = folderOf(path);

    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) throw FileError(S_ISDIR(old.st_mode) ? EISDIR : EACCES, requested);
    if (noWriteAllowed(path) || noWriteAllowed(folder)) throw FileError(EACCES, requested);

    const std::string prefix = baseNameOf(path) + kTemporaryInfix;
    removeStaleTemporaries(folder, prefix);

    std::string temporary;
    Descriptor file = createLockedTemporary(folder, prefix, temporary, requested);
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        throw FileError(error, requested);
    };
    if (replacing) {
        // Keeps the owner when root saves a user's file; for anyone else this changes nothing.
        if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
        }
        if (::fchmod(file.get(), old.st_mode & 07777) != 0) fail(errno);
    }
    if (!writeAll(file.get(), bytes)) fail(errno);
    if (::fsync(file.get()) != 0) fail(errno);
    // Renamed while still locked, so no cleanup can take it for stale before it has its final name.
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
    // The data are on disk (fsync above); a late error of close cannot undo the rename.
    file.reset();

    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace tarvika
