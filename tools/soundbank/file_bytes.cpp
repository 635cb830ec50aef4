/*
 * Moves whole files between disk and memory for the sound bank tool, reading under a size limit
 * and leaving the replacing of files to replaceFileAtomically.
 */
#include "soundbank/file_bytes.h"

#include "common/atomic_file.h"
#include "common/file_error.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

std::vector<std::uint8_t> readFileBytes(const std::string& path, std::size_t maxSize)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(errno, path);
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileError(errno, path);
    // Only a regular file's size is meaningful up front; a pipe is held to the limit while
    // reading.
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > maxSize)
        throw std::runtime_error(path + " is larger than " + std::to_string(maxSize >> 20) + " MiB");

    std::vector<std::uint8_t> bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came, so it is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError(errno, path);
        if (got == 0) break;
        // Checked before appending, since a file may also grow after fstat.
        if (bytes.size() + static_cast<std::size_t>(got) > maxSize)
            throw std::runtime_error(path + " is larger than " + std::to_string(maxSize >> 20) + " MiB");
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    replaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tarvika
