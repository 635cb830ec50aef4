/*
 * Holds the byte memory behind the BASIC peek and poke calls and moves it to and from a file.
 * Addresses and values arrive as doubles and pass through toBasicInteger before use. File failures
 * leave here as IoError with the path.
 */
#include "runtime/ram_image.h"

#include "common/atomic_file.h"
#include "common/basic_integer.h"
#include "common/file_error.h"
#include "runtime/io_error.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace tarvika {

namespace {

// Addresses outside the image are ignored on write and read as 0.
bool inImage(std::int32_t address) { return address >= 0 && static_cast<std::size_t>(address) < RamImage::kSize; }

}  // namespace

void RamImage::basicpoke(double address, double value)
{
    const std::int32_t a = toBasicInteger(address);
    // Only the low 8 bits are stored: 257 becomes 1 and -1 becomes 255.
    if (inImage(a)) bytes_[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(toBasicInteger(value) & 0xFF);
}

std::uint8_t RamImage::basicpeek(double address) const
{
    const std::int32_t a = toBasicInteger(address);
    return inImage(a) ? bytes_[static_cast<std::size_t>(a)] : 0;
}

void RamImage::loadramimage(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;
        throw IoError(errno, path);
    }
    std::size_t filled = 0;
    int error = 0;
    // read may deliver less than asked, so it repeats until the image is full or the file ends. A
    // shorter file leaves the bytes beyond its end as they were.
    while (filled < kSize) {
        const ssize_t got = ::read(fd, bytes_.data() + filled, kSize - filled);
        if (got < 0 && errno == EINTR) continue;
        // Kept in a variable because close may change errno before the throw.
        if (got < 0) error = errno;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (error != 0) throw IoError(error, path);
}

void RamImage::saveramimage(const std::string& path) const
{
    try {
        replaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes_.data()), kSize));
    } catch (const FileError& failure) {
        throw IoError(failure.error(), path);
    }
}

}  // namespace tarvika
