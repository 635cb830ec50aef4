#include "runtime/ram_image.h"

#include "host/file_access.h"

#include "runtime/basic_functions.h"
#include "runtime/io_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

namespace {

// Addresses outside the image are ignored on write and read as 0.
bool inImage(std::int32_t address) { return address >= 0 && static_cast<std::size_t>(address) < RamImage::kSize; }

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void RamImage::basicpoke(double address, double value)
{
    const std::int32_t a = toBasicInteger(address);
    if (inImage(a)) bytes_[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(toBasicInteger(value) & 0xFF);
}

std::uint8_t RamImage::basicpeek(double address) const
{
    const std::int32_t a = toBasicInteger(address);
    return inImage(a) ? bytes_[static_cast<std::size_t>(a)] : 0;
}

void RamImage::loadramimage(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return;
        throw IoError(errno);
    }
    std::size_t filled = 0;
    while (filled < kSize) {
        const ssize_t got = ::read(file.get(), bytes_.data() + filled, kSize - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
}

void RamImage::saveramimage(const std::string& path) const
{
    // A read-only ram.dat stays refused even though a rename could replace it.
    if (isWriteProtected(path)) throw IoError(EACCES);

    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) throw IoError(errno);

    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        throw IoError(error);
    };
    if (::fchmod(file.get(), 0644) != 0) fail(errno);
    if (!writeAll(file.get(), bytes_.data(), kSize)) fail(errno);
    if (::fsync(file.get()) != 0) fail(errno);
    if (::close(file.release()) != 0) fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);

    // Make the rename itself durable.
    FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace tarvika
